// Checks of the theory inputs, in their fixed order: the counts, then each input. The
// inputs of a simulation are checked as the simulation checks them, with the same
// messages; the shape data is required ([] for motifs 1 to 4).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "hote/entrees.h"
#include "analyse/entrees_analyse.h"
#include "theorie_plugin.h"
#include "tirages/motifs.h"
#include "zones/zones.h"

namespace cascade::theorie_cascade {
namespace {

const char* lire_r_min(const hote::vue_entree& a, double& r_min) {
  if (const char* m = lire_positif(a, "r_min doit etre un scalaire strictement positif !", r_min))
    return m;
  // The negated comparison refuses a NaN as well as any value from 1 upward, which r_min >= 1.0
  // would not do.
  if (!(r_min < 1.0)) return "r_min doit etre strictement inferieur a 1 !";
  return nullptr;
}

// Fills l in two stages: the type first, then the three parameters copied as given and judged
// together. The value checks take the whole law, so all its fields must be set before the first of
// them runs.
const char* lire_loi(const hote::vue_entree& type, const hote::vue_entree& parametres, loi& l) {
  if (const char* m =
          lire_mode(type, premiere_loi, derniere_loi, "type_loi doit etre un scalaire !",
                    message_loi_inconnue, l.type_loi))
    return m;
  // The length is checked before v[0] to v[2] are read; a shorter vector would be read past its
  // end.
  if (!(est_reel_double(parametres) && est_vecteur_de(parametres, 3)))
    return "Mauvais nombre de parametres de loi !";
  const double* v = parametres.reels();
  l.a = v[0];
  l.b = v[1];
  l.densite = v[2];
  if (const char* m = refus_parametres_loi(l)) return m;
  if (const char* m = refus_parametres_non_finis(l)) return m;
  // The simulation refuses an infinite density with its candidate count.
  if (!std::isfinite(l.densite)) return "La densite doit etre finie !";
  return nullptr;
}

// The orders q, the ensemble's size and H, all optional.
const char* lire_options(int nrhs, int premiere, const hote::vue_entree* prhs, demande_theorie& d) {
  // premiere is the index of q among the inputs, so nrhs > premiere means q was given. With
  // premiere = 9 and nrhs = 11, q is input 9, the ensemble size is input 10 and H keeps its
  // default. An option left out leaves its field of d untouched.
  if (nrhs > premiere) {
    const hote::vue_entree& q = prhs[premiere];
    const std::size_t n = q.n_elements();
    // A smaller dimension of 1 accepts a row or a column and refuses a 2 × 2 matrix. The type test
    // stands first so that the values are scanned only once they are known to be real doubles.
    if (!(est_reel_double(q) && n > 0 && std::min(q.lignes, q.colonnes) == 1 &&
          valeurs_finies(q.reels(), n)))
      return "q doit etre un vecteur non vide d'ordres finis !";
    d.q.assign(q.reels(), q.reels() + n);
  }
  if (nrhs > premiere + 1) {
    const hote::vue_entree& e = prhs[premiere + 1];
    // A NaN fails the >= 1.0 comparison; infinity passes it and needs the isfinite test.
    if (!(scalaire_double(e) && premiere_valeur(e) >= 1.0 && std::isfinite(premiere_valeur(e))))
      return "n_echantillons doit etre un scalaire fini superieur ou egal a 1 !";
    d.n_echantillons = premiere_valeur(e);
  }
  if (nrhs > premiere + 2)
    if (const char* m = lire_H(prhs[premiere + 2], d.H)) return m;
  return nullptr;
}

const char* valider_simulation(int nrhs, const hote::vue_entree* prhs, demande_theorie& d) {
  double x_max = 0.0, y_max = 0.0, dx = 0.0;
  if (const char* m = lire_positif(prhs[0], "x_max doit etre un scalaire strictement positif !", x_max))
    return m;
  if (const char* m = lire_positif(prhs[1], "y_max doit etre un scalaire strictement positif !", y_max))
    return m;
  if (!(std::isfinite(x_max) && std::isfinite(y_max))) return "x_max et y_max doivent etre finis !";
  if (const char* m = lire_r_min(prhs[2], d.r_min)) return m;
  if (const char* m = lire_positif(prhs[3], "dx doit etre un scalaire strictement positif !", dx))
    return m;
  if (!std::isfinite(dx)) return "dx doit etre fini !";
  modele_cascade modele;
  if (const char* m = lire_loi(prhs[4], prhs[5], modele.l)) return m;
  motif_theorie& f = modele.forme;
  if (const char* m = lire_motif_et_angle(prhs[6], prhs[7], f.motif, f.angle)) return m;
  if (const char* m = lire_donnees_forme(prhs[8], f.motif, f)) return m;
  // Inputs 9, 10 and 11 are q, the ensemble size and H. The default size set next depends on x_max
  // and y_max, hence its place here rather than in lire_options: a 4 by 3 domain gives 12, a 0.5
  // by 0.5 one is raised to 1.
  if (const char* m = lire_options(nrhs, 9, prhs, d)) return m;
  // One realisation covers x_max·y_max squares of side 1 unless told otherwise.
  if (nrhs < 11) d.n_echantillons = std::max(1.0, x_max * y_max);
  d.domaine = domaine_theorie{true, x_max, y_max};
  d.modeles.push_back(std::move(modele));
  return nullptr;
}

// One model per zone of a sound list, with the zone's law and shape.
const char* valider_liste(int nrhs, const hote::vue_entree* prhs, demande_theorie& d) {
  const hote::vue_entree& z = prhs[0];
  if (!(est_reel_double(z) && z.lignes == 1))
    return "La liste des zones doit etre un vecteur ligne reel de doubles !";
  // The list must pass this check before lire_liste_zones builds tables from it.
  if (const char* m = verifier_liste_zones(z.reels(), z.colonnes)) return m;
  if (const char* m = lire_r_min(prhs[1], d.r_min)) return m;
  if (const char* m = lire_options(nrhs, 2, prhs, d)) return m;
  d.forme = forme_appel::liste_zones;
  // The tables are built over this mutable copy, leaving the caller's input alone. It must stay
  // alive as long as they are read.
  std::vector<double> liste(z.reels(), z.reels() + z.colonnes);
  tables_zones tables;
  lire_liste_zones(liste.data(), tables);
  for (const zone& zn : tables.zones) {
    modele_cascade m;
    m.l = zn.loi;
    m.forme.motif = zn.motif;
    m.forme.angle = zn.angle;
    // indice_forme has a meaning only together with the class of the motif: it indexes formes,
    // ellipses or shapers accordingly. A new class needs its own case here.
    switch (classe_de(zn.motif)) {
      case classe_forme::contour: {
        const forme& fo = tables.formes[zn.indice_forme];
        // The points are copied into the model because the tables and the list copy end with this
        // function, while d.modeles is read later by ecrire_theorie.
        m.forme.x.assign(fo.x, fo.x + fo.n_points);
        m.forme.y.assign(fo.y, fo.y + fo.n_points);
        break;
      }
      case classe_forme::ellipse:
        m.forme.ellipse_motif = tables.ellipses[zn.indice_forme];
        break;
      case classe_forme::profil: {
        const shaper& s = tables.shapers[zn.indice_forme];
        m.forme.profil.assign(s.valeurs, s.valeurs + s.n_valeurs);
        break;
      }
      case classe_forme::aucune:
        break;
    }
    d.modeles.push_back(std::move(m));
  }
  liberer_memoire_zones(tables, false);
  return nullptr;
}

}  // namespace

const char* valider_entrees(int nlhs, int nrhs, const hote::vue_entree* prhs, demande_theorie& d) {
  // The argument count alone picks the form: 2 to 5 is a zone list, 9 to 12 a simulation, and 6 to
  // 8 is refused. Both validators index their required inputs without testing nrhs again, so they
  // rely on this check.
  const bool liste = nrhs >= 2 && nrhs <= 5;
  if (!(liste || (nrhs >= 9 && nrhs <= 12)))
    return "Il faut deux a cinq arguments (liste de zones) ou neuf a douze arguments en entree !";
  if (nlhs > sorties_theorie) return "Il faut au plus treize arguments en sortie !";
  return liste ? valider_liste(nrhs, prhs, d) : valider_simulation(nrhs, prhs, d);
}

}  // namespace cascade::theorie_cascade
