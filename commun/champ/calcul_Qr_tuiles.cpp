// Field accumulation on threads. A node's value depends only on the draws that cover it,
// applied in index order; so the grid is cut into column tiles, and each tile, on one
// thread, applies in index order the draws whose column range meets it, restricted to
// its own columns. Every node then sees exactly the operations of the plain path.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "champ/champ.h"
#include "champ/noyaux.h"
#include "parallele/memoire_travail.h"
#include "parallele/parallele.h"
#include "tirages/motifs.h"

namespace cascade {
namespace {

// The draws that reach each tile, in index order: those of tile t are
// indices[debuts[t]] .. indices[debuts[t + 1] - 1].
struct repartition_tuiles {
  std::vector<std::size_t> debuts;
  std::vector<int32_t, allocateur_sans_zero<int32_t>> indices;  // every entry written by the fill
  int32_t n_formes = 0;  // 1 + the largest indice_forme of an outline draw (codes 5, 6)
};

// Outline kernels (polygon and spline) carry their motif as code.
bool est_contour(int16_t code) {
  const type_de_noyau noyau = static_cast<type_de_noyau>(code);
  return noyau == type_de_noyau::polygone || noyau == type_de_noyau::spline;
}

// 1 + the largest indice_forme of the outline draws debut..fin - 1 (0 when none).
int32_t formes_utilisees(const tirage* tirages, int32_t debut, int32_t fin) {
  int32_t n_formes = 0;
  for (int32_t k = debut; k < fin; ++k)
    if (est_contour(tirages[k].code_noyau))
      n_formes = std::max(n_formes, static_cast<int32_t>(tirages[k].indice_forme) + 1);
  return n_formes;
}

// Column index to tile index without an integer division per pulse: the quotient by
// way of the reciprocal, then corrected to the exact one.
struct decoupe_colonnes {
  int32_t largeur;
  double inverse;

  int32_t tuile(int32_t i) const {
    int32_t t = static_cast<int32_t>(static_cast<double>(i) * inverse);
    if (static_cast<int64_t>(t) * largeur > i) --t;
    else if (static_cast<int64_t>(t + 1) * largeur <= i) ++t;
    return t;
  }
};

// The grid's block: nx columns and ny rows from node (i0, j0).
struct bloc_grille {
  int32_t i0, j0, nx, ny;
};

// The tiles t0..t1 that a pulse's column range meets; false when it covers no node.
bool tuiles_du_tirage(const position_tiree& p, const bloc_grille& g, const decoupe_colonnes& d,
                      int32_t& t0, int32_t& t1) {
  const int32_t i_min = std::max(p.i_min, g.i0) - g.i0;
  const int32_t i_max = std::min(p.i_max, static_cast<int32_t>(g.i0 + (g.nx - 1))) - g.i0;
  if (i_min > i_max || p.j_min > p.j_max || p.j_max < g.j0 || p.j_min - g.j0 >= g.ny)
    return false;
  t0 = d.tuile(i_min);
  t1 = d.tuile(i_max);
  return true;
}

// Counts, then fills, the tiles' draw lists; both passes split the draws into
// consecutive blocks, and block m's share of each tile follows block m - 1's.
// Without outline records no draw may be an outline draw: the draws are not read then.
repartition_tuiles repartir(portee_appel& portee, const position_tiree* positions, const tirage* tirages, int32_t n,
                            const bloc_grille& g, int32_t largeur, int32_t n_tuiles,
                            bool avec_formes) {
  const decoupe_colonnes decoupe{largeur, 1.0 / static_cast<double>(largeur)};
  const int32_t n_blocs = std::max<int32_t>(
      1, std::min<int32_t>(4 * portee.fils().n_fils, (n + 8191) / 8192));
  const int32_t taille_bloc = n_blocs > 0 ? (n + n_blocs - 1) / n_blocs : 0;
  const std::size_t T = static_cast<std::size_t>(n_tuiles);
  std::vector<std::size_t> places(static_cast<std::size_t>(n_blocs) * T, 0);
  std::vector<int32_t> formes_bloc(static_cast<std::size_t>(n_blocs), 0);

  auto pour_le_bloc = [&](int32_t m, auto&& action) {
    const int32_t debut = m * taille_bloc;
    const int32_t fin = std::min(n, debut + taille_bloc);
    for (int32_t k = debut; k < fin; ++k) {
      int32_t t0 = 0, t1 = -1;
      if (tuiles_du_tirage(positions[k], g, decoupe, t0, t1))
        for (int32_t t = t0; t <= t1; ++t) action(k, static_cast<std::size_t>(t));
    }
  };

  pour_chaque_tache(portee, n_blocs, [&](int32_t m) {
    std::size_t* comptes = places.data() + static_cast<std::size_t>(m) * T;
    pour_le_bloc(m, [comptes](int32_t, std::size_t t) { ++comptes[t]; });
    if (avec_formes)
      formes_bloc[static_cast<std::size_t>(m)] =
          formes_utilisees(tirages, m * taille_bloc, std::min(n, (m + 1) * taille_bloc));
  });

  repartition_tuiles r;
  r.debuts.resize(T + 1);
  std::size_t total = 0;
  for (std::size_t t = 0; t < T; ++t) {
    r.debuts[t] = total;
    for (int32_t m = 0; m < n_blocs; ++m) {
      std::size_t& place = places[static_cast<std::size_t>(m) * T + t];
      const std::size_t compte = place;
      place = total;
      total += compte;
    }
  }
  r.debuts[T] = total;
  r.indices.resize(total);
  for (int32_t f : formes_bloc) r.n_formes = std::max(r.n_formes, f);

  int32_t* indices = r.indices.data();
  pour_chaque_tache(portee, n_blocs, [&](int32_t m) {
    std::size_t* suivantes = places.data() + static_cast<std::size_t>(m) * T;
    pour_le_bloc(m, [=](int32_t k, std::size_t t) { indices[suivantes[t]++] = k; });
  });
  return r;
}

// The threads' own copies of the outline records, whose scratch the kernels rewrite:
// a tile takes a copy when it meets its first outline draw and gives it back when done.
// At most one copy per thread is ever made.
class reserve_formes {
 public:
  reserve_formes(const forme* formes, int32_t n_formes, int32_t n_fils)
      : formes_(formes), n_formes_(n_formes) {
    libres_.reserve(static_cast<std::size_t>(std::max(n_fils, 1)));
  }

  std::unique_ptr<std::vector<forme>> prendre() {
    {
      std::lock_guard<std::mutex> verrou(garde_);
      if (!libres_.empty()) {
        std::unique_ptr<std::vector<forme>> copie = std::move(libres_.back());
        libres_.pop_back();
        return copie;
      }
    }
    return std::make_unique<std::vector<forme>>(formes_, formes_ + n_formes_);
  }

  // Never allocates: there are never more copies than threads.
  void rendre(std::unique_ptr<std::vector<forme>> copie) noexcept {
    std::lock_guard<std::mutex> verrou(garde_);
    if (libres_.size() < libres_.capacity()) libres_.push_back(std::move(copie));
  }

 private:
  const forme* formes_;
  int32_t n_formes_;
  std::mutex garde_;
  std::vector<std::unique_ptr<std::vector<forme>>> libres_;
};

// One tile's outline copy, taken on first use and given back at the end of the tile.
class formes_de_tuile {
 public:
  explicit formes_de_tuile(reserve_formes& reserve) : reserve_(reserve) {}
  ~formes_de_tuile() {
    if (copie_) reserve_.rendre(std::move(copie_));
  }
  formes_de_tuile(const formes_de_tuile&) = delete;
  formes_de_tuile& operator=(const formes_de_tuile&) = delete;

  forme* formes() {
    if (!copie_) copie_ = reserve_.prendre();
    return copie_->data();
  }

 private:
  reserve_formes& reserve_;
  std::unique_ptr<std::vector<forme>> copie_;
};

// The caller's outline records end as on the plain path: each turning outline holds
// the turn of the last pulse that used it.
void garder_derniere_rotation(forme* formes, int32_t n_formes, const tirage* tirages,
                              int32_t n) {
  if (formes == nullptr) return;
  int32_t restantes = 0;
  for (int32_t f = 0; f < n_formes; ++f)
    if (formes[f].tourne) ++restantes;
  if (restantes == 0) return;
  std::vector<char> vues(static_cast<std::size_t>(n_formes), 0);
  for (int32_t k = n - 1; k >= 0 && restantes > 0; --k) {
    const tirage& t = tirages[k];
    if (!est_contour(t.code_noyau) || t.indice_forme < 0) continue;
    forme& f = formes[t.indice_forme];
    if (!f.tourne || vues[static_cast<std::size_t>(t.indice_forme)]) continue;
    vues[static_cast<std::size_t>(t.indice_forme)] = 1;
    --restantes;
    preparer_forme_tournee(f, noyau_de(t), t.theta);
  }
}

}  // namespace

int32_t largeur_tuile_adaptee(int32_t nx, int32_t n_fils) {
  if (nx <= 1 || n_fils <= 1) return std::max(nx, 1);
  const int64_t tuiles_voulues = 8 * static_cast<int64_t>(n_fils);
  const int64_t largeur = (static_cast<int64_t>(nx) + tuiles_voulues - 1) / tuiles_voulues;
  return static_cast<int32_t>(std::min<int64_t>(nx, std::max<int64_t>(largeur, 8)));
}

void calcul_Qr_tuiles(portee_appel& portee, double dx, int32_t nx, int32_t ny, double* Qr, forme* formes,
                      const ellipse* ellipses, const shaper* shapers, int32_t n_shapers,
                      const position_tiree* positions, int32_t n, const tirage* tirages,
                      int32_t largeur_tuile) {
  calcul_Qr_tuiles(portee, dx, 0, 0, nx, ny, Qr, formes, ellipses, shapers, n_shapers, positions, n,
                   tirages, largeur_tuile);
}

void calcul_Qr_tuiles(portee_appel& portee, double dx, int32_t i0, int32_t j0, int32_t nx, int32_t ny, double* Qr,
                      forme* formes, const ellipse* ellipses, const shaper* shapers,
                      int32_t n_shapers, const position_tiree* positions, int32_t n,
                      const tirage* tirages, int32_t largeur_tuile) {
  if (nx <= 0 || ny <= 0) {
    // No node: the kernels would only have turned the outlines.
    garder_derniere_rotation(formes, formes_utilisees(tirages, 0, n), tirages, n);
    return;
  }
  const int32_t largeur = std::max(1, std::min(largeur_tuile, nx));
  const int32_t n_tuiles = (nx + largeur - 1) / largeur;
  const bloc_grille g{i0, j0, nx, ny};
  const repartition_tuiles r =
      repartir(portee, positions, tirages, n, g, largeur, n_tuiles, formes != nullptr);
  reserve_formes reserve(formes, r.n_formes, portee.fils().n_fils);

  pour_chaque_tache(portee, n_tuiles, [&](int32_t t) {
    // Columns c0..c1 of the block, nodes i0 + c0 .. i0 + c1 of the grid.
    const int32_t c0 = t * largeur;
    const int32_t c1 = std::min(nx, c0 + largeur) - 1;
    double* debut = Qr + static_cast<std::ptrdiff_t>(c0) * ny;
    double* fin = Qr + static_cast<std::ptrdiff_t>(c1 + 1) * ny;
    formes_de_tuile formes_tuile(reserve);
    contexte_champ ctx{dx, ny, Qr, formes, ellipses, shapers, i0, j0, portee.jeu()};

    auto appliquer = [&](int32_t k) {
      const tirage& tk = tirages[k];
      if (est_contour(tk.code_noyau) && ctx.formes == formes) ctx.formes = formes_tuile.formes();
      position_tiree p = positions[k];
      p.i_min = std::max(p.i_min, i0 + c0);
      p.i_max = std::min(p.i_max, i0 + c1);
      noyaux[tk.code_noyau](ctx, p, tk);
    };

    const int32_t* indices = r.indices.data() + r.debuts[static_cast<std::size_t>(t)];
    const int32_t* indices_fin = r.indices.data() + r.debuts[static_cast<std::size_t>(t) + 1];
    // A tile reads a sparse subset of the records: ask for those a few draws ahead,
    // both ends of each, for a record may straddle two cache lines.
    constexpr std::ptrdiff_t avance = 16;
    auto suivant = [&](const int32_t* k) {
      if (indices_fin - k > avance) {
        const char* p = reinterpret_cast<const char*>(positions + k[avance]);
        const char* t = reinterpret_cast<const char*>(tirages + k[avance]);
        __builtin_prefetch(p);
        __builtin_prefetch(p + sizeof(position_tiree) - 1);
        __builtin_prefetch(t);
        __builtin_prefetch(t + sizeof(tirage) - 1);
      }
      appliquer(*k);
    };
    if (n_shapers <= 0) {
      std::fill(debut, fin, 1.0);
    } else {
      std::fill(debut, fin, 0.0);
      for (; indices != indices_fin && *indices < n_shapers; ++indices) suivant(indices);
      for (double* v = debut; v != fin; ++v) *v = std::exp(*v);
    }
    for (; indices != indices_fin; ++indices) suivant(indices);
  });
  garder_derniere_rotation(formes, r.n_formes, tirages, n);
}

}  // namespace cascade
