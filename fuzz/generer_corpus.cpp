// Writes the seed corpora of the fuzz harnesses from real calls and outputs of the
// plug-ins, with a fixed clock:  generer_corpus <folder>   (usually fuzz/corpus).
// Each harness gets a subfolder; grids and pulse counts stay small so that every file
// is a few KB at most.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "entrees_fuzz.h"
#include "hote_local.h"

namespace {

using essai_fuzz::ecrivain;
using hote_local::tableau;
namespace fs = std::filesystem;

// Shared by all the writes below: main sets it once from the command line before the first call to
// ecrire, which is the only reader.
fs::path racine;

// Creates the harness's folder on first use and replaces a seed of the same name, so names must
// differ within one harness. Binary mode keeps the bytes from being translated as text line ends
// on platforms that do so.
void ecrire(const std::string& harnais, const std::string& nom, const std::vector<uint8_t>& octets) {
  const fs::path dossier = racine / harnais;
  fs::create_directories(dossier);
  std::ofstream f(dossier / nom, std::ios::binary);
  f.write(reinterpret_cast<const char*>(octets.data()), static_cast<std::streamsize>(octets.size()));
}

// Loads a plug-in at its first call and keeps it until the program ends. operator[] inserts a null
// pointer for a new name, which the next line fills. The returned reference stays valid when other
// modules are added, since the map owns each module through a pointer.
const hote_local::module& module(const std::string& nom) {
  static std::map<std::string, std::unique_ptr<hote_local::module>> modules;
  auto& m = modules[nom];
  if (!m) m = std::make_unique<hote_local::module>(nom);
  return *m;
}

// A call that must succeed; its outputs.
std::vector<tableau> appeler(const std::string& nom, int nlhs, const std::vector<const mxArray*>& e) {
  // The clock is set again before each call, so a call's draws do not depend on the calls made
  // before it. The value equals graine_fuzz in harnais_plugin.h, so a harness that replays a seed
  // sees the same clock as here.
  hote_local::fixer_horloge(1234567);
  hote_local::resultat r = module(nom).appeler(nlhs, e);
  // Stops the whole generation at the first refusal, since later seeds are built from these
  // outputs. Calls meant to be refused must therefore go through noter_appel alone, which records
  // without running anything.
  if (r.erreur || r.exception_etrangere) {
    std::fprintf(stderr, "%s a refuse un appel du corpus : %s\n", nom.c_str(), r.message.c_str());
    std::exit(1);
  }
  // The explicit move is needed: sorties is a member of r, so a plain return would copy it.
  return std::move(r.sorties);
}

// One recorded call: the arrays are written raw.
void noter_appel(ecrivain& w, int nlhs, const std::vector<const mxArray*>& e) {
  // The header announces the number of inputs, so exactly that many arrays or references must
  // follow it. Code that calls w.appel directly has to keep this count by hand.
  w.appel(nlhs, static_cast<int>(e.size()));
  for (const mxArray* a : e) w.tableau_brut(a);
}

// Owns the arrays of one simulation. The raw pointers taken from entrees and sorties are borrowed,
// so the simulation must outlive every list of pointers built from it.
struct simulation {
  std::vector<tableau> entrees, sorties;  // sorties: Qr, T, Z
};

// Builds an n by 2 matrix stored by columns, all x and then all y: contour({0, 1, 1}, {0, 0, 1})
// holds 0, 1, 1, 0, 0, 1. Both vectors must have the same length, as the row count comes from x
// alone.
tableau contour(const std::vector<double>& x, const std::vector<double>& y) {
  std::vector<double> v(x);
  v.insert(v.end(), y.begin(), y.end());
  return hote_local::doubles(x.size(), 2, v);
}

// Runs simuler_cascade and keeps its inputs beside its outputs, so that the same call can be
// recorded or altered later. The inputs are positional: the law type is at index 4, its parameters
// at 5, the motif at 6, the angle at 7 and the shape, if there is one, at 8. The refusal seeds in
// main overwrite entries by these indices.
simulation simuler(double motif, double angle, double type_loi, std::vector<double> loi,
                   tableau forme = nullptr, double r_min = 0.3, double dx = 0.1) {
  simulation s;
  for (double v : {1.0, 1.0, r_min, dx, type_loi}) s.entrees.push_back(hote_local::scalaire(v));
  s.entrees.push_back(hote_local::ligne(loi));
  s.entrees.push_back(hote_local::scalaire(motif));
  s.entrees.push_back(hote_local::scalaire(angle));
  // Without a shape the call has eight inputs rather than nine; callers that append further inputs
  // must allow for the gap.
  if (forme) s.entrees.push_back(std::move(forme));
  s.sorties = appeler("simuler_cascade", 3, pointeurs(s.entrees));
  return s;
}

// Motifs 5 and 6 take an outline, the first left open and the second closed by repeating its first
// point; 7 and 8 take a row of values. The others return null, which makes simuler leave the ninth
// input out.
tableau forme_du_motif(int motif) {
  switch (motif) {
    case 5: return contour({-0.4, 0.4, 0.3, -0.3}, {-0.3, -0.3, 0.4, 0.2});
    case 6: return contour({-0.4, 0.0, 0.4, 0.1, -0.4}, {0.0, -0.4, 0.0, 0.4, 0.0});
    case 7: return hote_local::ligne({0.4, 0.2, 0.5});
    case 8: return hote_local::ligne({1.0, 0.7, 0.2, 0.0});
    default: return nullptr;
  }
}

// A zone list followed by its draws, in the draw harness's layout.
std::vector<uint8_t> liste_et_tirages(const mxArray* tirages, const mxArray* liste) {
  std::vector<uint8_t> o;
  // The list's length in doubles comes first, on two bytes with the low one first: 300 gives 44
  // then 1. This layout holds lengths up to 65535.
  o.push_back(static_cast<uint8_t>(liste->n & 0xFF));
  o.push_back(static_cast<uint8_t>(liste->n >> 8));
  const auto* l = reinterpret_cast<const uint8_t*>(liste->reel.data());
  o.insert(o.end(), l, l + liste->n * sizeof(double));
  const auto* t = reinterpret_cast<const uint8_t*>(tirages->reel.data());
  // The draws form a matrix of six rows stored by columns, so each draw is six consecutive doubles
  // and n draws take 48 n bytes. Their count is not written: it follows from the bytes left after
  // the list.
  o.insert(o.end(), t, t + tirages->n * 6 * sizeof(double));
  return o;
}

// A simulation's draws and list as seeds of both check harnesses.
void noter_liste(const std::string& nom, const mxArray* tirages, const mxArray* liste) {
  const auto* l = reinterpret_cast<const uint8_t*>(liste->reel.data());
  // The list harness reads its whole input as doubles, so this seed has no length in front, unlike
  // the one for the draws.
  ecrire("liste_zones", nom, std::vector<uint8_t>(l, l + liste->n * sizeof(double)));
  ecrire("tirages", nom, liste_et_tirages(tirages, liste));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage : generer_corpus <dossier>\n");
    return 2;
  }
  racine = argv[1];
  // Entry i holds the parameters for law type i + 1.
  const std::vector<std::vector<double>> lois{{0.0, 0.1, 1.0}, {1.0, 0.0, 1.0}, {0.5, 0.0, 1.0}};

  // Simulations: every motif and both angle flags, each law, both output counts.
  std::vector<simulation> sims;
  for (int motif = 1; motif <= 8; ++motif) {
    for (int angle = 0; angle <= 1; ++angle) {
      // Shifts the law with both motif and angle, so the two angles of a motif use different laws:
      // motif 1 gives type 2 at angle 0 and type 3 at angle 1.
      const int loi = (motif + angle) % 3;
      simulation s = simuler(motif, angle, loi + 1, lois[static_cast<std::size_t>(loi)],
                             forme_du_motif(motif));
      ecrivain w;
      // The recorded output count may differ from the three outputs that simuler asked for: angle
      // 1 is recorded with five, so that the harness also exercises the longer form.
      noter_appel(w, angle == 0 ? 3 : 5, pointeurs(s.entrees));
      const std::string nom = "motif" + std::to_string(motif) + "_angle" + std::to_string(angle);
      ecrire("simuler_cascade", nom, w.octets);
      noter_liste(nom, s.sorties[1].get(), s.sorties[2].get());
      // Moved only after its last use here. The sixteen simulations are stored in loop order, at
      // index 2 * (motif - 1) + angle, and the blocks below choose theirs by that index.
      sims.push_back(std::move(s));
    }
  }
  {  // Windows of every other simulation's inputs (accepted), and one past the grid.
    const tableau f = hote_local::ligne({2.0, 3.0, 5.0, 4.0}), graine = hote_local::scalaire(7.0);
    // Even indices are the simulations with angle 0. Among them k = 0, 4, 8 and 12 are recorded
    // with three outputs and the rest with five.
    for (std::size_t k = 0; k < sims.size(); k += 2) {
      std::vector<const mxArray*> e{f.get(), graine.get()};
      for (const tableau& t : sims[k].entrees) e.push_back(t.get());
      // The outputs are dropped: the call is made only to prove that the plug-in accepts these
      // inputs before they are recorded as an accepted case.
      appeler("simuler_fenetre", 5, e);
      ecrivain w;
      noter_appel(w, k % 4 == 0 ? 3 : 5, e);
      ecrire("simuler_fenetre", "fenetre" + std::to_string(k), w.octets);
    }
    const tableau hors = hote_local::ligne({1.0, 1.0, 12.0, 1.0});
    std::vector<const mxArray*> e{hors.get(), graine.get()};
    for (const tableau& t : sims[0].entrees) e.push_back(t.get());
    ecrivain w;
    noter_appel(w, 3, e);
    ecrire("simuler_fenetre", "refus", w.octets);
  }
  {  // Downscaling: a corner of a simulated field with a dry and a missing cell in each
     // mode, a stack with weights and r_max, a fitted law, a refusal.
    const mxArray* champ = sims[0].sorties[0].get();
    std::vector<double> coin;
    // Fields are stored by columns, so i runs over three columns and j over four rows, which gives
    // the 4 by 3 corner in the order that doubles expects. Index 4 * i + j then places the zero
    // below at row 1 of column 0 and the NaN at row 2 of column 1, counting from zero.
    for (std::size_t i = 0; i < 3; ++i)
      for (std::size_t j = 0; j < 4; ++j) coin.push_back(champ->reel[i * champ->m + j]);
    coin[1] = 0.0;
    coin[6] = NAN;
    std::vector<double> deux = coin;
    deux.insert(deux.end(), coin.begin(), coin.end());
    const tableau C = hote_local::doubles(4, 3, coin), pile = hote_local::pile_doubles(4, 3, 2, deux);
    const tableau D = hote_local::scalaire(1.0), f = hote_local::scalaire(4.0), loi = hote_local::scalaire(1.0);
    const tableau parametres = hote_local::ligne({-0.05, 0.1, 1.0}), vide = hote_local::doubles(0, 0);
    const tableau motif = hote_local::scalaire(2.0), angle = hote_local::scalaire(0.0), graine = hote_local::scalaire(9.0);
    // The weights have the corner's 4 by 3 size multiplied by f = 4 in each direction: 16 by 12,
    // hence 192 values. Changing f or the corner means changing these sizes too.
    const tableau poids = hote_local::doubles(16, 12, std::vector<double>(192, 2.0)), r_max = hote_local::scalaire(4.0);
    for (int mode = 1; mode <= 3; ++mode) {
      const tableau m = hote_local::scalaire(mode);
      std::vector<const mxArray*> e{C.get(), D.get(), f.get(), loi.get(), parametres.get(), motif.get(),
                                    angle.get(), vide.get(), graine.get(), m.get()};
      appeler("desagreger_champ", 1, e);
      ecrivain w;
      noter_appel(w, 1, e);
      ecrire("desagreger_champ", "mode" + std::to_string(mode), w.octets);
    }
    // The empty array in tenth place stands where the mode was given above, so that the weights
    // and r_max keep the eleventh and twelfth places.
    std::vector<const mxArray*> e{pile.get(), D.get(), f.get(), loi.get(), parametres.get(), motif.get(),
                                  angle.get(), vide.get(), graine.get(), vide.get(), poids.get(), r_max.get()};
    appeler("desagreger_champ", 1, e);
    ecrivain w;
    noter_appel(w, 1, e);
    ecrire("desagreger_champ", "pile_poids", w.octets);
    ecrivain a;
    // The law's parameters are left empty here, where the other calls pass them. This call and the
    // next are recorded without being run.
    noter_appel(a, 1, {C.get(), D.get(), f.get(), loi.get(), vide.get(), motif.get(), angle.get(), vide.get(),
                       graine.get()});
    ecrire("desagreger_champ", "ajustee", a.octets);
    ecrivain r;
    // D is passed a second time in the third place, so the value there is 1 instead of the 4 of
    // the accepted calls.
    noter_appel(r, 1, {C.get(), D.get(), D.get(), loi.get(), parametres.get(), motif.get(), angle.get(),
                       vide.get(), graine.get()});
    ecrire("desagreger_champ", "refus", r.octets);
  }
  {  // Refusals: a bad law type, a NaN size, a missing shape.
    simulation s = simuler(2, 0, 1, lois[0]);
    ecrivain w;
    std::vector<const mxArray*> e = pointeurs(s.entrees);
    tableau nan = hote_local::scalaire(NAN), cinq = hote_local::scalaire(5.0);
    e[4] = cinq.get();
    noter_appel(w, 3, e);
    // The valid law type is put back before the size is replaced, so the second call differs from
    // an accepted one by its NaN alone. Writing each call at once lets e be reused.
    e[4] = s.entrees[4].get();
    e[0] = nan.get();
    noter_appel(w, 5, e);
    ecrire("simuler_cascade", "refus", w.octets);
  }

  {  // Law 4: simulations (alpha 1.5, 1 and 2) with their lists, a window, the theory of
     // its inputs and of its list, a fit, and its refusals.
    const std::vector<std::vector<double>> lois4{{1.5, 0.1, 1.0}, {1.0, 0.2, 1.0}, {2.0, 0.05, 1.0}};
    const int motifs4[] = {2, 7, 8};
    for (std::size_t k = 0; k < lois4.size(); ++k) {
      // The angle alternates 0, 1, 0 over the three laws. Motif 2 has no shape, while 7 and 8
      // bring one, so both input counts occur.
      simulation s = simuler(motifs4[k], static_cast<double>(k % 2), 4, lois4[k], forme_du_motif(motifs4[k]));
      const std::string nom = "loi4_" + std::to_string(k);
      ecrivain w;
      noter_appel(w, 5, pointeurs(s.entrees));
      ecrire("simuler_cascade", nom, w.octets);
      noter_liste(nom, s.sorties[1].get(), s.sorties[2].get());
      const tableau f = hote_local::ligne({2.0, 3.0, 5.0, 4.0}), graine = hote_local::scalaire(7.0);
      std::vector<const mxArray*> e{f.get(), graine.get()};
      for (const tableau& t : s.entrees) e.push_back(t.get());
      ecrivain fw;
      noter_appel(fw, 3, e);
      ecrire("simuler_fenetre", nom, fw.octets);
      std::vector<const mxArray*> t = pointeurs(s.entrees);
      const tableau vide = hote_local::doubles(0, 0), q = hote_local::ligne({0.5, 2.0});
      // q must be the tenth input. For k = 0 the simulation has eight inputs, so an empty array
      // fills the shape's place; for k = 1 and 2 the shape is already there.
      if (t.size() < 9) t.push_back(vide.get());
      t.push_back(q.get());
      ecrivain tw;
      noter_appel(tw, 10, t);
      const tableau r_min = hote_local::scalaire(0.05);
      // The other form of the call takes a zone list, r_min and q in place of the simulation's
      // inputs. Both forms go into one seed.
      noter_appel(tw, 10, {s.sorties[2].get(), r_min.get(), q.get()});
      ecrire("theorie_cascade", nom, tw.octets);
      if (k == 0) {
        const tableau pas = hote_local::scalaire(0.1), loi = hote_local::scalaire(4.0);
        const tableau motif = hote_local::scalaire(2.0), angle = hote_local::scalaire(0.0);
        const tableau fixes = hote_local::ligne({NAN, NAN, 1.0}), plage = hote_local::ligne({0.1, 1.0});
        ecrivain aw;
        // The step, law type, motif and angle repeat those that produced this field: 0.1, 4, 2 and
        // 0. The 1.0 in fixes likewise equals the third parameter of that law.
        noter_appel(aw, 8, {s.sorties[0].get(), pas.get(), loi.get(), motif.get(), angle.get(), vide.get(),
                            vide.get(), fixes.get(), vide.get(), plage.get()});
        ecrire("ajuster_cascade", nom, aw.octets);
      }
    }
    simulation s = simuler(2, 0, 4, lois4[0]);
    std::vector<const mxArray*> e = pointeurs(s.entrees);
    const tableau alpha = hote_local::ligne({2.5, 0.1, 1.0}), C = hote_local::ligne({1.5, INFINITY, 1.0});
    ecrivain w;
    // Both refusals replace the same entry, the law's parameters, so nothing needs restoring
    // between them: first 2.5 in the first place, then an infinite second value.
    e[5] = alpha.get();
    noter_appel(w, 3, e);
    e[5] = C.get();
    noter_appel(w, 3, e);
    ecrire("simuler_cascade", "refus_loi4", w.octets);
  }

  // Compositions: cut simulations, cut ones inserted into others.
  const tableau decoupe = contour({0.2, 0.8, 0.7, 0.3, 0.2}, {0.2, 0.3, 0.8, 0.7, 0.2});
  std::vector<std::vector<tableau>> composees;
  // Takes pairs of neighbours at k = 0, 3, 6, 9 and 12; the k + 1 bound leaves out 15, which has
  // no neighbour.
  for (std::size_t k = 0; k + 1 < sims.size(); k += 3) {
    const simulation& base = sims[k];
    const simulation& inseree = sims[k + 1];
    // The cut draws and list have to be computed first, because they are the third and fourth
    // inputs of the insertion that follows.
    const std::vector<tableau> coupee =
        appeler("composer_zones", 2, {inseree.sorties[1].get(), inseree.sorties[2].get(), decoupe.get()});
    std::vector<tableau> composee = appeler(
        "composer_zones", 2,
        {base.sorties[1].get(), base.sorties[2].get(), coupee[0].get(), coupee[1].get()});
    const std::string nom = "composition" + std::to_string(k);
    ecrivain w;
    noter_appel(w, 2, {inseree.sorties[1].get(), inseree.sorties[2].get(), decoupe.get()});
    w.appel(2, 4);
    w.tableau_brut(base.sorties[1].get());
    w.tableau_brut(base.sorties[2].get());
    // Refers to outputs 0 and 1 of the seed's previous call, the cut draws and list, instead of
    // copying their bytes. The harness replaces its kept outputs after each call, so this call
    // must directly follow the cut.
    w.reference(0);
    w.reference(1);
    ecrire("composer_zones", nom, w.octets);
    noter_liste(nom + "_coupee", coupee[0].get(), coupee[1].get());
    noter_liste(nom, composee[0].get(), composee[1].get());
    composees.push_back(std::move(composee));
  }

  // Zooms of simulations and of compositions, the second call zooming the first's result.
  const tableau cadre = hote_local::ligne({0.25, 0.25, 0.5, 0.5});
  // A column, where cadre is a row, so that both orientations of a frame appear in the seeds.
  const tableau cadre_fils = hote_local::colonne({0.1, 0.1, 0.3, 0.3});
  const tableau dx = hote_local::scalaire(0.05), dx_fils = hote_local::scalaire(0.025);
  const tableau r_min = hote_local::scalaire(0.2), r_min_prec = hote_local::scalaire(0.3);
  const tableau r_min_fils = hote_local::scalaire(0.15);
  // Runs the first zoom, records it with a second one nested in it, and also keeps the zoomed
  // draws and list as seeds for the check harnesses. The second zoom is recorded but not run here.
  auto noter_zoom = [&](const std::string& nom, const mxArray* tirages, const mxArray* liste) {
    const std::vector<tableau> zoom = appeler(
        "zoomer_cascade", 3, {cadre.get(), dx.get(), r_min.get(), r_min_prec.get(), tirages, liste});
    ecrivain w;
    noter_appel(w, 3, {cadre.get(), dx.get(), r_min.get(), r_min_prec.get(), tirages, liste});
    w.appel(5, 6);
    // In the nested call r_min takes the place of r_min_prec, as the size that the first zoom went
    // down to: the sizes go from 0.3 to 0.2 and then 0.15.
    for (const mxArray* a : {cadre_fils.get(), dx_fils.get(), r_min_fils.get(), r_min.get()})
      w.tableau_brut(a);
    // Outputs 1 and 2 of the first zoom are its draws and its list; output 0 is not passed on.
    w.reference(1);
    w.reference(2);
    ecrire("zoomer_cascade", nom, w.octets);
    noter_liste(nom + "_zoom", zoom[1].get(), zoom[2].get());
  };
  for (std::size_t k = 0; k < sims.size(); k += 2)
    noter_zoom("simulation" + std::to_string(k), sims[k].sorties[1].get(), sims[k].sorties[2].get());
  // Here k counts the stored compositions, while the composer_zones seeds are named by simulation
  // index: composition1 in this folder comes from composition3 in the other.
  for (std::size_t k = 0; k < composees.size(); ++k)
    noter_zoom("composition" + std::to_string(k), composees[k][0].get(), composees[k][1].get());

  // Stack: push two states, pop one.
  for (std::size_t k = 0; k < sims.size(); k += 5) {
    const simulation& s = sims[k];
    // A stack with no state yet: five rows and no columns.
    const tableau vide = hote_local::entiers32(5, 0);
    std::vector<tableau> scalaires;
    for (double v : {1.0, 2.0, 0.3, 0.1, 1.0, 2.0}) scalaires.push_back(hote_local::scalaire(v));
    // A state is nine arrays in a fixed order: the field, the draws, six scalars and the list.
    // With the stack in front, a push has ten inputs, the count given by hand for the second push.
    std::vector<const mxArray*> etat{s.sorties[0].get(), s.sorties[1].get()};
    for (const tableau& t : scalaires) etat.push_back(t.get());
    etat.push_back(s.sorties[2].get());
    ecrivain w;
    std::vector<const mxArray*> empiler{vide.get()};
    empiler.insert(empiler.end(), etat.begin(), etat.end());
    noter_appel(w, 1, empiler);
    w.appel(1, 10);
    w.reference(0);
    for (const mxArray* a : etat) w.tableau_brut(a);
    // Pops from the stack returned by the second push, with that stack as sole input and ten
    // outputs requested.
    w.appel(10, 1);
    w.reference(0);
    ecrire("pile_etats", "pile" + std::to_string(k), w.octets);
  }

  // Display conversion: the three modes on real fields.
  for (std::size_t k = 0; k < sims.size(); k += 4) {
    const mxArray* champ = sims[k].sorties[0].get();
    const tableau bas = hote_local::scalaire(0.5), haut = hote_local::scalaire(2.0);
    const std::vector<tableau> image = appeler("convertir_image", 1, {champ});
    const tableau cadre_image = hote_local::ligne({0.2, 0.2, 0.5, 0.5});
    ecrivain w;
    noter_appel(w, 1, {champ});
    noter_appel(w, 1, {champ, bas.get(), haut.get()});
    // The third form needs an image that has already been converted, which is why the first
    // conversion is actually run above. It is stored raw, so this call does not depend on the ones
    // before it.
    noter_appel(w, 2, {champ, image[0].get(), cadre_image.get()});
    ecrire("convertir_image", "champ" + std::to_string(k), w.octets);
  }

  // Masking and sampling by outlines.
  std::vector<tableau> contours;
  // Copied because decoupe is const and keeps its own array, while the vector must own what it
  // holds.
  contours.push_back(hote_local::copie(decoupe.get()));
  contours.push_back(contour({1.0, 9.0, 8.0, 2.0, 1.0}, {1.0, 2.0, 9.0, 8.0, 1.0}));
  contours.push_back(contour({0.0, 5.0, 10.0, 5.0}, {5.0, 0.0, 5.0, 10.0}));
  for (std::size_t k = 0; k < contours.size(); ++k) {
    const mxArray* image = sims[k].sorties[0].get();
    ecrivain w;
    noter_appel(w, 1, {contours[k].get(), image});
    ecrire("masquer_image", "contour" + std::to_string(k), w.octets);
    // Gives 3, 7 and 11 for the three outlines.
    const tableau nombre = hote_local::scalaire(static_cast<double>(3 + 4 * k));
    ecrivain t;
    noter_appel(t, 1, {contours[k].get(), nombre.get()});
    ecrire("tracer_spline", "contour" + std::to_string(k), t.octets);
  }

  // Theory of a simulation's inputs and of its zone list.
  {
    const tableau x_max = hote_local::scalaire(1.0), r_min = hote_local::scalaire(0.05);
    const tableau dx = hote_local::scalaire(1.0 / 32), loi = hote_local::scalaire(1.0);
    const tableau parametres = hote_local::ligne({0.0, 0.1, 1.0}), motif = hote_local::scalaire(8.0);
    const tableau angle = hote_local::scalaire(0.0), profil = hote_local::ligne({1.0, 0.5, 0.0});
    const tableau q = hote_local::ligne({0.5, 1.0, 2.0});
    ecrivain w;
    // The inputs follow the order used by simuler, with x_max serving for the first two sizes, the
    // profile of motif 8 in the shape's place and q in tenth.
    noter_appel(w, 10, {x_max.get(), x_max.get(), r_min.get(), dx.get(), loi.get(), parametres.get(),
                        motif.get(), angle.get(), profil.get(), q.get()});
    ecrire("theorie_cascade", "simulation", w.octets);
    for (std::size_t k = 0; k < sims.size(); k += 3) {
      ecrivain z;
      noter_appel(z, 3, {sims[k].sorties[2].get(), r_min.get(), q.get()});
      ecrire("theorie_cascade", "zones" + std::to_string(k), z.octets);
    }
  }

  // Estimators: a simulated field with every output, a stack of two with options, a
  // field with NaN nodes and a fit range, a refusal.
  {
    const mxArray* champ = sims[0].sorties[0].get();
    const std::size_t m = champ->m, n = champ->n;
    std::vector<double> deux(champ->reel.begin(), champ->reel.end());
    // Appends the second field up to m * n values, so the data fill exactly the two pages declared
    // below. This relies on both simulations using the same size and step, which simuler's
    // defaults ensure.
    deux.insert(deux.end(), sims[1].sorties[0]->reel.begin(),
                sims[1].sorties[0]->reel.begin() + static_cast<std::ptrdiff_t>(m * n));
    const tableau pile = hote_local::pile_doubles(m, n, 2, deux);
    std::vector<double> troue(champ->reel.begin(), champ->reel.end());
    // Holes at the first node and at row 1 of column 1, counting from zero, since m + 1 is one
    // column and one row further.
    troue[0] = troue[m + 1] = NAN;
    const tableau champ_troue = hote_local::doubles(m, n, troue);
    const tableau pas = hote_local::scalaire(0.05), vide = hote_local::doubles(0, 0);
    const tableau ordres = hote_local::ligne({-1.0, 0.5, 2.0}), cotes = hote_local::ligne({1, 2, 4, 3});
    const tableau plage = hote_local::ligne({0.05, 0.2}), eta = hote_local::ligne({0.5, 1.0, 2.0});
    const tableau q_dtm = hote_local::scalaire(2.0), un = hote_local::scalaire(1.0);
    // Only the call with every option is tried before recording.
    appeler("analyser_champ", 11, {pile.get(), pas.get(), ordres.get(), cotes.get(), plage.get(),
                                   eta.get(), q_dtm.get()});
    ecrivain w;
    noter_appel(w, 11, {champ, pas.get()});
    ecrire("analyser_champ", "champ", w.octets);
    ecrivain p;
    noter_appel(p, 11, {pile.get(), pas.get(), ordres.get(), cotes.get(), plage.get(), eta.get(),
                        q_dtm.get()});
    noter_appel(p, 2, {pile.get(), pas.get()});
    ecrire("analyser_champ", "pile", p.octets);
    ecrivain t;
    noter_appel(t, 9, {champ_troue.get(), pas.get(), vide.get(), cotes.get(), plage.get()});
    // Empty arrays hold the places of the options left out, so that the 1.0 lands seventh, where
    // the stack's call gives q_dtm as 2.
    noter_appel(t, 5, {champ_troue.get(), pas.get(), vide.get(), vide.get(), vide.get(), vide.get(),
                       un.get()});
    ecrire("analyser_champ", "nan_et_refus", t.octets);
  }
  // Calibration: a simulated field with a fit range, a stack of two with every option,
  // a refusal.
  {
    const mxArray* champ = sims[0].sorties[0].get();
    const std::size_t m = champ->m, n = champ->n;
    std::vector<double> deux(champ->reel.begin(), champ->reel.end());
    deux.insert(deux.end(), sims[1].sorties[0]->reel.begin(),
                sims[1].sorties[0]->reel.begin() + static_cast<std::ptrdiff_t>(m * n));
    const tableau pile = hote_local::pile_doubles(m, n, 2, deux);
    const tableau pas = hote_local::scalaire(0.05), vide = hote_local::doubles(0, 0);
    // These match sims[0]: motif 1 with angle 0 was drawn with law type 2.
    const tableau loi = hote_local::scalaire(2.0), motif = hote_local::scalaire(1.0), angle = hote_local::scalaire(0.0);
    const tableau loi1 = hote_local::scalaire(1.0), un = hote_local::scalaire(1.0);
    const tableau ordres = hote_local::ligne({-1.0, 0.5, 2.0, 3.0}), fixes = hote_local::ligne({NAN, NAN, 1.0});
    const tableau r_min = hote_local::scalaire(0.1), plage = hote_local::ligne({0.05, 1.0});
    appeler("ajuster_cascade", 8, {champ, pas.get(), loi.get(), motif.get(), angle.get(), vide.get(), vide.get(),
                                   vide.get(), vide.get(), plage.get()});
    ecrivain w;
    noter_appel(w, 8, {champ, pas.get(), loi.get(), motif.get(), angle.get(), vide.get(), vide.get(), vide.get(),
                       vide.get(), plage.get()});
    ecrire("ajuster_cascade", "champ", w.octets);
    ecrivain p;
    noter_appel(p, 8, {pile.get(), pas.get(), loi1.get(), motif.get(), angle.get(), vide.get(), ordres.get(),
                       fixes.get(), r_min.get(), plage.get(), un.get()});
    // Stops after the sixth input, so neither the orders nor the fit range is given, unlike in the
    // call before it.
    noter_appel(p, 2, {pile.get(), pas.get(), loi.get(), motif.get(), angle.get(), vide.get()});
    ecrire("ajuster_cascade", "pile_et_refus", p.octets);
  }
  return 0;
}
