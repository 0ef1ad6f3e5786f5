#include "tirages/multiplieurs.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "alea/alea.h"
#include "alea/blocs_mots.h"
#include "lois/lois.h"
#include "parallele/parallele.h"
#include "tirages/constantes.h"
#include "tirages/plan_flux.h"

namespace cascade {
namespace {

// The plain form: one draw after another, straight from the generators.
void tirer_multiplieurs_simple(generateur& alea, const position_tiree* positions, int32_t n, tirage* tirages, loi l,
                               motif_impulsion motif, int32_t angle, type_de_noyau code_noyau,
                               int32_t indice_forme, int32_t indice_zone) {
  for (int32_t k = 0; k < n; ++k)
    ecrire_tirage(positions[k], randu(alea), motif, angle, code_noyau, indice_forme, indice_zone,
                  tirages[k]);
  const description_loi* d = description_de_loi(l.type_loi);
  if (d == nullptr) return;  // no law: no multiplier is written
  const loi_preparee lp = d->preparer(l);
  switch (d->mots) {
    case mots_de_loi::paires_polaires:
      for (int32_t k = 0; k < n; ++k) {
        const double G = randn(alea);
        tirages[k].W = d->multiplicateur(lp, nullptr, G);
      }
      break;
    case mots_de_loi::par_impulsion: {
      uint32_t mots[mots_par_impulsion_max];
      const std::size_t m = static_cast<std::size_t>(d->mots_par_impulsion);
      for (int32_t k = 0; k < n; ++k) {
        rand_mots(alea, mots, m);
        tirages[k].W = d->multiplicateur(lp, mots, 0.0);
      }
      break;
    }
    case mots_de_loi::aucun:
      for (int32_t k = 0; k < n; ++k) tirages[k].W = d->multiplicateur(lp, nullptr, 0.0);
      break;
  }
}

// Words per block of the threaded path (the stream plan's): one word per draw for the
// angles, two per attempted pair for the polar pairs.
using plan_flux::mots_par_bloc;
using blocs_tirages = blocs_de_mots<mots_par_bloc>;

// The angle words of draws debut .. debut + nombre - 1 (nombre at most a block), from
// the start of the block holding the first of them.
void mots_d_angle(const blocs_tirages& angles, std::size_t debut, std::size_t nombre,
                  uint32_t* mots, jeu_instructions formes) {
  etat_mt etat = angles.departs[debut / mots_par_bloc];
  sauter_mots(etat, debut % mots_par_bloc, formes);
  tirer_mots(etat, mots, nombre, formes);
}

// A law of polar pairs on threads. Whether a pair is accepted depends on its two words alone, and the
// pairs lie two words apart from the first, accepted or not: blocks of pairs are counted
// on threads, as many rounds as it takes to reach the accepted pairs needed, and each
// block then writes the whole records of the draws whose values its accepted pairs give,
// as the prefix sums assign them, their angle words drawn from the angles' blocks. The
// generator stops after the last pair used, and the cache is left as the successive
// randn calls leave it. ecrire(k, u_angle, W) writes record k, W = W_de(g).
template <class W_de, class Ecrire>
void paires_par_blocs(portee_appel& portee, generateur& alea, int32_t n, const blocs_tirages& angles,
                      W_de&& W_de_g, Ecrire&& ecrire) {
  const jeu_instructions formes = portee.jeu();
  cache_gaussien& cache = alea.cache;
  std::size_t premier = 0;  // first draw whose value comes from a pair
  if (cache.valeur_disponible) {
    cache.valeur_disponible = 0;
    uint32_t mot;
    mots_d_angle(angles, 0, 1, &mot, formes);
    ecrire(0, uniforme_de_mot(mot), W_de_g(cache.autre_valeur));
    premier = 1;
  }
  const std::size_t valeurs = static_cast<std::size_t>(n) - premier;
  if (valeurs == 0) return;
  const std::size_t paires_voulues = (valeurs + 1) / 2;
  using plan_flux::paires_par_bloc;

  etat_mt& etat = alea.etat;
  blocs_tirages blocs;
  std::vector<std::size_t> acceptees(1, 0);  // accepted pairs before each block
  while (acceptees.back() < paires_voulues) {
    // A first round of as many pairs as are missing, which the acceptance rate pi/4
    // leaves short for all but small counts; then the missing ones at that rate with a
    // margin, which nearly always ends it. Every round is of whole blocks.
    const std::size_t manque = paires_voulues - acceptees.back();
    const std::size_t paires = blocs.departs.empty() ? manque : manque + manque / 3 + 256;
    const int32_t deja = blocs.n_blocs();
    reperer_blocs_de_mots(
        etat, plan_flux::mots_paires(paires_par_bloc * ((paires + paires_par_bloc - 1) / paires_par_bloc)),
        blocs, formes);
    acceptees.resize(blocs.departs.size() + 1, 0);
    pour_chaque_bloc_de_mots(portee, blocs, deja, [&](int32_t b, const uint32_t* mots, std::size_t) {
      std::size_t compte = 0;
      for (std::size_t j = 0; j < paires_par_bloc; ++j) compte += paire(mots, j).s < 1.0;
      acceptees[static_cast<std::size_t>(b) + 1] = compte;
    });
    for (std::size_t b = static_cast<std::size_t>(deja); b < blocs.departs.size(); ++b)
      acceptees[b + 1] += acceptees[b];
  }
  // The block holding the last pair used.
  std::size_t dernier = 0;
  while (acceptees[dernier + 1] < paires_voulues) ++dernier;

  std::size_t paires_du_dernier = 0;  // pairs of the last block up to the last one used
  double derniere_autre = 0.0;        // a·f of the last pair used
  blocs.departs.resize(dernier + 1);  // the blocks that hold pairs used
  const std::size_t n_tirages = static_cast<std::size_t>(n);
  pour_chaque_bloc_de_mots(portee, blocs, 0, [&](int32_t t, const uint32_t* mots, std::size_t) {
    const std::size_t b = static_cast<std::size_t>(t);
    std::size_t q = acceptees[b];
    const std::size_t q_fin = std::min(acceptees[b + 1], paires_voulues);
    if (q >= q_fin) return;
    // The block's draws: at most two per pair, so at most a block of angle words.
    const std::size_t debut = premier + 2 * q;
    const std::size_t fin = std::min(premier + 2 * q_fin, n_tirages);
    uint32_t mots_angles[mots_par_bloc];
    mots_d_angle(angles, debut, fin - debut, mots_angles, formes);
    for (std::size_t j = 0; j < paires_par_bloc && q < q_fin; ++j) {
      const paire_polaire p = paire(mots, j);
      if (!(p.s < 1.0)) continue;
      const double f = facteur_polaire(p.s);
      const std::size_t k = premier + 2 * q;
      ecrire(k, uniforme_de_mot(mots_angles[k - debut]), W_de_g(p.b * f));
      const double autre = p.a * f;
      if (k + 1 < n_tirages)
        ecrire(k + 1, uniforme_de_mot(mots_angles[k + 1 - debut]), W_de_g(autre));
      if (++q == paires_voulues) {
        paires_du_dernier = j + 1;
        derniere_autre = autre;
      }
    }
  });
  etat = blocs.departs[dernier];
  sauter_mots(etat, plan_flux::mots_paires(paires_du_dernier), formes);
  cache.autre_valeur = derniere_autre;
  cache.valeur_disponible = valeurs % 2 == 1 ? 1 : 0;
}

// Runs faire(debut, mots, nombre) on threads for each block of the angles' words, debut
// the rank of its first draw.
template <class Faire>
void par_blocs_d_angles(portee_appel& portee, const blocs_tirages& angles, Faire&& faire) {
  pour_chaque_bloc_de_mots(portee, angles, 0, [&](int32_t b, const uint32_t* mots, std::size_t nombre) {
    faire(static_cast<std::size_t>(b) * mots_par_bloc, mots, nombre);
  });
}

// The threaded form: the angles' words, then the law's, in blocks; each record is then
// written whole, once, on a thread: its centre, size, angle and identifiers with its W.
void tirer_multiplieurs_par_blocs(portee_appel& portee, generateur& alea, const position_tiree* positions,
                                  int32_t n, tirage* tirages, loi l, motif_impulsion motif, int32_t angle,
                                  type_de_noyau code_noyau, int32_t indice_forme,
                                  int32_t indice_zone) {
  const std::size_t n_tirages = static_cast<std::size_t>(n);
  blocs_tirages angles;
  const jeu_instructions formes = portee.jeu();
  reperer_blocs_de_mots(alea.etat, plan_flux::mots_angles(n_tirages), angles, formes);
  const auto sans_W = [&](std::size_t k, double u_angle) {
    ecrire_tirage(positions[k], u_angle, motif, angle, code_noyau, indice_forme, indice_zone,
                  tirages[k]);
  };
  const auto ecrire = [&](std::size_t k, double u_angle, double W) {
    sans_W(k, u_angle);
    tirages[k].W = W;
  };
  const description_loi* d = description_de_loi(l.type_loi);
  if (d == nullptr) {  // no law: W is left as it was, as on the plain path
    par_blocs_d_angles(portee, angles, [&](std::size_t debut, const uint32_t* mots, std::size_t nombre) {
      for (std::size_t k = 0; k < nombre; ++k) sans_W(debut + k, uniforme_de_mot(mots[k]));
    });
    return;
  }
  const loi_preparee lp = d->preparer(l);
  switch (d->mots) {
    case mots_de_loi::paires_polaires:
      paires_par_blocs(portee, alea, n, angles, [&](double g) { return d->multiplicateur(lp, nullptr, g); },
                       ecrire);
      break;
    case mots_de_loi::par_impulsion: {
      // The law's words follow the angles', m per draw: the draws of an angles' block
      // take the m blocks of law words from m times its start.
      const std::size_t m = static_cast<std::size_t>(d->mots_par_impulsion);
      blocs_tirages valeurs;
      reperer_blocs_de_mots(alea.etat, plan_flux::mots_de_loi(*d, n_tirages), valeurs, formes);
      par_blocs_d_angles(portee, angles, [&](std::size_t debut, const uint32_t* mots, std::size_t nombre) {
        etat_mt etat = valeurs.departs[m * debut / mots_par_bloc];
        uint32_t mots_loi[mots_par_impulsion_max * mots_par_bloc];
        tirer_mots(etat, mots_loi, m * nombre, formes);
        for (std::size_t k = 0; k < nombre; ++k)
          ecrire(debut + k, uniforme_de_mot(mots[k]), d->multiplicateur(lp, mots_loi + m * k, 0.0));
      });
      break;
    }
    case mots_de_loi::aucun:
      par_blocs_d_angles(portee, angles, [&](std::size_t debut, const uint32_t* mots, std::size_t nombre) {
        for (std::size_t k = 0; k < nombre; ++k)
          ecrire(debut + k, uniforme_de_mot(mots[k]), d->multiplicateur(lp, nullptr, 0.0));
      });
      break;
  }
}

}  // namespace

void ecrire_tirage(const position_tiree& p, double u_angle, motif_impulsion motif, int32_t angle,
                   type_de_noyau code_noyau, int32_t indice_forme, int32_t indice_zone, tirage& t) {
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

void tirer_multiplieurs(portee_appel& portee, generateur& alea, const position_tiree* positions,
                        int32_t n, tirage* tirages, loi l, motif_impulsion motif, int32_t angle,
                        type_de_noyau code_noyau, int32_t indice_forme, int32_t indice_zone) {
  if (n <= 0) return;
  if (portee.simple())
    tirer_multiplieurs_simple(alea, positions, n, tirages, l, motif, angle, code_noyau, indice_forme,
                              indice_zone);
  else
    tirer_multiplieurs_par_blocs(portee, alea, positions, n, tirages, l, motif, angle, code_noyau,
                                 indice_forme, indice_zone);
}

}  // namespace cascade
