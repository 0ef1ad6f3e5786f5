#pragma once
// Hand-made zone lists and draw matrices for the zoom and composition tests, and readers
// of the plug-ins' outputs.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "tirages/constantes.h"
#include "hote_local.h"
#include "spline/spline.h"
#include "tirages/tirage.h"
#include "zones/zones.h"
#include "modes_essai.h"

namespace essai {

using cascade::tirage;

// One zone of a hand-made list; law 2 (Temp 1) by default.
struct zone_essai {
  std::vector<double> x, y;  // outline, empty for a zone without one
  int32_t motif = 2;
  int32_t angle = 0;
  double densite = 1.0;
  int32_t type_loi = 2;
  double a = 1.0;
  double b = 0.0;  // sigma2 of law 1
  int8_t parent = -1;
  uint8_t vide = 0;
};

// Closed outline of n + 1 points on a circle.
inline zone_essai cercle(double cx, double cy, double rayon, int n = 12) {
  zone_essai z;
  for (int k = 0; k <= n; ++k) {
    const double a = cascade::deux_pi_decimal * (k % n) / n;
    z.x.push_back(cx + rayon * std::cos(a));
    z.y.push_back(cy + rayon * std::sin(a));
  }
  return z;
}

// The zone z with another motif and parent.
inline zone_essai de_motif(zone_essai z, int motif, int8_t parent = -1) {
  z.motif = motif;
  z.parent = parent;
  return z;
}

inline const double profil_essai[3] = {1.0, 0.5, 0.0};

// The packed list of these zones; motif 7 zones get an ellipse record, motif 8 zones a
// three-sample profile.
inline std::vector<double> liste_de(std::vector<zone_essai> zones, int32_t n_shapers) {
  cascade::tables_zones t;
  for (zone_essai& e : zones) {
    cascade::zone z;
    z.n_points = static_cast<int32_t>(e.x.size());
    z.x = e.x.empty() ? nullptr : e.x.data();
    z.y = e.y.empty() ? nullptr : e.y.data();
    z.motif = essai::motif(e.motif);
    z.angle = e.angle;
    z.code_noyau = cascade::code_noyau_de(z.motif, e.angle);
    z.loi.type_loi = essai::type_loi(e.type_loi);
    z.loi.a = e.a;
    z.loi.b = e.b;
    z.loi.densite = e.densite;
    z.parent = e.parent;
    z.vide = e.vide;
    if (e.motif == 7) {
      z.indice_forme = static_cast<int32_t>(t.ellipses.size());
      t.ellipses.push_back({0.4, 0.1, 0.3});
    }
    if (e.motif == 8) {
      z.indice_forme = static_cast<int32_t>(t.shapers.size());
      t.shapers.push_back({3, profil_essai});
    }
    t.zones.push_back(z);
  }
  std::vector<double> liste(cascade::longueur_liste_zones(t));
  cascade::ecrire_liste_zones(t, n_shapers, liste.data());
  return liste;
}

inline tirage tir(double x, double y, double r, int motif, int zone, int forme = 0,
                  double W = 1.5) {
  tirage t{};
  t.x = x;
  t.y = y;
  t.r = r;
  t.W = W;
  t.theta = 0.0;
  t.motif = static_cast<uint8_t>(motif);
  t.angle = 0;
  t.code_noyau = static_cast<int16_t>(cascade::code_noyau_de(essai::motif(motif), 0));
  t.indice_zone = static_cast<int16_t>(zone);
  t.indice_forme = static_cast<int16_t>(forme);
  return t;
}

inline hote_local::tableau matrice(const std::vector<tirage>& tirages) {
  hote_local::tableau m = hote_local::doubles(6, tirages.size());
  if (!tirages.empty()) std::memcpy(mxGetPr(m.get()), tirages.data(), 48 * tirages.size());
  return m;
}

inline std::vector<tirage> tirages_de(const mxArray* m) {
  std::vector<tirage> t(mxGetN(m));
  if (!t.empty()) std::memcpy(t.data(), mxGetPr(m), 48 * t.size());
  return t;
}

// An output list unpacked on its own copy.
struct liste_lue {
  std::vector<double> donnees;
  cascade::tables_zones tables;
  int32_t n_shapers = 0;
  explicit liste_lue(const mxArray* a) : liste_lue(hote_local::valeurs(a)) {}
  explicit liste_lue(std::vector<double> v) : donnees(std::move(v)) {
    std::memcpy(&n_shapers, reinterpret_cast<const unsigned char*>(donnees.data()) + 4, 4);
    cascade::lire_liste_zones(donnees.data(), tables);
  }
  ~liste_lue() { cascade::liberer_memoire_zones(tables, false); }
  liste_lue(const liste_lue&) = delete;
  liste_lue& operator=(const liste_lue&) = delete;
  const std::vector<cascade::zone>& zones() const { return tables.zones; }
};

// Whether (x, y) lies inside a zone's outline, by the outline's own spline.
inline bool dans_zone(const cascade::zone& z, double x, double y) {
  const int32_t n = z.n_points;
  std::vector<cascade::coeffs_segment> cx(n - 1), cy(n - 1);
  cascade::coeffs_spline(z.x, cx.data(), n);
  cascade::coeffs_spline(z.y, cy.data(), n);
  return cascade::appartient_forme(cx.data(), cy.data(), z.x, z.y, n, x, y) != 0;
}

// Every draw names an existing zone of its own kind and an existing shape record, and
// the header's n_shapers draws are the shapers, leading.
inline void verifier_coherence(const std::vector<tirage>& tirages, const liste_lue& liste) {
  const auto& t = liste.tables;
  ASSERT_GE(liste.n_shapers, 0);
  ASSERT_LE(static_cast<std::size_t>(liste.n_shapers), tirages.size());
  for (std::size_t k = 0; k < tirages.size(); ++k) {
    const tirage& d = tirages[k];
    ASSERT_GE(d.indice_zone, 0) << "draw " << k;
    ASSERT_LT(static_cast<std::size_t>(d.indice_zone), t.zones.size()) << "draw " << k;
    const cascade::zone& z = t.zones[d.indice_zone];
    EXPECT_EQ(motif_de(d), z.motif) << "draw " << k;
    EXPECT_EQ(noyau_de(d), z.code_noyau) << "draw " << k;
    if (d.motif >= 5) {
      EXPECT_EQ(d.indice_forme, z.indice_forme) << "draw " << k;
    }
    const std::size_t n_records = d.motif == 5 || d.motif == 6 ? t.formes.size()
                                  : d.motif == 7             ? t.ellipses.size()
                                  : d.motif == 8             ? t.shapers.size()
                                                             : 1;
    EXPECT_LT(static_cast<std::size_t>(d.indice_forme), n_records) << "draw " << k;
    EXPECT_EQ(cascade::est_shaper(d.motif) != 0, static_cast<int32_t>(k) < liste.n_shapers)
        << "draw " << k;
  }
  for (std::size_t i = 1; i < t.zones.size(); ++i)
    EXPECT_TRUE(t.zones[i].parent == -1 ||
                (t.zones[i].parent >= 0 && static_cast<std::size_t>(t.zones[i].parent) < i));
}

}  // namespace essai
