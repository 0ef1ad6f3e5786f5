#include "fenetre/fenetre.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "alea/alea.h"
#include "champ/champ.h"
#include "parallele/parallele.h"
#include "tirages/motifs.h"
#include "tirages/sorties.h"
#include "tirages/multiplieurs.h"
#include "tirages/positions.h"
#include "zones/tables_zones.h"

namespace cascade {
namespace {

constexpr std::size_t mots_par_bloc_candidats = 3 * candidats_par_bloc;
constexpr std::size_t octets_masque = candidats_par_bloc / 8;

// Words per block of polar pairs, two per attempted pair.
constexpr std::size_t mots_par_bloc_paires = static_cast<std::size_t>(mots_etat_mt) * 8;
constexpr std::size_t paires_par_bloc = mots_par_bloc_paires / 2;

// Blocks placed at a time: the starting states of one round are all that is held.
int32_t blocs_par_tour() { return std::max<int32_t>(64, 8 * reglage_courant().n_fils); }

// tache(b) for b in [0, n): in order on the caller's thread on the plain path, else on
// the threads of the setting. Each block writes only what it owns.
template <class Tache>
void pour_chaque_bloc_du_chemin(int32_t n, Tache&& tache) {
  if (reglage_courant().chemin == chemin_calcul::simple) {
    for (int32_t b = 0; b < n; ++b) tache(b);
  } else {
    pour_chaque_tache(n, tache);
  }
}

int32_t derniere_colonne(const fenetre_grille& f) { return f.i0 + (f.nx - 1); }
int32_t derniere_ligne(const fenetre_grille& f) { return f.j0 + (f.ny - 1); }

// Whether the node ranges of a kept pulse meet the window.
bool atteint_fenetre(const position_tiree& p, const fenetre_grille& f) {
  return p.i_max >= f.i0 && p.i_min <= derniere_colonne(f) && p.j_max >= f.j0 &&
         p.j_min <= derniere_ligne(f);
}

void borner_a_la_fenetre(position_tiree& p, const fenetre_grille& f) {
  p.i_min = std::max(p.i_min, f.i0);
  p.i_max = std::min(p.i_max, derniere_colonne(f));
  p.j_min = std::max(p.j_min, f.j0);
  p.j_max = std::min(p.j_max, derniere_ligne(f));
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
inline bool pres_de_la_fenetre(const nuage& g, const abords_fenetre& z, const uint32_t* mots,
                               std::size_t k) {
  const double x = g.gauche + g.largeur * uniforme_de_mot(mots[3 * k]);
  const double y = g.bas + g.hauteur * uniforme_de_mot(mots[3 * k + 1]);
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
void tirer_candidats(const nuage& g, etat_mt& e, std::size_t n_candidats, const fenetre_grille& f,
                     tirages_fenetre& t) {
  const std::size_t par_tour = static_cast<std::size_t>(blocs_par_tour());
  const abords_fenetre z = abords(f, g.dx);
  std::size_t gardes_avant = 0;
  std::vector<etat_mt> departs;
  std::vector<bloc_candidats> blocs;
  for (std::size_t premier = 0; premier < n_candidats; premier += par_tour * candidats_par_bloc) {
    const std::size_t candidats_du_tour =
        std::min(par_tour * candidats_par_bloc, n_candidats - premier);
    departs.clear();
    reperer_blocs(e, 3 * candidats_du_tour, mots_par_bloc_candidats, departs);
    blocs.assign(departs.size(), bloc_candidats{});
    pour_chaque_bloc_du_chemin(static_cast<int32_t>(departs.size()), [&](int32_t b) {
      const std::size_t debut = static_cast<std::size_t>(b) * candidats_par_bloc;
      const std::size_t n = std::min(candidats_par_bloc, candidats_du_tour - debut);
      etat_mt etat = departs[static_cast<std::size_t>(b)];
      uint32_t mots[mots_par_bloc_candidats];
      tirer_mots(etat, mots, 3 * n);
      uint8_t masque[octets_masque] = {};
      bloc_candidats& bloc = blocs[static_cast<std::size_t>(b)];
      bloc.gardes = marquer_candidats(g, mots, n, masque);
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

// The words at the given ranks (increasing) of the next n_mots words of e, one each; the
// words are drawn in runs from each rank wanted, the others skipped untempered. e stands
// after the n_mots words.
std::vector<uint32_t> mots_aux_rangs(etat_mt& e, const std::vector<int32_t>& rangs,
                                     std::size_t n_mots) {
  constexpr std::size_t mots_par_serie = 64;
  std::vector<uint32_t> mots(rangs.size());
  uint32_t serie[mots_par_serie];
  std::size_t debut_serie = 0, fin_serie = 0;  // words of serie: ranks debut_serie.. fin_serie-1
  for (std::size_t k = 0; k < rangs.size(); ++k) {
    const std::size_t rang = static_cast<std::size_t>(rangs[k]);
    if (rang >= fin_serie) {
      sauter_mots(e, rang - fin_serie);
      debut_serie = rang;
      fin_serie = rang + std::min(mots_par_serie, n_mots - rang);
      tirer_mots(e, serie, fin_serie - debut_serie);
    }
    mots[k] = serie[rang - debut_serie];
  }
  sauter_mots(e, n_mots - fin_serie);
  return mots;
}

// Law 1: draw k of the whole call takes the value b·f (k even) or a·f (k odd) of the
// accepted pair k/2, the pairs attempted two words apart from e's position (the cache
// is empty at the start of a seeded call). Rounds of blocks of pairs are counted; the
// blocks of a round holding pairs of the window then give their values. Stops with the
// round that holds the window's last pair.
void lognormale_fenetre(etat_mt& e, tirages_fenetre& t, double mu, double s) {
  if (t.rangs.empty()) return;
  const std::size_t paires_voulues = static_cast<std::size_t>(t.rangs.back()) / 2 + 1;
  const std::size_t par_tour = static_cast<std::size_t>(blocs_par_tour());
  std::vector<etat_mt> departs;
  std::vector<std::size_t> acceptees;
  std::size_t acceptees_avant = 0;
  while (acceptees_avant < paires_voulues) {
    departs.clear();
    reperer_blocs(e, par_tour * mots_par_bloc_paires, mots_par_bloc_paires, departs);
    const int32_t n_blocs = static_cast<int32_t>(departs.size());
    acceptees.assign(departs.size() + 1, 0);
    pour_chaque_bloc_du_chemin(n_blocs, [&](int32_t b) {
      etat_mt etat = departs[static_cast<std::size_t>(b)];
      uint32_t mots[mots_par_bloc_paires];
      tirer_mots(etat, mots, mots_par_bloc_paires);
      std::size_t compte = 0;
      for (std::size_t j = 0; j < paires_par_bloc; ++j) {
        const double a = coordonnee_polaire(uniforme_de_mot(mots[2 * j]));
        const double bb = coordonnee_polaire(uniforme_de_mot(mots[2 * j + 1]));
        compte += (a * a + bb * bb) < 1.0;
      }
      acceptees[static_cast<std::size_t>(b) + 1] = compte;
    });
    acceptees[0] = acceptees_avant;
    for (std::size_t b = 0; b < departs.size(); ++b) acceptees[b + 1] += acceptees[b];

    pour_chaque_bloc_du_chemin(n_blocs, [&](int32_t indice) {
      const std::size_t b = static_cast<std::size_t>(indice);
      // The window's draws whose pairs lie in this block: ranks 2·acceptees[b] and on
      // (compared as unsigned 64-bit values: a round may count past the 32-bit ranks).
      const std::size_t premier_rang = 2 * acceptees[b];
      const std::size_t fin_rangs = 2 * acceptees[b + 1];
      std::size_t w =
          static_cast<std::size_t>(std::lower_bound(t.rangs.begin(), t.rangs.end(), premier_rang,
                                                    [](int32_t r, std::size_t v) {
                                                      return static_cast<std::size_t>(r) < v;
                                                    }) -
                                   t.rangs.begin());
      if (w == t.rangs.size() || static_cast<std::size_t>(t.rangs[w]) >= fin_rangs) return;
      etat_mt etat = departs[b];
      uint32_t mots[mots_par_bloc_paires];
      tirer_mots(etat, mots, mots_par_bloc_paires);
      std::size_t q = acceptees[b];
      for (std::size_t j = 0; j < paires_par_bloc && w < t.rangs.size(); ++j) {
        const double a = coordonnee_polaire(uniforme_de_mot(mots[2 * j]));
        const double bb = coordonnee_polaire(uniforme_de_mot(mots[2 * j + 1]));
        const double s2 = a * a + bb * bb;
        if (!(s2 < 1.0)) continue;
        const std::size_t k = 2 * q;
        ++q;
        if (static_cast<std::size_t>(t.rangs[w]) > k + 1) continue;
        const double f = facteur_polaire(s2);
        if (static_cast<std::size_t>(t.rangs[w]) == k) {
          t.tirages[w].W = std::exp(mu + s * (bb * f));
          if (++w == t.rangs.size()) break;
        }
        if (static_cast<std::size_t>(t.rangs[w]) == k + 1) {
          t.tirages[w].W = std::exp(mu + s * (a * f));
          ++w;
        }
      }
    });
    acceptees_avant = acceptees.back();
  }
}

}  // namespace

bool fenetre_valide(const parametres_simulation& p, const fenetre_grille& f) {
  return f.i0 >= 0 && f.j0 >= 0 && f.nx >= 1 && f.ny >= 1 && f.nx <= p.nx - f.i0 &&
         f.ny <= p.ny - f.j0;
}

void tirer_fenetre(const parametres_simulation& p, uint32_t graine, const fenetre_grille& f,
                   tirages_fenetre& t) {
  t = tirages_fenetre{};
  etat_mt e;
  semer_etat(e, graine);
  const nuage g = preparer_nuage(0.0, p.x_max, 0.0, p.y_max, p.c, p.r_min, 1.0, p.dx, p.nx, p.ny);
  tirer_candidats(g, e, p.N > 0 ? static_cast<std::size_t>(p.N) : 0, f, t);
  const std::size_t n_total = static_cast<std::size_t>(t.n_total);
  const std::size_t n = t.positions.size();
  t.n_shapers = est_shaper(p.motif) ? static_cast<int32_t>(n) : 0;

  t.tirages.resize(n);
  const std::vector<uint32_t> angles = mots_aux_rangs(e, t.rangs, n_total);
  for (std::size_t k = 0; k < n; ++k)
    ecrire_tirage(t.positions[k], uniforme_de_mot(angles[k]), p.motif, p.angle, p.code_noyau, 0, 0,
                  t.tirages[k]);
  const loi& l = p.loi;
  switch (l.type_loi) {
    case type_de_loi::log_normale:
      lognormale_fenetre(e, t, l.a, std::sqrt(l.b));
      break;
    case type_de_loi::puissance_uniforme: {
      const double q = std::pow(l.a + 1.0, 1.0 / l.a);
      const std::vector<uint32_t> mots = mots_aux_rangs(e, t.rangs, n_total);
      for (std::size_t k = 0; k < n; ++k)
        t.tirages[k].W = std::pow(q * uniforme_de_mot(mots[k]), l.a);
      break;
    }
    case type_de_loi::constante:
      for (tirage& d : t.tirages) d.W = l.a;
      break;
    default:
      break;
  }
}

void champ_fenetre(const parametres_simulation& p, formes_simulation& formes,
                   const fenetre_grille& f, const tirages_fenetre& t, double* Qr) {
  tables_zones& tables = formes.tables;
  calcul_Qr_bloc(p.dx, f.i0, f.j0, f.nx, f.ny, Qr, tables.formes.data(), tables.ellipses.data(),
                 tables.shapers.data(), t.n_shapers, t.positions.data(),
                 static_cast<int32_t>(t.positions.size()), t.tirages.data());
  const double q = std::pow(p.r_min, p.L);
  normaliser_champ(Qr, static_cast<std::size_t>(f.nx) * static_cast<std::size_t>(f.ny), q);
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
