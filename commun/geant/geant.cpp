#include "geant/geant.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>
#include <vector>

#include "alea/blocs_mots.h"
#include "tirages/loi.h"
#include "tirages/multiplieurs.h"
#include "tirages/positions.h"

namespace cascade {
namespace {

constexpr std::size_t candidats_par_bloc = positions_marquees::candidats_par_bloc;
constexpr std::size_t octets_masque = candidats_par_bloc / 8;
using blocs_candidats = blocs_de_mots<3 * candidats_par_bloc>;

constexpr std::size_t mots_par_bloc_paires = static_cast<std::size_t>(mots_etat_mt) * 8;
constexpr std::size_t paires_par_bloc = mots_par_bloc_paires / 2;
using blocs_paires = blocs_de_mots<mots_par_bloc_paires>;

// Candidates walked at a time: the starting states of one round are all that is held.
std::size_t candidats_par_tour() {
  return static_cast<std::size_t>(std::max<int32_t>(64, 8 * reglage_courant().n_fils)) *
         candidats_par_bloc;
}

nuage_candidats nuage_de(const parametres_simulation& p) {
  return preparer_nuage(0.0, p.x_max, 0.0, p.y_max, p.c, p.r_min, 1.0, p.dx, p.nx, p.ny);
}

// The kept candidates of a block, in order, with their node ranges.
liste_positions positions_gardees(const parametres_simulation& p, const etat_mt& depart,
                                  uint64_t n_candidats) {
  const nuage_candidats g = nuage_de(p);
  etat_mt e = depart;
  liste_positions gardees;
  blocs_candidats tour;
  std::vector<std::vector<position_tiree>> par_bloc;
  const std::size_t par_tour = candidats_par_tour();
  for (uint64_t premier = 0; premier < n_candidats; premier += par_tour) {
    const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(par_tour, n_candidats - premier));
    tour.vider();
    reperer_blocs_de_mots(e, 3 * n, tour);
    par_bloc.assign(tour.departs.size(), {});
    pour_chaque_bloc_de_mots(tour, 0, [&](int32_t b, const uint32_t* mots, std::size_t nombre) {
      const std::size_t m = nombre / 3;
      uint8_t masque[octets_masque] = {};
      std::vector<position_tiree>& sortie = par_bloc[static_cast<std::size_t>(b)];
      sortie.resize(marquer_candidats(g, mots, m, masque));
      std::size_t place = 0;
      for (std::size_t octet = 0; octet < (m + 7) / 8; ++octet)
        for (unsigned bits = masque[octet]; bits != 0; bits &= bits - 1)
          position_candidat(g, mots, 8 * octet + static_cast<std::size_t>(__builtin_ctz(bits)),
                            sortie[place++]);
    });
    for (const std::vector<position_tiree>& s : par_bloc)
      gardees.insert(gardees.end(), s.begin(), s.end());
  }
  return gardees;
}

// The multipliers of law 1 for draws rang .. rang + W.size() - 1: draw k takes b·f
// (k even) or a·f (k odd) of the accepted pair k/2, the pairs attempted from d.loi,
// d.paires_avant accepted before it.
void multiplicateurs_lognormaux(const departs_bloc& d, double mu, double s,
                                std::vector<tirage>& tirages) {
  if (tirages.empty()) return;
  etat_mt e = d.loi;
  uint32_t mots[mots_par_bloc_paires];
  uint64_t q = d.paires_avant;  // accepted pairs before the next one attempted
  std::size_t v = 0;            // next draw to give its value
  while (v < tirages.size()) {
    tirer_mots(e, mots, mots_par_bloc_paires);
    for (std::size_t j = 0; j < paires_par_bloc && v < tirages.size(); ++j) {
      const paire_polaire pp = paire(mots, j);
      if (!(pp.s < 1.0)) continue;
      const uint64_t k = 2 * q;
      ++q;
      const uint64_t rang = d.rang + v;
      if (rang > k + 1) continue;
      const double f = facteur_polaire(pp.s);
      if (rang == k) {
        tirages[v].W = multiplicateur_lognormal(mu, s, pp.b * f);
        if (++v == tirages.size()) break;
      }
      if (d.rang + v == k + 1) {
        tirages[v].W = multiplicateur_lognormal(mu, s, pp.a * f);
        ++v;
      }
    }
  }
}

}  // namespace

bool pavage_valide(const pavage_grille& p) {
  return p.nx >= 1 && p.ny >= 1 && p.cote_x >= 1 && p.cote_y >= 1;
}

fenetre_grille fenetre_tuile(const pavage_grille& p, int64_t t) {
  const int32_t a = static_cast<int32_t>(t % p.tuiles_x());
  const int32_t b = static_cast<int32_t>(t / p.tuiles_x());
  fenetre_grille f;
  f.i0 = static_cast<int32_t>(static_cast<int64_t>(a) * p.cote_x);
  f.j0 = static_cast<int32_t>(static_cast<int64_t>(b) * p.cote_y);
  f.nx = std::min(p.cote_x, p.nx - f.i0);
  f.ny = std::min(p.cote_y, p.ny - f.j0);
  return f;
}

uint64_t candidats_geant(const parametres_simulation& p) {
  return static_cast<uint64_t>(candidats_simulation(p.loi.densite, p.c, p.x_max, p.y_max));
}

uint64_t compter_gardes(const parametres_simulation& p, const etat_mt& depart,
                        uint64_t n_candidats) {
  const nuage_candidats g = nuage_de(p);
  etat_mt e = depart;
  blocs_candidats tour;
  std::vector<std::size_t> comptes;
  uint64_t gardes = 0;
  const std::size_t par_tour = candidats_par_tour();
  for (uint64_t premier = 0; premier < n_candidats; premier += par_tour) {
    const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(par_tour, n_candidats - premier));
    tour.vider();
    reperer_blocs_de_mots(e, 3 * n, tour);
    comptes.assign(tour.departs.size(), 0);
    pour_chaque_bloc_de_mots(tour, 0, [&](int32_t b, const uint32_t* mots, std::size_t nombre) {
      uint8_t masque[octets_masque] = {};
      comptes[static_cast<std::size_t>(b)] = marquer_candidats(g, mots, nombre / 3, masque);
    });
    gardes += std::accumulate(comptes.begin(), comptes.end(), uint64_t{0});
  }
  return gardes;
}

uint64_t compter_paires_acceptees(const etat_mt& depart, uint64_t n_paires) {
  etat_mt e = depart;
  blocs_paires tour;
  std::vector<std::size_t> comptes;
  uint64_t acceptees = 0;
  const std::size_t par_tour =
      static_cast<std::size_t>(std::max<int32_t>(64, 8 * reglage_courant().n_fils)) * paires_par_bloc;
  for (uint64_t premiere = 0; premiere < n_paires; premiere += par_tour) {
    const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(par_tour, n_paires - premiere));
    tour.vider();
    reperer_blocs_de_mots(e, 2 * n, tour);
    comptes.assign(tour.departs.size(), 0);
    pour_chaque_bloc_de_mots(tour, 0, [&](int32_t b, const uint32_t* mots, std::size_t nombre) {
      std::size_t compte = 0;
      for (std::size_t j = 0; j < nombre / 2; ++j) compte += paire(mots, j).s < 1.0;
      comptes[static_cast<std::size_t>(b)] = compte;
    });
    acceptees += std::accumulate(comptes.begin(), comptes.end(), uint64_t{0});
  }
  return acceptees;
}

void router_bloc(const parametres_simulation& p, const pavage_grille& pavage,
                 const departs_bloc& d, std::vector<impulsion_routee>& routees,
                 std::vector<int64_t>& tuiles) {
  const liste_positions gardees = positions_gardees(p, d.candidats, d.n_candidats);
  const std::size_t m = gardees.size();

  // The draw records: an angle word for each, then the law's words.
  std::vector<tirage> tirages(m);
  {
    std::vector<uint32_t> mots(m);
    etat_mt e = d.angles;
    tirer_mots(e, mots.data(), m);
    for (std::size_t k = 0; k < m; ++k)
      ecrire_tirage(gardees[k], uniforme_de_mot(mots[k]), p.motif, p.angle, p.code_noyau, 0, 0,
                    tirages[k]);
    const loi& l = p.loi;
    switch (l.type_loi) {
      case type_de_loi::log_normale:
        multiplicateurs_lognormaux(d, l.a, std::sqrt(l.b), tirages);
        break;
      case type_de_loi::puissance_uniforme: {
        const double q = base_puissance(l.a);
        etat_mt e_loi = d.loi;
        tirer_mots(e_loi, mots.data(), m);
        for (std::size_t k = 0; k < m; ++k)
          tirages[k].W = multiplicateur_puissance(q, uniforme_de_mot(mots[k]), l.a);
        break;
      }
      case type_de_loi::constante:
        for (tirage& t : tirages) t.W = l.a;
        break;
      default:
        break;
    }
  }

  // Each pulse once per tile its node ranges reach, then ordered by tile (stable: the
  // ranks stay increasing within a tile).
  std::vector<std::pair<int64_t, std::size_t>> paires;
  paires.reserve(m);
  const int64_t tx = pavage.tuiles_x();
  for (std::size_t k = 0; k < m; ++k) {
    const position_tiree& g = gardees[k];
    for (int64_t b = g.j_min / pavage.cote_y; b <= g.j_max / pavage.cote_y; ++b)
      for (int64_t a = g.i_min / pavage.cote_x; a <= g.i_max / pavage.cote_x; ++a)
        paires.emplace_back(b * tx + a, k);
  }
  std::stable_sort(paires.begin(), paires.end(),
                   [](const auto& u, const auto& v) { return u.first < v.first; });
  routees.resize(paires.size());
  tuiles.resize(paires.size());
  for (std::size_t r = 0; r < paires.size(); ++r) {
    const std::size_t k = paires[r].second;
    const position_tiree& g = gardees[k];
    routees[r] = impulsion_routee{static_cast<int64_t>(d.rang + k), tirages[k], g.i_min,
                                  g.i_max, g.j_min, g.j_max};
    tuiles[r] = paires[r].first;
  }
}

void champ_tuile(const parametres_simulation& p, formes_simulation& formes,
                 const fenetre_grille& f, const impulsion_routee* routees, std::size_t n,
                 double* Qr) {
  tirages_fenetre t;
  t.positions.resize(n);
  t.tirages.resize(n);
  for (std::size_t k = 0; k < n; ++k) {
    const impulsion_routee& r = routees[k];
    position_tiree& q = t.positions[k];
    q.x = r.t.x;
    q.y = r.t.y;
    q.r = r.t.r;
    q.i_min = std::max(r.i_min, f.i0);
    q.i_max = std::min(r.i_max, f.i0 + (f.nx - 1));
    q.j_min = std::max(r.j_min, f.j0);
    q.j_max = std::min(r.j_max, f.j0 + (f.ny - 1));
    t.tirages[k] = r.t;
  }
  t.n_shapers = est_shaper(p.motif) ? static_cast<int32_t>(n) : 0;
  champ_fenetre(p, formes, f, t, Qr);
}

}  // namespace cascade
