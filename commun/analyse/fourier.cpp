#include "analyse/fourier.h"

#include <kissfft/kissfft.hh>

#include <algorithm>
#include <cmath>
#include <vector>


namespace cascade {

namespace {

// Rows gathered together for their transforms: each column then gives a contiguous run
// of this many values, so that the gathering reads whole cache lines.
constexpr std::size_t lignes_par_bloc = 16;

// What the type-I cosine transform of n values (n >= 2, N = n - 1) needs: a complex
// transform of N values, sin and cos of pi j / N for j up to N / 2, and n zeros (the
// second sequence of a pair left alone).
struct plan_cosinus {
  std::size_t n;
  kissfft<double> fft;
  std::vector<double> sinus, cosinus, zeros;
};

plan_cosinus preparer_cosinus(std::size_t n) {
  const std::size_t N = n - 1;
  plan_cosinus p{n, kissfft<double>(N, false), {}, {}, std::vector<double>(n, 0.0)};
  const double pi = std::acos(-1.0);
  for (std::size_t j = 0; 2 * j <= N; ++j) {
    const double angle = pi * static_cast<double>(j) / static_cast<double>(N);
    p.sinus.push_back(std::sin(angle));
    p.cosinus.push_back(std::cos(angle));
  }
  return p;
}

// The type-I cosine transforms X_u = x_0 + (-1)^u x_N + 2 sum_{0<j<N} x_j cos(pi u j / N),
// u = 0 .. N, of x and y (y null: zero), in place, through one complex transform of N
// values. With s_j = x_j + x_(N-j) and d_j = x_j - x_(N-j) (s_0, d_0 = x_0 +- x_N), the
// real sequence s_j + d_j sin(pi j / N) has the transform X_2k + i (X_(2k+1) - X_(2k-1)) / 2;
// x's sequence as the real part and y's as the imaginary part, the two transforms are
// told apart by their symmetries. The odd outputs follow by those differences from the
// first, X_1 = sum_j d_j cos(pi j / N), up to the middle, and down from the last, X_L
// = sum_j d_j cos(pi L j / N) (L = N - 1 or N, whichever is odd: cos(pi L j / N) =
// (-1)^j cos(pi j / N) or (-1)^j), both direct sums: each running sum adds up the
// rounding of the transform over half the outputs only.
void cosinus_paire(const plan_cosinus& p, double* x, double* y, std::vector<complexe>& z,
                   std::vector<complexe>& Z) {
  const std::size_t N = p.n - 1;
  const bool N_pair = N % 2 == 0;
  const double* b = y != nullptr ? y : p.zeros.data();
  z[0] = complexe(x[0] + x[N], b[0] + b[N]);
  double premier_x = 0.0, premier_y = 0.0, dernier_x = 0.0, dernier_y = 0.0;
  for (std::size_t j = 1; 2 * j < N; ++j) {
    const double sx = x[j] + x[N - j], dx = x[j] - x[N - j];
    const double sy = b[j] + b[N - j], dy = b[j] - b[N - j];
    const double tx = dx * p.sinus[j], ty = dy * p.sinus[j];
    z[j] = complexe(sx + tx, sy + ty);
    z[N - j] = complexe(sx - tx, sy - ty);
    premier_x += dx * p.cosinus[j];
    premier_y += dy * p.cosinus[j];
    const double signe = j % 2 == 0 ? 1.0 : -1.0, c = N_pair ? p.cosinus[j] : 1.0;
    dernier_x += dx * (signe * c);
    dernier_y += dy * (signe * c);
  }
  if (N_pair) z[N / 2] = complexe(2.0 * x[N / 2], 2.0 * b[N / 2]);
  const double d0_x = x[0] - x[N], d0_y = b[0] - b[N];
  premier_x = d0_x + 2.0 * premier_x;
  premier_y = d0_y + 2.0 * premier_y;
  dernier_x = d0_x + 2.0 * dernier_x;
  dernier_y = d0_y + 2.0 * dernier_y;
  p.fft.transform(z.data(), Z.data());
  for (std::size_t k = 0; 2 * k <= N; ++k) {
    const complexe a = Z[k], c = Z[k == 0 ? 0 : N - k];
    x[2 * k] = (a.real() + c.real()) * 0.5;
    if (y != nullptr) y[2 * k] = (a.imag() + c.imag()) * 0.5;
  }
  // Odd output 2m + 1, m = 0 .. M - 1, steps from m - 1 by Im Z_m - Im Z_(N-m) for x,
  // Re Z_(N-m) - Re Z_m for y.
  const std::size_t M = (N + 1) / 2, milieu = (M - 1) / 2;
  x[1] = premier_x;
  if (y != nullptr) y[1] = premier_y;
  for (std::size_t m = 1; m <= milieu; ++m) {
    const complexe a = Z[m], c = Z[N - m];
    premier_x += a.imag() - c.imag();
    x[2 * m + 1] = premier_x;
    if (y != nullptr) {
      premier_y += c.real() - a.real();
      y[2 * m + 1] = premier_y;
    }
  }
  if (M < 2) return;
  x[2 * M - 1] = dernier_x;
  if (y != nullptr) y[2 * M - 1] = dernier_y;
  for (std::size_t m = M - 1; m > milieu + 1; --m) {
    const complexe a = Z[m], c = Z[N - m];
    dernier_x -= a.imag() - c.imag();
    x[2 * m - 1] = dernier_x;
    if (y != nullptr) {
      dernier_y -= c.real() - a.real();
      y[2 * m - 1] = dernier_y;
    }
  }
}

// Every column of sortie (ny x nx), first copied from source when it differs, cosine
// transformed, two at a time, then divided by diviseur (1: left as it is).
void colonnes_cosinus(portee_appel& portee, const double* source, double* sortie, std::size_t ny, std::size_t nx,
                      double diviseur) {
  const plan_cosinus modele = preparer_cosinus(ny);
  par_blocs(portee, (nx + 1) / 2, 1, [&](std::size_t debut, std::size_t fin) {
    const plan_cosinus p = modele;
    std::vector<complexe> z(ny - 1), Z(ny - 1);
    for (std::size_t q = debut; q < fin; ++q) {
      const std::size_t j0 = 2 * q, j1 = std::min(nx, j0 + 2);
      if (source != sortie) std::copy(source + j0 * ny, source + j1 * ny, sortie + j0 * ny);
      cosinus_paire(p, sortie + j0 * ny, j1 > j0 + 1 ? sortie + (j0 + 1) * ny : nullptr, z, Z);
      if (diviseur != 1.0)
        for (std::size_t k = j0 * ny; k < j1 * ny; ++k) sortie[k] = sortie[k] / diviseur;
    }
  });
}

// Runs traiter(i0, m, lignes) on the rows of a (ny x nx, column-major, values of type
// Valeur) gathered in blocks of lignes_par_bloc, row i0 + t at lignes + t * nx, and
// writes them back.
template <class Valeur, class Traiter>
void sur_les_lignes(portee_appel& portee, Valeur* a, std::size_t ny, std::size_t nx, Traiter&& traiter) {
  const std::size_t n_blocs = (ny + lignes_par_bloc - 1) / lignes_par_bloc;
  par_blocs(portee, n_blocs, 1, [&](std::size_t debut, std::size_t fin) {
    auto travail = traiter.preparer();
    std::vector<Valeur> lignes(lignes_par_bloc * nx);
    for (std::size_t b = debut; b < fin; ++b) {
      const std::size_t i0 = b * lignes_par_bloc, i1 = std::min(ny, i0 + lignes_par_bloc), m = i1 - i0;
      for (std::size_t j = 0; j < nx; ++j)
        for (std::size_t i = i0; i < i1; ++i) lignes[(i - i0) * nx + j] = a[i + j * ny];
      traiter(travail, i0, m, lignes.data());
      for (std::size_t j = 0; j < nx; ++j)
        for (std::size_t i = i0; i < i1; ++i) a[i + j * ny] = lignes[(i - i0) * nx + j];
    }
  });
}

// The rows of a gathered block cosine transformed two at a time; with a filter, each
// pair then filtered and transformed again.
struct lignes_cosinus {
  const plan_cosinus& modele;
  const filtre_ligne<double>* filtre;
  struct travail {
    plan_cosinus p;
    std::vector<complexe> z, Z;
  };
  travail preparer() const { return {modele, std::vector<complexe>(modele.n - 1), std::vector<complexe>(modele.n - 1)}; }
  void operator()(travail& w, std::size_t i0, std::size_t m, double* lignes) const {
    const std::size_t nx = modele.n;
    for (std::size_t t = 0; t < m; t += 2) {
      double* x = lignes + t * nx;
      double* y = t + 1 < m ? lignes + (t + 1) * nx : nullptr;
      cosinus_paire(w.p, x, y, w.z, w.Z);
      if (filtre == nullptr) continue;
      (*filtre)(i0 + t, x);
      if (y != nullptr) (*filtre)(i0 + t + 1, y);
      cosinus_paire(w.p, x, y, w.z, w.Z);
    }
  }
};

// Runs traiter(fft, j0, paire, z, Z) for columns j0 = 2q and j0 + 1 of an nx-column array
// (paire false for a last column alone), on the threads, each task with its own copy of
// modele and its own buffers z, Z of n values.
template <class Traiter>
void sur_les_paires_de_colonnes(portee_appel& portee, std::size_t nx, const kissfft<double>& modele, std::size_t n,
                                Traiter&& traiter) {
  par_blocs(portee, (nx + 1) / 2, 1, [&](std::size_t debut, std::size_t fin) {
    const kissfft<double> fft = modele;
    std::vector<complexe> z(n), Z(n);
    for (std::size_t q = debut; q < fin; ++q) traiter(fft, 2 * q, 2 * q + 1 < nx, z, Z);
  });
}

// Of two real sequences a and b transformed together as z = a + i b (Z, n values), the
// transforms A_u = (Z_u + conj Z_(n-u)) / 2 and B_u = (Z_u - conj Z_(n-u)) / 2i.
inline void separer(const complexe& Zu, const complexe& Zm, complexe& A, complexe& B) {
  A = complexe((Zu.real() + Zm.real()) * 0.5, (Zu.imag() - Zm.imag()) * 0.5);
  B = complexe((Zu.imag() + Zm.imag()) * 0.5, (Zm.real() - Zu.real()) * 0.5);
}

// The rows of a gathered block each transformed.
struct lignes_transformees {
  const kissfft<double>& modele;
  std::size_t nx;
  struct travail {
    kissfft<double> fft;
    std::vector<complexe> sortie;
  };
  travail preparer() const { return {modele, std::vector<complexe>(nx)}; }
  void operator()(travail& w, std::size_t, std::size_t m, complexe* lignes) const {
    for (std::size_t t = 0; t < m; ++t) {
      w.fft.transform(lignes + t * nx, w.sortie.data());
      std::copy(w.sortie.begin(), w.sortie.end(), lignes + t * nx);
    }
  }
};

// The rows of a gathered block of the half spectrum: each transformed, filtered and
// transformed back.
struct lignes_filtrees {
  const kissfft<double>& direct;
  const kissfft<double>& inverse;
  const filtre_ligne<complexe>& filtre;
  std::size_t nx;
  struct travail {
    kissfft<double> direct, inverse;
    std::vector<complexe> sortie;
  };
  travail preparer() const { return {direct, inverse, std::vector<complexe>(nx)}; }
  void operator()(travail& w, std::size_t i0, std::size_t m, complexe* lignes) const {
    for (std::size_t t = 0; t < m; ++t) {
      complexe* ligne = lignes + t * nx;
      w.direct.transform(ligne, w.sortie.data());
      filtre(i0 + t, w.sortie.data());
      w.inverse.transform(w.sortie.data(), ligne);
    }
  }
};

}  // namespace

void transformer_2d_miroir(portee_appel& portee, double* r, std::size_t ny, std::size_t nx) {
  if (ny < 2 || nx < 2) return;
  colonnes_cosinus(portee, r, r, ny, nx, 1.0);
  const plan_cosinus modele_lignes = preparer_cosinus(nx);
  sur_les_lignes(portee, r, ny, nx, lignes_cosinus{modele_lignes, nullptr});
}

void filtrer_2d_miroir(portee_appel& portee, const double* champ, std::size_t ny, std::size_t nx,
                       const filtre_ligne<double>& filtre, double* sortie) {
  colonnes_cosinus(portee, champ, sortie, ny, nx, 1.0);
  const plan_cosinus modele_lignes = preparer_cosinus(nx);
  sur_les_lignes(portee, sortie, ny, nx, lignes_cosinus{modele_lignes, &filtre});
  const double total = 4.0 * static_cast<double>(ny - 1) * static_cast<double>(nx - 1);
  colonnes_cosinus(portee, sortie, sortie, ny, nx, total);
}

std::size_t taille_demi_spectre(std::size_t ny, std::size_t nx) { return (ny / 2 + 1) * nx; }

void filtrer_2d_periodique(portee_appel& portee, const double* champ, std::size_t ny, std::size_t nx,
                           const filtre_ligne<complexe>& filtre, double* sortie) {
  const std::size_t my = ny / 2 + 1;
  tableau_complexe F(taille_demi_spectre(ny, nx));
  const kissfft<double> colonnes_directes(ny, false), colonnes_inverses(ny, true);
  // Columns 2q and 2q + 1 as the real and imaginary parts of one transform, their modes
  // u = 0 .. ny / 2 kept.
  sur_les_paires_de_colonnes(portee, nx, colonnes_directes, ny, [&](const kissfft<double>& fft, std::size_t j0, bool paire,
                                                                     std::vector<complexe>& z, std::vector<complexe>& Z) {
    for (std::size_t i = 0; i < ny; ++i) z[i] = complexe(champ[i + j0 * ny], paire ? champ[i + (j0 + 1) * ny] : 0.0);
    fft.transform(z.data(), Z.data());
    for (std::size_t u = 0; u < my; ++u) {
      complexe A, B;
      separer(Z[u], Z[u == 0 ? 0 : ny - u], A, B);
      F[u + j0 * my] = A;
      if (paire) F[u + (j0 + 1) * my] = B;
    }
  });
  const kissfft<double> lignes_directes(nx, false), lignes_inverses(nx, true);
  sur_les_lignes(portee, F.data(), my, nx, lignes_filtrees{lignes_directes, lignes_inverses, filtre, nx});
  // Back along the columns: the modes beyond ny / 2 are the conjugates of those below,
  // and the real modes (u = 0 and, ny even, ny / 2) are taken as their real parts.
  const double total = static_cast<double>(ny) * static_cast<double>(nx);
  sur_les_paires_de_colonnes(portee, nx, colonnes_inverses, ny, [&](const kissfft<double>& fft, std::size_t j0, bool paire,
                                                                     std::vector<complexe>& z, std::vector<complexe>& Z) {
    for (std::size_t u = 0; u < my; ++u) {
      const complexe A = F[u + j0 * my], B = paire ? F[u + (j0 + 1) * my] : complexe(0.0, 0.0);
      if (u == 0 || 2 * u == ny) {
        Z[u] = complexe(A.real(), B.real());
        continue;
      }
      Z[u] = complexe(A.real() - B.imag(), A.imag() + B.real());
      Z[ny - u] = complexe(A.real() + B.imag(), B.real() - A.imag());
    }
    fft.transform(Z.data(), z.data());
    for (std::size_t i = 0; i < ny; ++i) sortie[i + j0 * ny] = z[i].real() / total;
    if (paire)
      for (std::size_t i = 0; i < ny; ++i) sortie[i + (j0 + 1) * ny] = z[i].imag() / total;
  });
}

void transformer_2d(portee_appel& portee, complexe* a, std::size_t ny, std::size_t nx, bool inverse) {
  if (ny == 0 || nx == 0) return;
  // A transform keeps a scratch buffer for its prime factors above 5: each task works
  // on a copy of its own.
  const kissfft<double> modele_colonnes(ny, inverse), modele_lignes(nx, inverse);
  par_blocs(portee, nx, 1, [&](std::size_t debut, std::size_t fin) {
    const kissfft<double> fft_colonnes = modele_colonnes;
    std::vector<complexe> sortie(ny);
    for (std::size_t j = debut; j < fin; ++j) {
      complexe* colonne = a + j * ny;
      fft_colonnes.transform(colonne, sortie.data());
      std::copy(sortie.begin(), sortie.end(), colonne);
    }
  });
  sur_les_lignes(portee, a, ny, nx, lignes_transformees{modele_lignes, nx});
}

double frequence_discrete(std::size_t a, std::size_t n) {
  const double f = a <= n / 2 ? static_cast<double>(a) : static_cast<double>(a) - static_cast<double>(n);
  return f / static_cast<double>(n);
}

}  // namespace cascade
