// The cases of the benchmark and the inputs each one hands to its plug-in.
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "banc.h"

using hote_local::tableau;

namespace banc {
namespace {

const cascade::loi loi_1{cascade::type_de_loi::log_normale, -0.05, 0.1, 1.0};

// The unit square with grid step r_min/2.
simulation_banc carre_unite(double r_min, cascade::loi l, int32_t motif, int32_t angle,
                            std::vector<double> forme = {}, std::size_t lignes_forme = 1) {
  simulation_banc s;
  s.r_min = r_min;
  s.dx = r_min / 2;
  s.loi = l;
  s.motif = motif;
  s.angle = angle;
  s.forme = std::move(forme);
  s.lignes_forme = lignes_forme;
  return s;
}

cas_banc cas_simulation(std::string nom, std::string description, simulation_banc s,
                        genre_cible cible, uint32_t graine) {
  cas_banc c;
  c.nom = std::move(nom);
  c.description = std::move(description);
  c.module = "simuler_cascade";
  c.nlhs = 3;
  c.graine = graine;
  c.cible = cible;
  c.avec_phases = true;
  c.simulation = s;
  c.preparer = [s] { return entrees_simulation(s); };
  return c;
}

std::vector<const mxArray*> vues(const std::vector<tableau>& t) {
  std::vector<const mxArray*> v;
  for (const tableau& a : t) v.push_back(a.get());
  return v;
}

// Outputs of a preparation call; the benchmark cannot go on without them.
std::vector<tableau> appeler(const std::string& nom, int nlhs, const std::vector<tableau>& entrees,
                             uint32_t graine) {
  hote_local::module m(nom);
  setenv("CASCADE_GRAINE", std::to_string(graine).c_str(), 1);
  hote_local::resultat r = m.appeler(nlhs, vues(entrees));
  if (r.erreur || r.exception_etrangere)
    throw std::runtime_error(nom + " a refuse la preparation : " + r.message);
  return std::move(r.sorties);
}

// A closed outline of n + 1 points around (cx, cy): a circle of radius rayon whose
// radius swings by ondulation over cinq lobes.
tableau contour_ferme(double cx, double cy, double rayon, double ondulation, int n) {
  std::vector<double> xy(2 * static_cast<std::size_t>(n + 1));
  for (int k = 0; k <= n; ++k) {
    const double a = 6.28318530717958 * (k % n) / n;
    const double rho = rayon + ondulation * std::cos(5 * a);
    xy[static_cast<std::size_t>(k)] = cx + rho * std::cos(a);
    xy[static_cast<std::size_t>(n + 1 + k)] = cy + rho * std::sin(a);
  }
  return hote_local::doubles(static_cast<std::size_t>(n + 1), 2, xy);
}

// A simulation of the unit square at a coarse scale, to be composed.
std::vector<tableau> simulation_grossiere(cascade::loi l, int32_t motif, int32_t angle,
                                          std::vector<double> forme, uint32_t graine) {
  return appeler("simuler_cascade", 3,
                 entrees_simulation(carre_unite(1.0 / 128, l, motif, angle, std::move(forme))),
                 graine);
}

// The draws and list of a simulation cut to an outline.
std::vector<tableau> decoupee(const std::vector<tableau>& simulation, tableau contour) {
  std::vector<tableau> entrees;
  entrees.push_back(hote_local::copie(simulation[1].get()));
  entrees.push_back(hote_local::copie(simulation[2].get()));
  entrees.push_back(std::move(contour));
  return appeler("composer_zones", 2, entrees, 0);
}

// The draws and list of a simulation with a cut one inserted as a region.
std::vector<tableau> inseree(const std::vector<tableau>& base, std::size_t premier,
                             const std::vector<tableau>& region) {
  std::vector<tableau> entrees;
  entrees.push_back(hote_local::copie(base[premier].get()));
  entrees.push_back(hote_local::copie(base[premier + 1].get()));
  entrees.push_back(hote_local::copie(region[0].get()));
  entrees.push_back(hote_local::copie(region[1].get()));
  return appeler("composer_zones", 2, entrees, 0);
}

// Base of turning ellipses with two regions (profile shapers, turning squares), then a
// frame across both regions refined from sizes 1/128 down to 1/2048 on 1639 × 1639 nodes.
std::vector<tableau> entrees_zoom_compose() {
  const std::vector<tableau> base = simulation_grossiere(loi_1, 7, 1, {0.4, 0.2, 0.5}, 301);
  const std::vector<tableau> profils =
      simulation_grossiere(cascade::loi{cascade::type_de_loi::puissance_uniforme, 0.6, 0.0, 1.5}, 8,
                           0, {1.0, 0.8, 0.3, 0.0}, 302);
  const std::vector<tableau> carres = simulation_grossiere(loi_1, 1, 1, {}, 303);
  const std::vector<tableau> avec_profils =
      inseree(base, 1, decoupee(profils, contour_ferme(0.55, 0.5, 0.2, 0.04, 12)));
  std::vector<tableau> liste = inseree(avec_profils, 0,
                                       decoupee(carres, contour_ferme(0.35, 0.65, 0.15, 0.03, 12)));
  std::vector<tableau> entrees;
  entrees.push_back(hote_local::ligne({0.25, 0.3, 0.4, 0.4}));
  entrees.push_back(hote_local::scalaire(1.0 / 4096));
  entrees.push_back(hote_local::scalaire(1.0 / 2048));
  entrees.push_back(hote_local::scalaire(1.0 / 128));
  entrees.push_back(std::move(liste[0]));
  entrees.push_back(std::move(liste[1]));
  return entrees;
}

// A one-zone simulation of turning ellipses at sizes down to 1/256, then the frame
// [0.25, 0.75]² refined down to 1/2048 on 1025 × 1025 nodes.
std::vector<tableau> entrees_zoom_ellipses() {
  simulation_banc s = carre_unite(1.0 / 256, loi_1, 7, 1, {0.4, 0.2, 0.5});
  std::vector<tableau> simulation = appeler("simuler_cascade", 3, entrees_simulation(s), 310);
  std::vector<tableau> entrees;
  entrees.push_back(hote_local::ligne({0.25, 0.25, 0.5, 0.5}));
  entrees.push_back(hote_local::scalaire(1.0 / 2048));
  entrees.push_back(hote_local::scalaire(1.0 / 2048));
  entrees.push_back(hote_local::scalaire(1.0 / 256));
  entrees.push_back(std::move(simulation[1]));
  entrees.push_back(std::move(simulation[2]));
  return entrees;
}

// A 4096 × 4096 image masked by a closed five-lobed outline across most of it.
std::vector<tableau> entrees_masque() {
  constexpr std::size_t cote = 4096;
  std::vector<double> image(cote * cote);
  for (std::size_t j = 0; j < cote; ++j)
    for (std::size_t i = 0; i < cote; ++i)
      image[j * cote + i] = static_cast<double>((7 * i + 3 * j) % 251) + 0.5;
  std::vector<tableau> entrees;
  entrees.push_back(contour_ferme(2047.5, 2047.5, 1700.0, 250.0, 40));
  entrees.push_back(hote_local::doubles(cote, cote, image));
  return entrees;
}

}  // namespace

std::vector<tableau> entrees_simulation(const simulation_banc& s) {
  std::vector<tableau> e;
  e.push_back(hote_local::scalaire(s.x_max));
  e.push_back(hote_local::scalaire(s.y_max));
  e.push_back(hote_local::scalaire(s.r_min));
  e.push_back(hote_local::scalaire(s.dx));
  e.push_back(hote_local::scalaire(static_cast<double>(s.loi.type_loi)));
  e.push_back(hote_local::ligne({s.loi.a, s.loi.b, s.loi.densite}));
  e.push_back(hote_local::scalaire(s.motif));
  e.push_back(hote_local::scalaire(s.angle));
  if (!s.forme.empty()) {
    const std::size_t lignes = s.lignes_forme == 0 ? 1 : s.lignes_forme;
    e.push_back(hote_local::doubles(lignes, s.forme.size() / lignes, s.forme));
  }
  return e;
}

std::vector<cas_banc> cas_connus() {
  // The main size: r_min 1/1024, dx 1/2048, 2049 × 2049 nodes, 2.67 M candidates.
  const double r = 1.0 / 1024;
  // The diamond of half-width 0.3, closed: five points, column 1 then column 2.
  const std::vector<double> losange = {0.3, 0.0, -0.3, 0.0, 0.3, 0.0, 0.3, 0.0, -0.3, 0.0};
  std::vector<cas_banc> cas;
  cas.push_back(cas_simulation("carre", "motif 1, angle 0 (squares)",
                               carre_unite(r, loi_1, 1, 0), genre_cible::motif, 101));
  cas.push_back(cas_simulation("carre_tourne", "motif 1, angle 1 (turned squares)",
                               carre_unite(r, loi_1, 1, 1), genre_cible::motif, 102));
  cas.push_back(cas_simulation("disque", "motif 2 (discs)", carre_unite(r, loi_1, 2, 0),
                               genre_cible::motif, 103));
  cas.push_back(cas_simulation("cos_carre", "motif 3 (squared-cosine shapers)",
                               carre_unite(r, loi_1, 3, 0), genre_cible::motif, 104));
  cas.push_back(cas_simulation("spline", "motif 6, angle 1 (turning spline: diamond 0.3)",
                               carre_unite(r, loi_1, 6, 1, losange, 5),
                               genre_cible::spline_tournante, 105));
  cas.push_back(cas_simulation("ellipse", "motif 7, angle 1 (turning ellipse [0.4 0.2 0.5])",
                               carre_unite(r, loi_1, 7, 1, {0.4, 0.2, 0.5}), genre_cible::motif,
                               106));
  cas.push_back(cas_simulation("profil", "motif 8 (sampled shaper [1 0.8 0.3 0])",
                               carre_unite(r, loi_1, 8, 0, {1.0, 0.8, 0.3, 0.0}),
                               genre_cible::motif, 107));
  cas.push_back(cas_simulation("disque_4097", "motif 2, r_min 1/2048, 4097 x 4097 nodes",
                               carre_unite(1.0 / 2048, loi_1, 2, 0), genre_cible::motif, 108));

  cas_banc zoom;
  zoom.nom = "zoom_compose";
  zoom.description = "zoom of a composed list (3 zones) down to 1/2048, 1639 x 1639 nodes";
  zoom.module = "zoomer_cascade";
  zoom.nlhs = 3;
  zoom.graine = 109;
  zoom.dx_zoom = 1.0 / 4096;
  zoom.cible = genre_cible::zoom;
  zoom.preparer = entrees_zoom_compose;
  cas.push_back(std::move(zoom));

  cas_banc zoom_ellipses;
  zoom_ellipses.nom = "zoom_ellipses";
  zoom_ellipses.description =
      "zoom of a one-zone simulation (turning ellipses) from 1/256 down to 1/2048, 1025 x 1025 nodes";
  zoom_ellipses.module = "zoomer_cascade";
  zoom_ellipses.nlhs = 3;
  zoom_ellipses.graine = 111;
  zoom_ellipses.dx_zoom = 1.0 / 2048;
  zoom_ellipses.cible = genre_cible::zoom;
  zoom_ellipses.preparer = entrees_zoom_ellipses;
  cas.push_back(std::move(zoom_ellipses));

  cas_banc masque;
  masque.nom = "masque_4096";
  masque.description = "masquer_image, 4096 x 4096 image, closed spline outline of 41 points";
  masque.module = "masquer_image";
  masque.nlhs = 1;
  masque.preparer = entrees_masque;
  cas.push_back(std::move(masque));

  // The theory of a simulation's inputs at the seven default orders: a turning spline
  // outline (its footprint by columns over 90 angles) and a sampled shaper.
  const auto theorie = [](std::string nom, std::string description, simulation_banc s) {
    cas_banc c;
    c.nom = std::move(nom);
    c.description = std::move(description);
    c.module = "theorie_cascade";
    c.nlhs = 10;
    c.cible = genre_cible::chemin_unique;
    c.preparer = [s] { return entrees_simulation(s); };
    return c;
  };
  cas.push_back(theorie("theorie_spline", "theorie_cascade, motif 6, angle 1 (turning spline: diamond 0.3)",
                        carre_unite(r, loi_1, 6, 1, losange, 5)));
  cas.push_back(theorie("theorie_profil", "theorie_cascade, motif 8 (sampled shaper [1 0.8 0.3 0])",
                        carre_unite(r, loi_1, 8, 0, {1.0, 0.8, 0.3, 0.0})));
  // Long shapes: a scribbled polygon of 40 000 points spread over the support (its edges
  // span a third of it on average), fixed and turned, a closed spline through its first
  // 20 000 points, fixed and turned, and a profile of 2 000 000 samples; each beside a
  // simulation of the same shape over the unit square (r_min 0.1, dx 1/32), which the
  // theory's cost is measured against.
  std::vector<double> gribouillis(2 * 40000);
  uint64_t etat = 20270105;
  for (double& v : gribouillis) {
    etat = etat * 6364136223846793005ull + 1442695040888963407ull;
    v = -0.45 + 0.9 * static_cast<double>(etat >> 11) / 9007199254740992.0;
  }
  std::vector<double> spline_longue(gribouillis.begin(), gribouillis.begin() + 20000);
  spline_longue.insert(spline_longue.end(), gribouillis.begin() + 40000, gribouillis.begin() + 60000);
  spline_longue[19999] = spline_longue[0];
  spline_longue[39999] = spline_longue[20000];
  std::vector<double> long_profil(2000000);
  for (std::size_t k = 0; k < long_profil.size(); ++k) {
    const double x = static_cast<double>(k) / static_cast<double>(long_profil.size() - 1);
    long_profil[k] = std::exp(-8.0 * x * x);
  }
  const auto simulation_longue = [](int32_t motif, int32_t angle, std::vector<double> forme,
                                    std::size_t lignes) {
    simulation_banc s = carre_unite(0.1, loi_1, motif, angle, std::move(forme), lignes);
    s.dx = 1.0 / 32;
    return s;
  };
  struct forme_longue {
    std::string nom, description;
    int32_t motif, angle;
    const std::vector<double>* forme;
    std::size_t lignes;
  };
  const forme_longue longues[] = {
      {"polygone_40000", "motif 5 (scribbled polygon of 40000 points)", 5, 0, &gribouillis, 40000},
      {"polygone_tourne_40000", "motif 5, angle 1 (scribbled polygon of 40000 points)", 5, 1,
       &gribouillis, 40000},
      {"spline_20000", "motif 6 (scribbled closed spline of 20000 points)", 6, 0, &spline_longue, 20000},
      {"spline_tournee_20000", "motif 6, angle 1 (scribbled closed spline of 20000 points)", 6, 1,
       &spline_longue, 20000},
      {"profil_2M", "motif 8 (profile of 2000000 samples)", 8, 0, &long_profil, 1},
  };
  uint32_t graine = 121;
  for (const forme_longue& l : longues) {
    cas.push_back(theorie("theorie_" + l.nom, "theorie_cascade, " + l.description,
                          carre_unite(r, loi_1, l.motif, l.angle, *l.forme, l.lignes)));
    cas.push_back(cas_simulation("simulation_" + l.nom,
                                 "simuler_cascade, r_min 0.1, dx 1/32, " + l.description,
                                 simulation_longue(l.motif, l.angle, *l.forme, l.lignes),
                                 genre_cible::aucune, graine++));
  }
  return cas;
}

}  // namespace banc
