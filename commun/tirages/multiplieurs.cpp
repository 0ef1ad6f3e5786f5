#include "tirages/multiplieurs.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "alea/alea.h"
#include "parallele/parallele.h"
#include "tirages/constantes.h"

namespace cascade {
namespace {

// Centre, size, angle and identifiers of one draw; W is left for the law's pass.
inline void ecrire_tirage(const position_tiree& p, double u_angle, motif_impulsion motif,
                          int32_t angle, type_de_noyau code_noyau, int32_t indice_forme,
                          int32_t indice_zone, tirage& t) {
  t.x = p.x;
  t.y = p.y;
  t.r = p.r;
  t.theta = u_angle * deux_pi_decimal;
  t.motif = static_cast<uint8_t>(motif);
  t.angle = static_cast<uint8_t>(angle);
  t.code_noyau = static_cast<int16_t>(code_noyau);
  t.indice_zone = static_cast<int16_t>(indice_zone);
  t.indice_forme = static_cast<int16_t>(indice_forme);
}

// The plain form: one draw after another, straight from the generators.
void tirer_multiplieurs_simple(const position_tiree* positions, int32_t n, tirage* tirages, loi l,
                               motif_impulsion motif, int32_t angle, type_de_noyau code_noyau,
                               int32_t indice_forme, int32_t indice_zone) {
  for (int32_t k = 0; k < n; ++k)
    ecrire_tirage(positions[k], randu(), motif, angle, code_noyau, indice_forme, indice_zone,
                  tirages[k]);
  switch (l.type_loi) {
    case type_de_loi::log_normale: {
      const double s = std::sqrt(l.b);
      for (int32_t k = 0; k < n; ++k) {
        const double G = randn();
        tirages[k].W = std::exp(l.a + s * G);
      }
      break;
    }
    case type_de_loi::puissance_uniforme: {
      const double q = std::pow(l.a + 1.0, 1.0 / l.a);
      for (int32_t k = 0; k < n; ++k) tirages[k].W = std::pow(q * randu(), l.a);
      break;
    }
    case type_de_loi::constante:
      for (int32_t k = 0; k < n; ++k) tirages[k].W = l.a;
      break;
    default:
      break;
  }
}

// Words per block of the threaded path: one word per draw for the angles and law 2, two
// per attempted pair for law 1.
constexpr std::size_t mots_par_bloc = static_cast<std::size_t>(mots_etat_mt) * 8;

// The next n words of the module's generator, cut into blocks whose starts are noted in
// order; the generator stands after them. faire(debut, mots, nombre) then runs on
// threads for each block, with the block's words, debut its first word's rank.
template <class Faire>
void par_blocs_de_mots(std::size_t n, Faire&& faire) {
  std::vector<etat_mt> departs;
  departs.reserve((n + mots_par_bloc - 1) / mots_par_bloc);
  reperer_blocs(etat_uniforme(), n, mots_par_bloc, departs);
  pour_chaque_tache(static_cast<int32_t>(departs.size()), [&](int32_t b) {
    const std::size_t debut = static_cast<std::size_t>(b) * mots_par_bloc;
    const std::size_t nombre = std::min(mots_par_bloc, n - debut);
    etat_mt etat = departs[b];
    uint32_t mots[mots_par_bloc];
    tirer_mots(etat, mots, nombre);
    faire(debut, static_cast<const uint32_t*>(mots), nombre);
  });
}

// The pair (a, b) of words 2j and 2j + 1 and its s = a² + b², as randn forms them.
struct paire_polaire {
  double a, b, s;
};
inline paire_polaire paire(const uint32_t* mots, std::size_t j) {
  paire_polaire p;
  p.a = coordonnee_polaire(uniforme_de_mot(mots[2 * j]));
  p.b = coordonnee_polaire(uniforme_de_mot(mots[2 * j + 1]));
  p.s = p.a * p.a + p.b * p.b;
  return p;
}

// Law 1 on threads. Whether a pair is accepted depends on its two words alone, and the
// pairs lie two words apart from the first, accepted or not: blocks of pairs are counted
// on threads, as many rounds as it takes to reach the accepted pairs needed, and each
// block then turns its accepted pairs into the values of the draws that the prefix sums
// assign it. The generator stops after the last pair used, and the cache is left as the
// successive randn calls leave it.
void lognormale_par_blocs(int32_t n, tirage* tirages, double mu, double s) {
  cache_gaussien& cache = etat_gaussien();
  std::size_t premier = 0;  // first draw whose value comes from a pair
  if (cache.valeur_disponible) {
    cache.valeur_disponible = 0;
    tirages[0].W = std::exp(mu + s * cache.autre_valeur);
    premier = 1;
  }
  const std::size_t valeurs = static_cast<std::size_t>(n) - premier;
  if (valeurs == 0) return;
  const std::size_t paires_voulues = (valeurs + 1) / 2;
  constexpr std::size_t paires_par_bloc = mots_par_bloc / 2;

  etat_mt& etat = etat_uniforme();
  std::vector<etat_mt> departs;
  std::vector<std::size_t> acceptees(1, 0);  // accepted pairs before each block
  while (acceptees.back() < paires_voulues) {
    // A first round of as many pairs as are missing, which the acceptance rate pi/4
    // leaves short for all but small counts; then the missing ones at that rate with a
    // margin, which nearly always ends it.
    const std::size_t manque = paires_voulues - acceptees.back();
    const std::size_t paires = departs.empty() ? manque : manque + manque / 3 + 256;
    const std::size_t deja = departs.size();
    reperer_blocs(etat, 2 * paires_par_bloc * ((paires + paires_par_bloc - 1) / paires_par_bloc),
                  mots_par_bloc, departs);
    acceptees.resize(departs.size() + 1, 0);
    pour_chaque_tache(static_cast<int32_t>(departs.size() - deja), [&](int32_t t) {
      const std::size_t b = deja + static_cast<std::size_t>(t);
      etat_mt copie = departs[b];
      uint32_t mots[mots_par_bloc];
      tirer_mots(copie, mots, mots_par_bloc);
      std::size_t compte = 0;
      for (std::size_t j = 0; j < paires_par_bloc; ++j) compte += paire(mots, j).s < 1.0;
      acceptees[b + 1] = compte;
    });
    for (std::size_t b = deja; b < departs.size(); ++b) acceptees[b + 1] += acceptees[b];
  }
  // The block holding the last pair used.
  std::size_t dernier = 0;
  while (acceptees[dernier + 1] < paires_voulues) ++dernier;

  std::size_t paires_du_dernier = 0;  // pairs of the last block up to the last one used
  double derniere_autre = 0.0;        // a·f of the last pair used
  pour_chaque_tache(static_cast<int32_t>(dernier + 1), [&](int32_t t) {
    const std::size_t b = static_cast<std::size_t>(t);
    etat_mt copie = departs[b];
    uint32_t mots[mots_par_bloc];
    tirer_mots(copie, mots, mots_par_bloc);
    std::size_t q = acceptees[b];
    for (std::size_t j = 0; j < paires_par_bloc && q < paires_voulues; ++j) {
      const paire_polaire p = paire(mots, j);
      if (!(p.s < 1.0)) continue;
      const double f = facteur_polaire(p.s);
      const std::size_t k = premier + 2 * q;
      tirages[k].W = std::exp(mu + s * (p.b * f));
      const double autre = p.a * f;
      if (k + 1 < static_cast<std::size_t>(n)) tirages[k + 1].W = std::exp(mu + s * autre);
      if (++q == paires_voulues) {
        paires_du_dernier = j + 1;
        derniere_autre = autre;
      }
    }
  });
  etat = departs[dernier];
  sauter_mots(etat, 2 * paires_du_dernier);
  cache.autre_valeur = derniere_autre;
  cache.valeur_disponible = valeurs % 2 == 1 ? 1 : 0;
}

// The threaded form: the angles, then the law's values, each in blocks of words.
void tirer_multiplieurs_par_blocs(const position_tiree* positions, int32_t n, tirage* tirages,
                                  loi l, motif_impulsion motif, int32_t angle,
                                  type_de_noyau code_noyau, int32_t indice_forme,
                                  int32_t indice_zone) {
  const std::size_t n_tirages = static_cast<std::size_t>(n);
  par_blocs_de_mots(n_tirages, [&](std::size_t debut, const uint32_t* mots, std::size_t nombre) {
    for (std::size_t k = 0; k < nombre; ++k)
      ecrire_tirage(positions[debut + k], uniforme_de_mot(mots[k]), motif, angle, code_noyau,
                    indice_forme, indice_zone, tirages[debut + k]);
  });
  switch (l.type_loi) {
    case type_de_loi::log_normale:
      lognormale_par_blocs(n, tirages, l.a, std::sqrt(l.b));
      break;
    case type_de_loi::puissance_uniforme: {
      const double q = std::pow(l.a + 1.0, 1.0 / l.a);
      const double Temp = l.a;
      par_blocs_de_mots(n_tirages, [&](std::size_t debut, const uint32_t* mots, std::size_t nombre) {
        for (std::size_t k = 0; k < nombre; ++k)
          tirages[debut + k].W = std::pow(q * uniforme_de_mot(mots[k]), Temp);
      });
      break;
    }
    case type_de_loi::constante:
      for (std::size_t k = 0; k < n_tirages; ++k) tirages[k].W = l.a;
      break;
    default:
      break;
  }
}

}  // namespace

void tirer_multiplieurs(const position_tiree* positions, int32_t n, tirage* tirages, loi l,
                        motif_impulsion motif, int32_t angle, type_de_noyau code_noyau,
                        int32_t indice_forme, int32_t indice_zone) {
  if (n <= 0) return;
  if (reglage_courant().chemin == chemin_calcul::simple)
    tirer_multiplieurs_simple(positions, n, tirages, l, motif, angle, code_noyau, indice_forme,
                              indice_zone);
  else
    tirer_multiplieurs_par_blocs(positions, n, tirages, l, motif, angle, code_noyau,
                                 indice_forme, indice_zone);
}

}  // namespace cascade
