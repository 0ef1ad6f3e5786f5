#pragma once
// The field of a set of draws recomputed node by node, pulse by pulse, from the kernel
// formulas: the shaper terms ln(W')·p summed first, one exponentiation, then the other
// multipliers in draw order. Nothing here goes through the library's field
// accumulation or its kernels; only the spline coefficients and the cubic roots of the
// outline code are borrowed. Each expression keeps the grouping of the formulas, so the
// result is expected to match the plug-ins bit for bit.
//
// Beside it, the geometric signed distance of a node to the support's edge for the
// shapes that have a closed form, to tell which nodes rounding cannot flip.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "tirages/constantes.h"
#include "spline/spline.h"
#include "tirages/tirage.h"
#include "zones/listes_essai.h"

namespace oracle {

using cascade::tirage;

// A pulse outline (motif 5 or 6) in the pulse's own frame, as given.
struct contour {
  std::vector<double> x, y;
  int32_t motif = 6;
  bool tourne = false;  // the zone's angle flag: every pulse turns it by its own angle
};

// The shape records that the draws' indice_forme select, by kind.
struct formes {
  std::vector<contour> contours;               // motifs 5 and 6
  std::vector<std::array<double, 3>> ellipses;  // semi-major axis, focal distance, angle
  std::vector<std::vector<double>> profils;     // motif 8 samples
};

// The shape records of a packed zone list, read from its bytes in zone order.
inline formes formes_de_liste(const std::vector<double>& liste) {
  using essai_zones::lire_octets;
  formes f;
  const int n_zones = lire_octets<uint8_t>(liste, 0);
  for (int i = 0; i < n_zones; ++i) {
    const std::size_t m = essai_zones::octet_motif(liste, i);
    const int motif = lire_octets<uint8_t>(liste, m);
    const bool angle = lire_octets<uint8_t>(liste, m + 1) != 0;
    const int32_t h = lire_octets<int32_t>(liste, m + 4);
    std::vector<double> donnees(static_cast<std::size_t>(h));
    for (int32_t k = 0; k < h; ++k) donnees[k] = lire_octets<double>(liste, m + 8 + 8 * k);
    if (motif == 5 || motif == 6) {
      const std::size_t n = donnees.size() / 2;
      f.contours.push_back({std::vector<double>(donnees.begin(), donnees.begin() + n),
                            std::vector<double>(donnees.begin() + n, donnees.begin() + 2 * n),
                            motif, angle});
    } else if (motif == 7) {
      f.ellipses.push_back({donnees[0], donnees[1], donnees[2]});
    } else if (motif == 8) {
      f.profils.push_back(donnees);
    }
  }
  return f;
}

inline bool code_shaper(int code) { return code == 3 || code == 4 || code == 8; }

// The inclusive node ranges of the pulse's square support of side r on an nx × ny grid;
// empty (min > max) when it reaches no node.
struct bornes {
  int32_t i_min, i_max, j_min, j_max;
  bool contient(int32_t i, int32_t j) const {
    return i_min <= i && i <= i_max && j_min <= j && j <= j_max;
  }
};

inline bornes bornes_noeuds(const tirage& t, double dx, int32_t nx, int32_t ny) {
  const double h = t.r * 0.5;
  return {std::max(0, static_cast<int32_t>(std::ceil((t.x - h) / dx))),
          std::min(nx - 1, static_cast<int32_t>(std::floor((t.x + h) / dx))),
          std::max(0, static_cast<int32_t>(std::ceil((t.y - h) / dx))),
          std::min(ny - 1, static_cast<int32_t>(std::floor((t.y + h) / dx)))};
}

// One polygon edge: slope, value at x = 0, y range.
struct arete {
  double pente, ordonnee, y_min, y_max;
};

// One pulse with its outline placed: turned points, polygon edges or spline segments.
struct impulsion {
  tirage t;
  std::vector<double> xs, ys;
  std::vector<arete> aretes;
  std::vector<cascade::coeffs_segment> cx, cy;
};

inline impulsion preparer(const tirage& t, const formes& f) {
  impulsion p{t, {}, {}, {}, {}, {}};
  if (t.code_noyau != 5 && t.code_noyau != 6) return p;
  const contour& c = f.contours.at(t.indice_forme);
  p.xs = c.x;
  p.ys = c.y;
  if (c.tourne) {  // clockwise by theta
    const double co = std::cos(t.theta), si = std::sin(t.theta);
    for (std::size_t m = 0; m < c.x.size(); ++m) {
      p.xs[m] = c.x[m] * co + c.y[m] * si;
      p.ys[m] = c.y[m] * co - c.x[m] * si;
    }
  }
  const int32_t n = static_cast<int32_t>(p.xs.size());
  if (t.code_noyau == 5) {
    // Edge k joins points k and k + 1 (mod n); a horizontal edge first lowers its start
    // point by 1e-12, and later edges see the lowered value.
    for (int32_t k = 0; k < n; ++k) {
      const int32_t k1 = (k + 1) % n;
      if (p.ys[k1] == p.ys[k]) p.ys[k] = p.ys[k] - 1e-12;
      arete e;
      e.pente = p.xs[k1] == p.xs[k] ? 1e12 : (p.ys[k1] - p.ys[k]) / (p.xs[k1] - p.xs[k]);
      e.ordonnee = p.ys[k] - e.pente * p.xs[k];
      e.y_min = p.ys[k] < p.ys[k1] ? p.ys[k] : p.ys[k1];
      e.y_max = p.ys[k] > p.ys[k1] ? p.ys[k] : p.ys[k1];
      p.aretes.push_back(e);
    }
  } else if (n > 1) {
    p.cx.resize(n - 1);
    p.cy.resize(n - 1);
    cascade::coeffs_spline(p.xs.data(), p.cx.data(), n);
    cascade::coeffs_spline(p.ys.data(), p.cy.data(), n);
  }
  return p;
}

// What a pulse does to the node at offset (dX, dY) from its centre: nothing, or a factor
// (W for a multiplicative pulse, the term ln(W')·p for a shaper).
struct effet {
  bool couvre = false;
  double valeur = 0.0;
};

inline effet effet_noeud(const impulsion& p, const formes& f, double dX, double dY) {
  const tirage& t = p.t;
  const double r = t.r;
  const double d2 = dX * dX + dY * dY;
  const bool disque = d2 < (r * r) * 0.25;
  const double l = std::log(t.W == 0.0 ? 1e-12 : t.W);
  switch (t.code_noyau) {
    case 0:
      return {true, t.W};
    case 1: {
      const double h = r * 0.35355339059327, c = std::cos(t.theta), s = std::sin(t.theta);
      const double u = c * dX + s * dY, v = s * dX - c * dY;
      return {std::fabs(u) <= h && std::fabs(v) <= h, t.W};
    }
    case 2:
      return {disque, t.W};
    case 3: {
      if (!disque) return {};
      const double k = std::cos((std::sqrt(d2) * cascade::pi_decimal) / r);
      return {true, l * (k * k)};
    }
    case 4: {
      if (!disque) return {};
      const double q = d2 / ((r * r) * 0.25);
      return {true, l * std::exp(1.0 - 1.0 / (1.000000000001 - q * q))};
    }
    case 5: {
      int compte = 0;
      for (const arete& e : p.aretes) {
        const double L = e.pente * dX + e.ordonnee * r;
        compte += dY <= L && L >= r * e.y_min && L <= r * e.y_max;
      }
      return {compte % 2 == 1, t.W};
    }
    case 6: {
      const double Xn = dX / r;
      int compte = 0;
      for (std::size_t m = 0; m < p.cx.size(); ++m) {
        double racines[3];
        const int32_t nr = cascade::racines(p.xs[m] - Xn, p.cx[m], racines);
        for (int32_t k = 0; k < nr; ++k) {
          const double u = racines[k];
          if (!(u >= 0.0 && u <= 1.0)) continue;
          const cascade::coeffs_segment& s = p.cy[m];
          compte += dY <= r * (((s.d * u + s.c) * u + s.b) * u + p.ys[m]);
        }
      }
      return {compte % 2 == 1, t.W};
    }
    case 7: {
      const std::array<double, 3>& e = f.ellipses.at(t.indice_forme);
      const double alpha = t.angle == 0 ? e[2] : t.theta;
      const double fx = (e[1] * r) * std::cos(alpha), fy = (e[1] * r) * std::sin(alpha);
      const double d1 = std::sqrt((dX - fx) * (dX - fx) + (dY - fy) * (dY - fy));
      const double d2f = std::sqrt((dX + fx) * (dX + fx) + (dY + fy) * (dY + fy));
      return {d1 + d2f <= (r + r) * e[0], t.W};
    }
    case 8: {
      if (!disque) return {};
      const std::vector<double>& v = f.profils.at(t.indice_forme);
      const int32_t n = static_cast<int32_t>(v.size());
      if (n == 1) return {true, l * v[0]};  // a single sample: flat
      const double rho = std::sqrt(d2) / r;
      const double u = (rho + rho) * (n - 1);
      const int32_t k = std::min(static_cast<int32_t>(u), n - 2);
      return {true, l * (v[k] + (u - k) * (v[k + 1] - v[k]))};
    }
  }
  return {};
}

// The field on nx × ny nodes of step dx, column by column. Draws whose support misses
// the grid cover no node.
inline std::vector<double> champ(const std::vector<tirage>& tirages, const formes& f,
                                 int32_t nx, int32_t ny, double dx) {
  std::vector<impulsion> impulsions;
  std::vector<bornes> b;
  for (const tirage& t : tirages) {
    impulsions.push_back(preparer(t, f));
    b.push_back(bornes_noeuds(t, dx, nx, ny));
  }
  std::vector<double> Qr(static_cast<std::size_t>(nx) * ny);
  for (int32_t i = 0; i < nx; ++i)
    for (int32_t j = 0; j < ny; ++j) {
      double somme = 0.0;
      for (std::size_t k = 0; k < impulsions.size(); ++k) {
        const impulsion& p = impulsions[k];
        if (!code_shaper(p.t.code_noyau) || !b[k].contient(i, j)) continue;
        const effet e = effet_noeud(p, f, i * dx - p.t.x, j * dx - p.t.y);
        if (e.couvre) somme = somme + e.valeur;
      }
      double v = std::exp(somme);
      for (std::size_t k = 0; k < impulsions.size(); ++k) {
        const impulsion& p = impulsions[k];
        if (code_shaper(p.t.code_noyau) || !b[k].contient(i, j)) continue;
        const effet e = effet_noeud(p, f, i * dx - p.t.x, j * dx - p.t.y);
        if (e.couvre) v = v * e.valeur;
      }
      Qr[static_cast<std::size_t>(i) * ny + j] = v;
    }
  return Qr;
}

// Draws moved into the coordinates of a frame whose lower-left corner is (x0, y0).
inline std::vector<tirage> decales(std::vector<tirage> tirages, double x0, double y0) {
  for (tirage& t : tirages) {
    t.x -= x0;
    t.y -= y0;
  }
  return tirages;
}

// Signed distance from the node at offset (dX, dY) to the edge of the pulse's support,
// negative inside, from the shape's geometry (turned square of side r/√2, disc of
// diameter r, ellipse by its foci); NaN for outlines, which have no closed form here.
// The axis-aligned square is the whole bounding square.
inline double ecart_au_bord(const tirage& t, const formes& f, double dX, double dY) {
  const double r = t.r;
  switch (t.code_noyau) {
    case 0:
      return std::max(std::fabs(dX), std::fabs(dY)) - r / 2;
    case 1: {
      const double u = std::cos(t.theta) * dX + std::sin(t.theta) * dY;
      const double v = std::sin(t.theta) * dX - std::cos(t.theta) * dY;
      return std::max(std::fabs(u), std::fabs(v)) - r * std::sqrt(2.0) / 4;
    }
    case 2:
    case 3:
    case 4:
    case 8:
      return std::hypot(dX, dY) - r / 2;
    case 7: {
      // The focal sum's excess is not a distance, but it bounds one: half of it is at
      // most the distance to the curve.
      const std::array<double, 3>& e = f.ellipses.at(t.indice_forme);
      const double alpha = t.angle ? t.theta : e[2];
      const double fx = e[1] * r * std::cos(alpha), fy = e[1] * r * std::sin(alpha);
      const double somme = std::hypot(dX - fx, dY - fy) + std::hypot(dX + fx, dY + fy);
      return (somme - 2 * e[0] * r) / 2;
    }
  }
  return std::numeric_limits<double>::quiet_NaN();
}

}  // namespace oracle
