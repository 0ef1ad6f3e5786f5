// Checks of the downscaling inputs, in their fixed order. Each check returns the message
// of its refusal, nullptr when the input is sound.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "analyse/ajustement.h"
#include "desagregation_plugin.h"
#include "hote/entrees.h"
#include "hote/frontiere.h"
#include "hote/memoire.h"
#include "tirages/loi.h"

namespace cascade::desagreger_champ {
namespace {

// The inputs: C, D, facteur, then the simulation's law and motif (five), graine, then
// the optional conservation, poids and r_max.
enum entree : int {
  entree_C, entree_D, entree_facteur, entree_type_loi, entree_parametres_loi, entree_motif,
  entree_angle, entree_forme, entree_graine, entree_conservation, entree_poids, entree_r_max
};
constexpr int entrees_requises = 9, entrees_maximum = 12;

bool est_entier(double v) { return std::isfinite(v) && v == std::trunc(v); }
bool est_vide(const vue_entree& a) { return a.n_elements() == 0; }

const char* lire_C(const vue_entree& a, grille_desagregation& g) {
  if (!est_reel_double(a) || a.n_dimensions > 3 || a.n_elements() == 0)
    return "C doit etre une matrice reelle de doubles ny x nx ou une pile ny x nx x T !";
  const double* v = a.reels();
  for (std::size_t k = 0; k < a.n_elements(); ++k) {
    if (std::isnan(v[k])) continue;
    if (std::isinf(v[k])) return "Les valeurs de C doivent etre finies (NaN marque une cellule manquante) !";
    if (v[k] < 0.0) return "Les valeurs de C doivent etre positives ou nulles !";
  }
  g.ny = a.dimensions[0];
  g.nx = a.dimensions[1];
  g.n_temps = a.n_dimensions == 3 ? a.dimensions[2] : 1;
  return nullptr;
}

const char* lire_facteur(const vue_entree& a, int32_t& facteur) {
  if (!(scalaire_double(a) && est_entier(premiere_valeur(a)) && premiere_valeur(a) >= 2.0 &&
        premiere_valeur(a) <= 65536.0))
    return "facteur doit etre un entier de 2 a 65536 !";
  facteur = static_cast<int32_t>(premiere_valeur(a));
  return nullptr;
}

const char* lire_graine(const vue_entree& a, uint32_t& graine) {
  if (!(scalaire_double(a) && est_entier(premiere_valeur(a)) && premiere_valeur(a) >= 0.0 &&
        premiere_valeur(a) <= 4294967295.0))
    return "graine doit etre un entier de 0 a 4294967295 !";
  graine = static_cast<uint32_t>(premiere_valeur(a));
  return nullptr;
}

// The character at k of a character row: hosts store characters on one byte (Octave) or
// two (the MATLAB interface, little-endian); the mode names are ASCII words of five
// letters or more, so a second byte of 0 tells the two apart.
char caractere(const vue_entree& a, std::size_t k, bool deux_octets) {
  const unsigned char* o = static_cast<const unsigned char*>(a.donnees);
  return static_cast<char>(deux_octets ? o[2 * k] : o[k]);
}

constexpr const char* message_conservation =
    "conservation doit valoir 'cellule', 'lisse' ou 'globale' (ou 1, 2 ou 3) !";

// The mode: its name as a character row, or its code 1, 2 or 3; [] gives 'cellule'.
const char* lire_conservation(const vue_entree& a, mode_conservation& mode) {
  if (est_vide(a)) return nullptr;
  if (a.classe == hote::classe_element::caractere && !a.complexe && a.lignes == 1 &&
      a.colonnes >= 5 && a.colonnes <= 7 && a.donnees != nullptr) {
    const bool deux_octets = static_cast<const unsigned char*>(a.donnees)[1] == 0;
    char nom[8] = {};
    for (std::size_t k = 0; k < a.colonnes; ++k) nom[k] = caractere(a, k, deux_octets);
    const char* noms[3] = {"cellule", "lisse", "globale"};
    for (int m = 0; m < 3; ++m)
      if (std::strcmp(nom, noms[m]) == 0) {
        mode = static_cast<mode_conservation>(m);
        return nullptr;
      }
    return message_conservation;
  }
  int32_t code = 0;
  if (lire_entier(a, 1, 3, message_conservation, message_conservation, code)) return message_conservation;
  mode = static_cast<mode_conservation>(code - 1);
  return nullptr;
}

const char* lire_poids(const vue_entree& a, const grille_desagregation& g, const double*& poids) {
  if (est_vide(a)) return nullptr;
  if (!(est_reel_double(a) && a.n_dimensions == 2 && a.lignes == g.lignes_fines() &&
        a.colonnes == g.colonnes_fines()))
    return "poids doit etre une matrice (ny*facteur) x (nx*facteur) de doubles, ou [] !";
  const double* v = a.reels();
  for (std::size_t k = 0; k < a.n_elements(); ++k)
    if (!(std::isfinite(v[k]) && v[k] >= 0.0))
      return "Les valeurs de poids doivent etre finies, positives ou nulles !";
  poids = v;
  return nullptr;
}

const char* lire_r_max(const vue_entree& a, grille_desagregation& g) {
  g.r_max = cellules_r_max_par_defaut * g.D;
  if (est_vide(a)) return nullptr;
  if (!(scalaire_double(a) && std::isfinite(premiere_valeur(a)) &&
        premiere_valeur(a) > g.D / static_cast<double>(g.facteur)))
    return "r_max doit etre un scalaire fini strictement superieur a D/facteur !";
  g.r_max = premiere_valeur(a);
  return nullptr;
}

// A view of one double the validation owns.
vue_entree vue_scalaire(const double& v) {
  vue_entree a;
  a.classe = hote::classe_element::reel_double;
  a.lignes = a.colonnes = 1;
  a.dimensions[0] = a.dimensions[1] = 1;
  a.donnees = &v;
  return a;
}

vue_entree vue_vecteur(const double* v, std::size_t n) {
  vue_entree a = vue_scalaire(v[0]);
  a.colonnes = a.dimensions[1] = n;
  return a;
}

// The law and the motif, checked by the simulation's own checks; its grid inputs are
// stand-ins set again from the fine grid. With parametres_loi = [] the law is checked
// with stand-in parameters (the middle of the fit's bounds, densite 1) and fitted later.
const char* lire_loi_et_motif(const vue_entree* prhs, demande_plugin& d) {
  parametres_simulation& p = d.desagregation.simulation;
  static const double x_max = 1.0, y_max = 1.0, r_min = 0.5, dx = 1.0;
  double provisoires[3] = {0.0, 0.0, 1.0};
  vue_entree vues[9] = {vue_scalaire(x_max), vue_scalaire(y_max), vue_scalaire(r_min),
                        vue_scalaire(dx),    prhs[entree_type_loi], prhs[entree_parametres_loi],
                        prhs[entree_motif],  prhs[entree_angle],    prhs[entree_forme]};
  d.ajuster = est_reel_double(prhs[entree_parametres_loi]) && est_vide(prhs[entree_parametres_loi]);
  if (d.ajuster) {
    type_de_loi type{};
    if (const char* m = lire_mode(prhs[entree_type_loi], premiere_loi, derniere_loi,
                                  "type_loi doit etre un scalaire !", message_loi_inconnue, type))
      return m;
    const bornes_parametres b = bornes_loi(type);
    provisoires[0] = 0.5 * (b.bas[0] + b.haut[0]);
    provisoires[1] = 0.5 * (b.bas[1] + b.haut[1]);
    vues[5] = vue_vecteur(provisoires, 3);
  }
  const char* m = valider_entrees_simulation(9, vues, p, "Il faut neuf arguments en entree !",
                                             portee_simulation::fenetre);
  if (d.ajuster) p.avertir_convergence = false;  // judged on the fitted law
  return m;
}

}  // namespace

const char* valider_entrees(int nlhs, int nrhs, const hote::vue_entree* prhs, demande_plugin& d) {
  if (nrhs < entrees_requises || nrhs > entrees_maximum)
    return "Il faut de neuf a douze arguments en entree !";
  if (nlhs > 2) return "Il faut un ou deux arguments en sortie !";
  demande_desagregation& r = d.desagregation;
  grille_desagregation& g = r.grille;
  if (const char* m = lire_C(prhs[entree_C], g)) return m;
  r.C = prhs[entree_C].reels();
  if (!(scalaire_double(prhs[entree_D]) && std::isfinite(premiere_valeur(prhs[entree_D])) &&
        premiere_valeur(prhs[entree_D]) > 0.0))
    return "D doit etre un scalaire fini strictement positif !";
  g.D = premiere_valeur(prhs[entree_D]);
  if (const char* m = lire_facteur(prhs[entree_facteur], g.facteur)) return m;
  if (!(static_cast<double>(g.nx) * g.facteur < 2147483647.0 &&
        static_cast<double>(g.ny) * g.facteur < 2147483647.0))
    return "La grille fine est trop grande : nx*facteur et ny*facteur doivent rester sous 2147483647 !";
  if (const char* m = lire_loi_et_motif(prhs, d)) return m;
  if (const char* m = lire_graine(prhs[entree_graine], r.graine)) return m;
  if (nrhs > entree_conservation)
    if (const char* m = lire_conservation(prhs[entree_conservation], r.mode)) return m;
  if (nrhs > entree_poids)
    if (const char* m = lire_poids(prhs[entree_poids], g, r.poids)) return m;
  if (const char* m = lire_r_max(nrhs > entree_r_max ? prhs[entree_r_max] : vue_entree{}, g))
    return m;
  if (const char* m = preparer_simulation_fine(g, r.simulation)) return m;
  // The output, the draws of one time (about a tenth of the candidates kept, 48 + 40
  // bytes each) and the conservation's two working fields.
  besoin_memoire besoin;
  besoin.ajouter(g.cellules_fines(), g.n_temps, sizeof(double));
  besoin.ajouter(g.cellules_fines(), 4, sizeof(double));
  besoin.ajouter(static_cast<std::uint64_t>(r.simulation.N) / 10, 88);
  if (!memoire_suffisante(besoin)) return message_memoire;
  return nullptr;
}

}  // namespace cascade::desagreger_champ
