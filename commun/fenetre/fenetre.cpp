#include "fenetre/fenetre.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "alea/alea.h"
#include "alea/blocs_mots.h"
#include "champ/champ.h"
#include "lois/lois.h"
#include "parallele/parallele.h"
#include "tirages/blocs_flux.h"
#include "tirages/motifs.h"
#include "tirages/sorties.h"
#include "tirages/multiplieurs.h"
#include "tirages/plan_flux.h"
#include "tirages/positions.h"
#include "zones/tables_zones.h"

namespace cascade {
namespace {

using namespace blocs_flux;

int32_t derniere_colonne(const fenetre_grille& f) { return f.i0 + (f.nx - 1); }
int32_t derniere_ligne(const fenetre_grille& f) { return f.j0 + (f.ny - 1); }

// Whether the node ranges of a kept pulse meet the window.
bool atteint_fenetre(const position_tiree& p, const fenetre_grille& f) {
  return p.i_max >= f.i0 && p.i_min <= derniere_colonne(f) && p.j_max >= f.j0 &&
         p.j_min <= derniere_ligne(f);
}

// The centres of the pulses that may reach the window: within half the largest size
// (1) of its nodes, and one step more for the rounding of the node ranges.
struct abords_fenetre {
  double x_min, x_max, y_min, y_max;
};

abords_fenetre abords(const fenetre_grille& f, double dx) {
  const double marge = 0.5 + dx;
  return {
      static_cast<double>(f.i0) * dx - marge, static_cast<double>(derniere_colonne(f)) * dx + marge,
      static_cast<double>(f.j0) * dx - marge, static_cast<double>(derniere_ligne(f)) * dx + marge};
}

// A quick test on candidate k's centre alone, before its node ranges: false only for a
// candidate that cannot reach the window.
inline bool pres_de_la_fenetre(const nuage_candidats& g, const abords_fenetre& z, const uint32_t* mots,
                               std::size_t k) {
  const double x = g.gauche + g.largeur * uniforme_de_mot(mots[plan_flux::mots_par_candidat * k]);
  const double y = g.bas + g.hauteur * uniforme_de_mot(mots[plan_flux::mots_par_candidat * k + 1]);
  return (x >= z.x_min) & (x <= z.x_max) & (y >= z.y_min) & (y <= z.y_max);
}

// A kept candidate of a block that reaches the window, with its rank among the block's
// kept candidates.
struct impulsion_du_bloc {
  std::size_t rang;
  position_tiree p;
};

struct bloc_candidats {
  std::size_t gardes = 0;  // candidates of the block the whole call keeps
  std::vector<impulsion_du_bloc> dans_fenetre;
};

// The N candidates from e's position on, in rounds of blocks: each block counts the
// candidates the whole grid keeps and notes those that reach the window; the prefix
// counts give these their rank in the whole call. e stands after the 3·N words.
void tirer_candidats(portee_appel& portee, const nuage_candidats& g, etat_mt& e,
                     std::size_t n_candidats, const fenetre_grille& f, tirages_fenetre& t) {
  const std::size_t par_tour = static_cast<std::size_t>(blocs_par_tour(portee));
  const jeu_instructions formes = portee.jeu();
  const abords_fenetre z = abords(f, g.dx);
  std::size_t gardes_avant = 0;
  blocs_candidats tour;
  std::vector<bloc_candidats> blocs;
  for (std::size_t premier = 0; premier < n_candidats; premier += par_tour * candidats_par_bloc) {
    const std::size_t candidats_du_tour =
        std::min(par_tour * candidats_par_bloc, n_candidats - premier);
    tour.vider();
    reperer_blocs_de_mots(e, plan_flux::mots_candidats(candidats_du_tour), tour, formes);
    blocs.assign(tour.departs.size(), bloc_candidats{});
    pour_chaque_bloc_de_mots(portee, tour, 0, [&](int32_t b, const uint32_t* mots, std::size_t nombre) {
      const std::size_t n = nombre / plan_flux::mots_par_candidat;
      uint8_t masque[octets_masque] = {};
      bloc_candidats& bloc = blocs[static_cast<std::size_t>(b)];
      bloc.gardes = marquer_candidats(g, mots, n, masque, formes);
      // The marked candidates near the window, eight at a time by their mask byte: the
      // rank of one is the count of marked candidates before it.
      std::size_t rang = 0;
      for (std::size_t octet = 0; octet < (n + 7) / 8; ++octet) {
        const unsigned gardes = masque[octet];
        unsigned pres = 0;
        const std::size_t fin = std::min<std::size_t>(8, n - 8 * octet);
        for (std::size_t b = 0; b < fin; ++b)
          pres |= static_cast<unsigned>(pres_de_la_fenetre(g, z, mots, 8 * octet + b)) << b;
        for (unsigned bits = gardes & pres; bits != 0; bits &= bits - 1) {
          const unsigned b = static_cast<unsigned>(__builtin_ctz(bits));
          position_tiree p;
          position_candidat(g, mots, 8 * octet + b, p);
          if (atteint_fenetre(p, f))
            bloc.dans_fenetre.push_back(
                {rang + static_cast<std::size_t>(__builtin_popcount(gardes & ((1u << b) - 1u))),
                 p});
        }
        rang += static_cast<std::size_t>(__builtin_popcount(gardes));
      }
    });
    std::size_t dans_le_tour = 0;
    for (const bloc_candidats& bloc : blocs) dans_le_tour += bloc.dans_fenetre.size();
    const std::size_t voulus = t.positions.size() + dans_le_tour;
    if (voulus > t.positions.capacity()) {
      t.positions.reserve(std::max(voulus, 2 * t.positions.capacity()));
      t.rangs.reserve(t.positions.capacity());
    }
    for (bloc_candidats& bloc : blocs) {
      for (impulsion_du_bloc& i : bloc.dans_fenetre) {
        borner_a_la_fenetre(i.p, f);
        t.positions.push_back(i.p);
        t.rangs.push_back(static_cast<int32_t>(gardes_avant + i.rang));
      }
      gardes_avant += bloc.gardes;
    }
  }
  t.n_total = static_cast<int32_t>(gardes_avant);
}

// The words at the given ranks (increasing) of the next n_mots words of e, m words from
// each rank·m on; the words are drawn in runs from each rank wanted, the others skipped
// untempered. e stands after the n_mots words.
std::vector<uint32_t> mots_aux_rangs(etat_mt& e, const std::vector<int32_t>& rangs,
                                     std::size_t n_mots, jeu_instructions formes,
                                     std::size_t m = 1) {
  constexpr std::size_t mots_par_serie = 64;
  std::vector<uint32_t> mots(m * rangs.size());
  uint32_t serie[mots_par_serie];
  std::size_t debut_serie = 0, fin_serie = 0;  // words of serie: ranks debut_serie.. fin_serie-1
  for (std::size_t k = 0; k < m * rangs.size(); ++k) {
    const std::size_t rang = m * static_cast<std::size_t>(rangs[k / m]) + k % m;
    if (rang >= fin_serie) {
      sauter_mots(e, rang - fin_serie, formes);
      debut_serie = rang;
      fin_serie = rang + std::min(mots_par_serie, n_mots - rang);
      tirer_mots(e, serie, fin_serie - debut_serie, formes);
    }
    mots[k] = serie[rang - debut_serie];
  }
  sauter_mots(e, n_mots - fin_serie, formes);
  return mots;
}

// A law of polar pairs: draw k of the whole call takes the value b·f (k even) or a·f (k odd) of the
// accepted pair k/2, the pairs attempted two words apart from e's position (the cache
// is empty at the start of a seeded call). Rounds of blocks of pairs are counted; the
// blocks of a round holding pairs of the window are then drawn again for their values.
// Stops with the round that holds the window's last pair.
void paires_fenetre(portee_appel& portee, etat_mt& e, tirages_fenetre& t,
                    const description_loi& d, const loi_preparee& lp) {
  if (t.rangs.empty()) return;
  const std::size_t paires_voulues = static_cast<std::size_t>(t.rangs.back()) / 2 + 1;
  const std::size_t par_tour = static_cast<std::size_t>(blocs_par_tour(portee));
  blocs_paires tour;
  // The blocks of the round holding the window's pairs: each one's block in the round
  // and its first draw among the window's.
  blocs_paires retenus;
  std::vector<std::size_t> blocs_retenus, premiers_retenus;
  std::vector<std::size_t> acceptees;
  std::size_t acceptees_avant = 0;
  std::size_t w = 0;  // the window's first draw not yet given its value
  while (acceptees_avant < paires_voulues) {
    tour.vider();
    reperer_blocs_de_mots(e, par_tour * mots_par_bloc_paires, tour, portee.jeu());
    acceptees.assign(tour.departs.size() + 1, 0);
    pour_chaque_bloc_de_mots(portee, tour, 0, [&](int32_t b, const uint32_t* mots, std::size_t) {
      std::size_t compte = 0;
      for (std::size_t j = 0; j < paires_par_bloc; ++j) compte += paire(mots, j).s < 1.0;
      acceptees[static_cast<std::size_t>(b) + 1] = compte;
    });
    acceptees[0] = acceptees_avant;
    for (std::size_t b = 0; b < tour.departs.size(); ++b) acceptees[b + 1] += acceptees[b];

    // The window's draws whose pairs lie in block b: ranks 2·acceptees[b] to
    // 2·acceptees[b + 1] (compared as unsigned 64-bit values: a round may count past the
    // 32-bit ranks).
    retenus.vider();
    blocs_retenus.clear();
    premiers_retenus.clear();
    for (std::size_t b = 0; b < tour.departs.size() && w < t.rangs.size(); ++b) {
      const std::size_t fin_rangs = 2 * acceptees[b + 1];
      if (static_cast<std::size_t>(t.rangs[w]) >= fin_rangs) continue;
      retenus.departs.push_back(tour.departs[b]);
      blocs_retenus.push_back(b);
      premiers_retenus.push_back(w);
      while (w < t.rangs.size() && static_cast<std::size_t>(t.rangs[w]) < fin_rangs) ++w;
    }
    retenus.n_mots = retenus.departs.size() * mots_par_bloc_paires;
    pour_chaque_bloc_de_mots(portee, retenus, 0, [&](int32_t r, const uint32_t* mots, std::size_t) {
      const std::size_t b = blocs_retenus[static_cast<std::size_t>(r)];
      std::size_t v = premiers_retenus[static_cast<std::size_t>(r)];
      std::size_t q = acceptees[b];
      for (std::size_t j = 0; j < paires_par_bloc && v < t.rangs.size(); ++j) {
        const paire_polaire p = paire(mots, j);
        if (!(p.s < 1.0)) continue;
        const std::size_t k = 2 * q;
        ++q;
        if (static_cast<std::size_t>(t.rangs[v]) > k + 1) continue;
        const double f = facteur_polaire(p.s);
        if (static_cast<std::size_t>(t.rangs[v]) == k) {
          t.tirages[v].W = d.multiplicateur(lp, nullptr, p.b * f);
          if (++v == t.rangs.size()) break;
        }
        if (static_cast<std::size_t>(t.rangs[v]) == k + 1) {
          t.tirages[v].W = d.multiplicateur(lp, nullptr, p.a * f);
          ++v;
        }
      }
    });
    acceptees_avant = acceptees.back();
  }
}

}  // namespace

void borner_a_la_fenetre(position_tiree& p, const fenetre_grille& f) {
  p.i_min = std::max(p.i_min, f.i0);
  p.i_max = std::min(p.i_max, derniere_colonne(f));
  p.j_min = std::max(p.j_min, f.j0);
  p.j_max = std::min(p.j_max, derniere_ligne(f));
}

bool fenetre_valide(const parametres_simulation& p, const fenetre_grille& f) {
  return f.i0 >= 0 && f.j0 >= 0 && f.nx >= 1 && f.ny >= 1 && f.nx <= p.nx - f.i0 &&
         f.ny <= p.ny - f.j0;
}

void tirer_fenetre(portee_appel& portee, const parametres_simulation& p, uint32_t graine,
                   const fenetre_grille& f, tirages_fenetre& t) {
  t = tirages_fenetre{};
  etat_mt e;
  semer_etat(e, graine);
  const nuage_candidats g =
      preparer_nuage(0.0, p.x_max, 0.0, p.y_max, p.c, p.r_min, 1.0, p.dx, p.nx, p.ny);
  tirer_candidats(portee, g, e, p.N > 0 ? static_cast<std::size_t>(p.N) : 0, f, t);
  const std::size_t n_total = static_cast<std::size_t>(t.n_total);
  const std::size_t n = t.positions.size();
  t.n_shapers = est_shaper(p.motif) ? static_cast<int32_t>(n) : 0;

  t.tirages.resize(n);
  const std::vector<uint32_t> angles = mots_aux_rangs(e, t.rangs, n_total, portee.jeu());
  for (std::size_t k = 0; k < n; ++k)
    ecrire_tirage(t.positions[k], uniforme_de_mot(angles[k]), p.motif, p.angle, p.code_noyau, 0, 0,
                  t.tirages[k]);
  const description_loi* d = description_de_loi(p.loi.type_loi);
  if (d == nullptr) return;
  const loi_preparee lp = d->preparer(p.loi);
  switch (d->mots) {
    case mots_de_loi::paires_polaires:
      paires_fenetre(portee, e, t, *d, lp);
      break;
    case mots_de_loi::par_impulsion: {
      const std::size_t m = static_cast<std::size_t>(d->mots_par_impulsion);
      const std::vector<uint32_t> mots = mots_aux_rangs(e, t.rangs, m * n_total, portee.jeu(), m);
      for (std::size_t k = 0; k < n; ++k) t.tirages[k].W = d->multiplicateur(lp, mots.data() + m * k, 0.0);
      break;
    }
    case mots_de_loi::aucun:
      for (tirage& w : t.tirages) w.W = d->multiplicateur(lp, nullptr, 0.0);
      break;
  }
}

void champ_fenetre(portee_appel& portee, const parametres_simulation& p, formes_simulation& formes,
                   const fenetre_grille& f, const tirages_fenetre& t, double* Qr) {
  tables_zones& tables = formes.tables;
  calcul_Qr_bloc(portee, p.dx, f.i0, f.j0, f.nx, f.ny, Qr, tables.formes.data(), tables.ellipses.data(),
                 tables.shapers.data(), t.n_shapers, t.positions.data(),
                 static_cast<int32_t>(t.positions.size()), t.tirages.data());
  const double q = std::pow(p.r_min, p.L);
  normaliser_champ(portee, Qr, static_cast<std::size_t>(f.nx) * static_cast<std::size_t>(f.ny), q);
}

std::size_t longueur_liste_fenetre(const formes_simulation& formes) {
  return longueur_liste_zones(formes.tables);
}

void ecrire_liste_fenetre(const formes_simulation& formes, const tirages_fenetre& t,
                          double* liste) {
  ecrire_liste_zones(formes.tables, t.n_shapers, liste);
}

void lignes_fenetre(const parametres_simulation& p, const fenetre_grille& f, double* x, double* y) {
  ecrire_lignes_noeuds(f.i0, f.j0, f.nx, f.ny, p.dx, x, y);
}

}  // namespace cascade
