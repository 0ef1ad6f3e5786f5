#include "geant/geant.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>
#include <vector>

#include "alea/blocs_mots.h"
#include "lois/lois.h"
#include "parallele/memoire_travail.h"
#include "parallele/parallele.h"
#include "tirages/blocs_flux.h"
#include "tirages/loi.h"
#include "tirages/multiplieurs.h"
#include "tirages/plan_flux.h"
#include "tirages/positions.h"

namespace cascade {
namespace {

using namespace blocs_flux;

// Candidates walked at a time.
std::size_t candidats_par_tour(const portee_appel& portee) {
  return static_cast<std::size_t>(blocs_par_tour(portee)) * candidats_par_bloc;
}

// The sum of compter(mots, nombre) over the blocks of MotsParBloc words covering the
// next n_mots words from depart, a round of blocks at a time on threads.
template <std::size_t MotsParBloc, class Compter>
uint64_t compter_par_blocs(portee_appel& portee, const etat_mt& depart, uint64_t n_mots,
                           Compter&& compter) {
  etat_mt e = depart;
  blocs_de_mots<MotsParBloc> tour;
  std::vector<std::size_t> comptes;
  uint64_t total = 0;
  const uint64_t par_tour = static_cast<uint64_t>(blocs_par_tour(portee)) * MotsParBloc;
  for (uint64_t premier = 0; premier < n_mots; premier += par_tour) {
    tour.vider();
    reperer_blocs_de_mots(e, static_cast<std::size_t>(std::min(par_tour, n_mots - premier)), tour,
                          portee.jeu());
    comptes.assign(tour.departs.size(), 0);
    pour_chaque_bloc_de_mots(portee, tour, 0, [&](int32_t b, const uint32_t* mots, std::size_t nombre) {
      comptes[static_cast<std::size_t>(b)] = compter(mots, nombre);
    });
    total += std::accumulate(comptes.begin(), comptes.end(), uint64_t{0});
  }
  return total;
}

nuage_candidats nuage_de(const parametres_simulation& p) {
  return preparer_nuage(0.0, p.x_max, 0.0, p.y_max, p.c, p.r_min, 1.0, p.dx, p.nx, p.ny);
}

// The kept candidates of a block, in order, with their node ranges: each round of
// blocks is marked on threads, then each block writes its kept candidates at its place,
// drawing its words again, so that the list's pages are first touched on every thread.
void positions_gardees(portee_appel& portee, const parametres_simulation& p, const etat_mt& depart,
                       uint64_t n_candidats, liste_positions& gardees) {
  const nuage_candidats g = nuage_de(p);
  etat_mt e = depart;
  gardees.clear();  // its room is kept from the last block
  blocs_candidats tour;
  std::vector<uint8_t> masques;
  std::vector<std::size_t> places;
  const std::size_t par_tour = candidats_par_tour(portee);
  const jeu_instructions formes = portee.jeu();
  for (uint64_t premier = 0; premier < n_candidats; premier += par_tour) {
    const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(par_tour, n_candidats - premier));
    tour.vider();
    reperer_blocs_de_mots(e, plan_flux::mots_candidats(n), tour, formes);
    masques.assign(tour.departs.size() * octets_masque, 0);
    places.assign(tour.departs.size() + 1, 0);
    pour_chaque_bloc_de_mots(portee, tour, 0, [&](int32_t b, const uint32_t* mots, std::size_t nombre) {
      places[static_cast<std::size_t>(b) + 1] =
          marquer_candidats(g, mots, nombre / plan_flux::mots_par_candidat, masques.data() + static_cast<std::size_t>(b) * octets_masque, formes);
    });
    places[0] = gardees.size();
    for (std::size_t b = 0; b < tour.departs.size(); ++b) places[b + 1] += places[b];
    if (places.back() > gardees.capacity())
      gardees.reserve(std::max(places.back(), 2 * gardees.capacity()));
    gardees.resize(places.back());
    pour_chaque_bloc_de_mots(portee, tour, 0, [&](int32_t b, const uint32_t* mots, std::size_t nombre) {
      const uint8_t* masque = masques.data() + static_cast<std::size_t>(b) * octets_masque;
      std::size_t place = places[static_cast<std::size_t>(b)];
      for (std::size_t octet = 0; octet < (nombre / plan_flux::mots_par_candidat + 7) / 8; ++octet)
        for (unsigned bits = masque[octet]; bits != 0; bits &= bits - 1)
          position_candidat(g, mots, 8 * octet + static_cast<std::size_t>(__builtin_ctz(bits)),
                            gardees[place++]);
    });
  }
}

// The next m words of e, by blocks on threads: faire(k, mot) for word k.
template <class Faire>
void pour_chaque_mot(portee_appel& portee, const etat_mt& depart, std::size_t m, Faire&& faire) {
  using blocs_mots = blocs_de_mots<plan_flux::mots_par_bloc_parcours>;
  blocs_mots blocs;
  etat_mt e = depart;
  reperer_blocs_de_mots(e, m, blocs, portee.jeu());
  pour_chaque_bloc_de_mots(portee, blocs, 0, [&](int32_t b, const uint32_t* mots, std::size_t nombre) {
    const std::size_t premier = static_cast<std::size_t>(b) * plan_flux::mots_par_bloc_parcours;
    for (std::size_t j = 0; j < nombre; ++j) faire(premier + j, mots[j]);
  });
}

// The words of the next m draws of e, mots_par_impulsion each, by blocks on threads:
// faire(k, mots) for draw k.
template <class Faire>
void pour_chaque_impulsion(portee_appel& portee, const etat_mt& depart, std::size_t m,
                           std::size_t mots_par_impulsion, Faire&& faire) {
  constexpr std::size_t mots_par_bloc = plan_flux::mots_par_bloc_parcours;
  static_assert(mots_par_bloc % 12 == 0, "a block holds whole draws of 1 to 4 words");
  blocs_de_mots<mots_par_bloc> blocs;
  etat_mt e = depart;
  reperer_blocs_de_mots(e, m * mots_par_impulsion, blocs, portee.jeu());
  pour_chaque_bloc_de_mots(portee, blocs, 0, [&](int32_t b, const uint32_t* mots, std::size_t nombre) {
    const std::size_t premier = static_cast<std::size_t>(b) * (mots_par_bloc / mots_par_impulsion);
    for (std::size_t j = 0; j < nombre / mots_par_impulsion; ++j)
      faire(premier + j, mots + j * mots_par_impulsion);
  });
}

// The multipliers of a law of polar pairs for draws rang .. rang + W.size() - 1: draw k
// takes b·f (k even) or a·f (k odd) of the accepted pair k/2, the pairs attempted from
// d.loi, d.paires_avant accepted before it.
void multiplicateurs_paires(jeu_instructions formes, const departs_bloc& d, const description_loi& dl, const loi_preparee& lp,
                            std::vector<tirage, allocateur_sans_zero<tirage>>& tirages) {
  if (tirages.empty()) return;
  etat_mt e = d.loi;
  uint32_t mots[mots_par_bloc_paires];
  uint64_t q = d.paires_avant;  // accepted pairs before the next one attempted
  std::size_t v = 0;            // next draw to give its value
  while (v < tirages.size()) {
    tirer_mots(e, mots, mots_par_bloc_paires, formes);
    for (std::size_t j = 0; j < paires_par_bloc && v < tirages.size(); ++j) {
      const paire_polaire pp = paire(mots, j);
      if (!(pp.s < 1.0)) continue;
      const uint64_t k = 2 * q;
      ++q;
      const uint64_t rang = d.rang + v;
      if (rang > k + 1) continue;
      const double f = facteur_polaire(pp.s);
      if (rang == k) {
        tirages[v].W = dl.multiplicateur(lp, nullptr, pp.b * f);
        if (++v == tirages.size()) break;
      }
      if (d.rang + v == k + 1) {
        tirages[v].W = dl.multiplicateur(lp, nullptr, pp.a * f);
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

uint64_t compter_gardes(portee_appel& portee, const parametres_simulation& p,
                        const etat_mt& depart, uint64_t n_candidats) {
  const nuage_candidats g = nuage_de(p);
  const jeu_instructions formes = portee.jeu();
  return compter_par_blocs<plan_flux::mots_par_bloc_candidats>(
      portee, depart, plan_flux::mots_candidats(n_candidats), [&](const uint32_t* mots, std::size_t nombre) {
        uint8_t masque[octets_masque] = {};
        return marquer_candidats(g, mots, nombre / plan_flux::mots_par_candidat, masque, formes);
      });
}

uint64_t compter_paires_acceptees(portee_appel& portee, const etat_mt& depart,
                                  uint64_t n_paires) {
  return compter_par_blocs<mots_par_bloc_paires>(
      portee, depart, plan_flux::mots_paires(n_paires), [](const uint32_t* mots, std::size_t nombre) {
        std::size_t compte = 0;
        for (std::size_t j = 0; j < nombre / plan_flux::mots_par_paire; ++j) compte += paire(mots, j).s < 1.0;
        return compte;
      });
}

void router_bloc(portee_appel& portee, const parametres_simulation& p, const pavage_grille& pavage,
                 const departs_bloc& d, memoire_routage& memoire, routage_bloc& r) {
  liste_positions& gardees = memoire.gardees;
  positions_gardees(portee, p, d.candidats, d.n_candidats, gardees);
  const std::size_t m = gardees.size();

  // The draw records: an angle word for each, then the law's words.
  auto& tirages = memoire.tirages;
  tirages.resize(m);
  pour_chaque_mot(portee, d.angles, m, [&](std::size_t k, uint32_t mot) {
    ecrire_tirage(gardees[k], uniforme_de_mot(mot), p.motif, p.angle, p.code_noyau, 0, 0,
                  tirages[k]);
  });
  if (const description_loi* dl = description_de_loi(p.loi.type_loi)) {
    const loi_preparee lp = dl->preparer(p.loi);
    switch (dl->mots) {
      case mots_de_loi::paires_polaires:
        multiplicateurs_paires(portee.jeu(), d, *dl, lp, tirages);
        break;
      case mots_de_loi::par_impulsion:
        pour_chaque_impulsion(portee, d.loi, m, static_cast<std::size_t>(dl->mots_par_impulsion),
                              [&](std::size_t k, const uint32_t* mots) {
                                tirages[k].W = dl->multiplicateur(lp, mots, 0.0);
                              });
        break;
      case mots_de_loi::aucun:
        pour_chaque_bloc(portee, m, 4096, [&](std::size_t debut, std::size_t fin) {
          for (std::size_t k = debut; k < fin; ++k) tirages[k].W = dl->multiplicateur(lp, nullptr, 0.0);
        });
        break;
    }
  }

  // Each pulse once per tile its node ranges reach, grouped by tile in rank order: the
  // pulses cut into slices, each slice's count of each tile on threads, then each
  // (tile, slice) its first record, and each slice writes its records on its thread.
  const int64_t tx = pavage.tuiles_x();
  const std::size_t n_tuiles = static_cast<std::size_t>(pavage.n_tuiles());
  const auto pour_chaque_tuile = [&](const position_tiree& g, auto&& faire) {
    for (int64_t b = g.j_min / pavage.cote_y; b <= g.j_max / pavage.cote_y; ++b)
      for (int64_t a = g.i_min / pavage.cote_x; a <= g.i_max / pavage.cote_x; ++a)
        faire(static_cast<std::size_t>(b * tx + a));
  };
  // Slices: about four a thread, their counts within 2^24 entries in all.
  const std::size_t voulues = std::min<std::size_t>(
      static_cast<std::size_t>(4 * portee.fils().n_fils),
      std::max<std::size_t>(1, (std::size_t(1) << 24) / std::max<std::size_t>(1, n_tuiles)));
  const std::size_t taille = std::max<std::size_t>(1, (m + voulues - 1) / voulues);
  const int32_t n_tranches = static_cast<int32_t>(m == 0 ? 0 : (m + taille - 1) / taille);
  std::vector<int64_t>& places = memoire.places;
  places.assign(static_cast<std::size_t>(n_tranches) * n_tuiles, 0);
  const auto tranche = [&](int32_t c, auto&& faire) {
    const std::size_t debut = static_cast<std::size_t>(c) * taille;
    const std::size_t fin = std::min(m, debut + taille);
    int64_t* ici = places.data() + static_cast<std::size_t>(c) * n_tuiles;
    for (std::size_t k = debut; k < fin; ++k) faire(k, ici);
  };
  pour_chaque_tache(portee, n_tranches, [&](int32_t c) {
    tranche(c, [&](std::size_t k, int64_t* ici) {
      pour_chaque_tuile(gardees[k], [&](std::size_t t) { ++ici[t]; });
    });
  });
  r = routage_bloc{};
  int64_t place = 0;
  for (std::size_t t = 0; t < n_tuiles; ++t) {
    const int64_t debut = place;
    for (int32_t c = 0; c < n_tranches; ++c) {
      int64_t& compte = places[static_cast<std::size_t>(c) * n_tuiles + t];
      const int64_t n = compte;
      compte = place;  // from here on, the slice's next record of tile t
      place += n;
    }
    if (place == debut) continue;
    r.tuiles.push_back(static_cast<int64_t>(t));
    r.debuts.push_back(debut);
    r.nombres.push_back(place - debut);
  }
  memoire.routees.resize(static_cast<std::size_t>(place));
  impulsion_routee* sortie = memoire.routees.data();
  pour_chaque_tache(portee, n_tranches, [&](int32_t c) {
    tranche(c, [&](std::size_t k, int64_t* ici) {
      const position_tiree& g = gardees[k];
      const impulsion_routee e{static_cast<int64_t>(d.rang + k), tirages[k], g.i_min, g.i_max,
                               g.j_min, g.j_max};
      pour_chaque_tuile(g, [&](std::size_t t) { sortie[ici[t]++] = e; });
    });
  });
}

void champ_tuile(portee_appel& portee, const parametres_simulation& p, formes_simulation& formes,
                 const fenetre_grille& f, const impulsion_routee* routees, std::size_t n,
                 double* Qr) {
  tirages_fenetre t;
  t.positions.resize(n);
  t.tirages.resize(n);
  for (std::size_t k = 0; k < n; ++k) {
    const impulsion_routee& r = routees[k];
    t.positions[k] = position_tiree{r.t.x, r.t.y, r.t.r, r.i_min, r.i_max, r.j_min, r.j_max};
    borner_a_la_fenetre(t.positions[k], f);
    t.tirages[k] = r.t;
  }
  t.n_shapers = est_shaper(p.motif) ? static_cast<int32_t>(n) : 0;
  champ_fenetre(portee, p, formes, f, t, Qr);
}

}  // namespace cascade
