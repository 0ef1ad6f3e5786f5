#include "masquage.h"

#include <algorithm>

#include "parallele/parallele.h"

namespace cascade::masquer_image {

spline_forme preparer_spline(const double* points, int32_t n) {
  spline_forme f{points, points + n, n, std::vector<coeffs_segment>(n - 1),
                 std::vector<coeffs_segment>(n - 1)};
  coeffs_spline(f.xs, f.coeffs_x.data(), n);
  coeffs_spline(f.ys, f.coeffs_y.data(), n);
  return f;
}

namespace {

// Fewer nodes than this per thread are not worth a thread.
constexpr std::size_t noeuds_par_bloc = 1 << 14;

// One axis: bounds seeded with (taille, 0), widened by every segment, clipped to
// [0, taille], then truncated to the limits [debut, fin).
void limites_axe(const std::vector<coeffs_segment>& coeffs, const double* valeurs, std::size_t taille,
                 std::size_t* debut, std::size_t* fin) {
  const double limite = static_cast<double>(taille);
  double minimum = limite;
  double maximum = 0.0;
  for (std::size_t k = 0; k < coeffs.size(); ++k) bornes(coeffs[k], valeurs[k], &minimum, &maximum);
  if (minimum < 0.0) minimum = 0.0;
  if (maximum > limite) maximum = limite;
  // Both now lie in [0, taille]: the truncations are exact conversions.
  *debut = static_cast<std::size_t>(minimum);
  *fin = std::min(taille, static_cast<std::size_t>(maximum) + 1);
  if (*fin < *debut) *fin = *debut;  // an inverted box is empty
}

}  // namespace

boite_masque boite_de_forme(const spline_forme& forme, std::size_t M, std::size_t P) {
  boite_masque b{};
  limites_axe(forme.coeffs_x, forme.xs, M, &b.i0, &b.i1);
  limites_axe(forme.coeffs_y, forme.ys, P, &b.j0, &b.j1);
  return b;
}

besoin_memoire besoin_masque(const spline_forme& forme, const boite_masque& boite) {
  besoin_memoire besoin;
  besoin.ajouter(boite.lignes(), boite.colonnes(), sizeof(double));
  besoin.ajouter(boite.lignes(), 3 * static_cast<std::size_t>(forme.n - 1), sizeof(double));
  besoin.ajouter(boite.lignes(), sizeof(std::size_t));
  return besoin;
}

namespace {

// The plain path: each node of the box, row by row, tested on its own.
void masquer_noeud_a_noeud(const spline_forme& forme, const double* image, std::size_t M,
                           const boite_masque& boite, double* sortie) {
  const std::size_t lignes = boite.lignes();
  for (std::size_t i = boite.i0; i < boite.i1; ++i)
    for (std::size_t j = boite.j0; j < boite.j1; ++j)
      if (appartient_forme(forme.coeffs_x.data(), forme.coeffs_y.data(), forme.xs, forme.ys,
                           forme.n, static_cast<double>(i), static_cast<double>(j)) != 0)
        sortie[(i - boite.i0) + (j - boite.j0) * lignes] = image[i + j * M];
}

}  // namespace

void masquer(portee_appel& portee, const spline_forme& forme, const double* image, std::size_t M, const boite_masque& boite,
             double* sortie) {
  const std::size_t lignes = boite.lignes();
  if (lignes == 0 || boite.colonnes() == 0) return;
  if (portee.simple()) {
    masquer_noeud_a_noeud(forme, image, M, boite, sortie);
    return;
  }
  // The crossings of a row's half-lines depend on the row only: collect the crossing
  // heights of each row once; node (i, j) is inside when an odd number lie at or above j.
  const std::size_t par_ligne = static_cast<std::size_t>(3) * static_cast<std::size_t>(forme.n - 1);
  std::vector<double> hauteurs(lignes * par_ligne);
  std::vector<std::size_t> nombres(lignes, 0);
  auto croiser_lignes = [&](std::size_t l0, std::size_t l1) {
    for (std::size_t l = l0; l < l1; ++l) {
      double* h = hauteurs.data() + l * par_ligne;
      pour_chaque_croisement(forme.coeffs_x.data(), forme.coeffs_y.data(), forme.xs, forme.ys,
                             forme.n, static_cast<double>(boite.i0 + l),
                             [&](double Y) { h[nombres[l]++] = Y; });
    }
  };
  // Column by column, the storage order of both matrices.
  auto remplir_colonnes = [&](std::size_t c0, std::size_t c1) {
    for (std::size_t j = boite.j0 + c0; j < boite.j0 + c1; ++j) {
      const double py = static_cast<double>(j);
      double* colonne = sortie + (j - boite.j0) * lignes;
      for (std::size_t l = 0; l < lignes; ++l) {
        const double* h = hauteurs.data() + l * par_ligne;
        std::size_t compte = 0;
        for (std::size_t k = 0; k < nombres[l]; ++k)
          if (py <= h[k]) ++compte;
        if (compte % 2 == 1) colonne[l] = image[boite.i0 + l + j * M];
      }
    }
  };
  // Rows and columns each split over threads; every block writes only its own.
  pour_chaque_bloc(portee, lignes, 64, croiser_lignes);
  pour_chaque_bloc(portee, boite.colonnes(), (noeuds_par_bloc + lignes - 1) / lignes, remplir_colonnes);
}

}  // namespace cascade::masquer_image
