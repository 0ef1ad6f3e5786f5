// The plain and the threaded paths side by side in one run: each case is called through
// our host on the plain path (CASCADE_CHEMIN=simple) and on the threaded path at the
// thread counts asked for, with the same seed, and every output is checked byte for
// byte against the plain path's. Prints the best time of each line, its ratio to the
// plain path, the phase times of the simulations (the field phase alone for the zoom;
// "other" is the rest of the call: checks, host, thread setting, and for the zoom its
// draws and masks), the peak memory of the call beyond the memory held before it and
// beyond its outputs (extra MiB), and the targets.
//
//   banc_cascade [--cas=nom,...] [--fils=defaut,2,1] [--repetitions=N] [--liste]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "banc.h"

using namespace banc;

namespace {

struct options {
  std::vector<std::string> cas;                      // empty: every case
  std::vector<std::string> fils = {"defaut", "2", "1"};
  int repetitions = 3;
  bool liste = false;
};

std::vector<std::string> decouper(const std::string& texte) {
  std::vector<std::string> morceaux;
  std::stringstream flux(texte);
  for (std::string m; std::getline(flux, m, ',');)
    if (!m.empty()) morceaux.push_back(m);
  return morceaux;
}

bool lire_options(int argc, char** argv, options& o) {
  for (int k = 1; k < argc; ++k) {
    const std::string a = argv[k];
    auto valeur = [&](const char* cle) -> const char* {
      const std::size_t n = std::strlen(cle);
      return a.compare(0, n, cle) == 0 ? a.c_str() + n : nullptr;
    };
    if (const char* v = valeur("--cas=")) o.cas = decouper(v);
    else if (const char* v = valeur("--fils=")) o.fils = decouper(v);
    else if (const char* v = valeur("--repetitions=")) o.repetitions = std::max(1, std::atoi(v));
    else if (a == "--liste") o.liste = true;
    else return false;
  }
  for (const std::string& f : o.fils)
    if (f != "defaut" && std::atoi(f.c_str()) < 1) return false;
  return true;
}

constexpr double non_mesure = 1e300;
constexpr double secondes_simple_une_fois = 5.0;

// One line of a case: the plain path, or the threaded path with CASCADE_THREADS unset
// ("defaut") or set to a count.
struct ligne_banc {
  bool simple = false;
  std::string fils;
  int32_t n_fils = 1;      // threads the plug-ins use on this line
  double secondes = non_mesure;
  double pic = -1.0;
  double octets_sorties = 0.0;
  double phases[n_phases];
  std::string nom() const { return simple ? "plain" : "threads=" + fils; }
};

void appliquer(const ligne_banc& l) {
  unsetenv("CASCADE_CHEMIN");
  unsetenv("CASCADE_THREADS");
  if (l.simple) setenv("CASCADE_CHEMIN", "simple", 1);
  else if (l.fils != "defaut") setenv("CASCADE_THREADS", l.fils.c_str(), 1);
}

std::string charge() {
  std::ifstream f("/proc/loadavg");
  std::string a, b, c;
  f >> a >> b >> c;
  return a + " " + b + " " + c;
}

struct cible {
  std::string quoi;
  double mesure;
  double seuil;
};

// The targets of a threaded line running on min(threads, cores) cores.
std::vector<cible> cibles_de(const cas_banc& c, int32_t coeurs, double ratio, double ratio_champ) {
  std::vector<cible> cibles;
  if (c.cible == genre_cible::chemin_unique) return cibles;
  if (coeurs <= 1) {
    cibles.push_back({"call no slower than plain", ratio, 1.0});
    return cibles;
  }
  if (c.cible == genre_cible::aucune) return cibles;
  if (c.cible == genre_cible::zoom) {
    if (coeurs >= 16) cibles.push_back({"call", ratio, 8.0});
    return cibles;
  }
  const bool spline = c.cible == genre_cible::spline_tournante;
  if (coeurs >= 16) cibles.push_back({"call", ratio, spline ? 60.0 : 10.0});
  else if (coeurs == 2) cibles.push_back({"call", ratio, spline ? 12.0 : 1.8});
  if (c.avec_phases) cibles.push_back({"field", ratio_champ, 0.75 * coeurs});
  return cibles;
}

std::string texte_cibles(const std::vector<cible>& cibles) {
  if (cibles.empty()) return "-";
  std::string t;
  char morceau[160];
  for (const cible& k : cibles) {
    std::snprintf(morceau, sizeof morceau, "%s%s %.2fx >= %.2fx %s", t.empty() ? "" : "; ",
                  k.quoi.c_str(), k.mesure, k.seuil, k.mesure >= k.seuil ? "met" : "NOT MET");
    t += morceau;
  }
  return t;
}

double mio(double octets) { return octets / (1024.0 * 1024.0); }

std::string texte_pic(double pic, double sorties) {
  if (pic < 0.0) return "n/a";
  char t[64];
  std::snprintf(t, sizeof t, "%.1f", mio(std::max(0.0, pic - sorties)));
  return t;
}

bool memes_vecteurs(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

bool memes_phases(const resultat_phases& a, const resultat_phases& b) {
  return memes_vecteurs(a.Qr, b.Qr) && memes_vecteurs(a.liste, b.liste) &&
         a.tirages.size() == b.tirages.size() &&
         std::memcmp(a.tirages.data(), b.tirages.data(),
                     a.tirages.size() * sizeof(cascade::tirage)) == 0;
}

struct ligne_resume {
  std::string cas, ligne, cibles;
  int32_t n_fils;
  double simple, parallele, ratio, ratio_champ, pic, octets_sorties;
};

// The field phase of a zoom line, from the outputs of one of its calls.
void mesurer_champ_zoom(const cas_banc& c, const hote_local::resultat& r, ligne_banc& l) {
  bool meme_champ = false;
  const double s = champ_du_zoom(r, c.dx_zoom, meme_champ);
  if (s >= 0.0) l.phases[champ] = std::min(l.phases[champ], s);
  if (!meme_champ)
    std::printf("   note: the field accumulated from the zoom's outputs differs from its own\n");
}

// Runs one case; false when a threaded line's outputs differ from the plain path's.
bool executer_cas(const cas_banc& c, const options& o, std::vector<ligne_resume>& resume) {
  std::printf("\n== %s: %s ==\n", c.nom.c_str(), c.description.c_str());
  std::fflush(stdout);
  const double debut_preparation = maintenant();
  const std::vector<hote_local::tableau> entrees = c.preparer();
  std::vector<const mxArray*> vues;
  for (const hote_local::tableau& t : entrees) vues.push_back(t.get());
  const hote_local::module m(c.module);
  std::printf("   inputs ready in %.2f s; load average %s\n", maintenant() - debut_preparation,
              charge().c_str());

  std::vector<ligne_banc> lignes(1 + o.fils.size());
  lignes[0].simple = true;
  for (std::size_t k = 0; k < o.fils.size(); ++k) lignes[k + 1].fils = o.fils[k];
  for (ligne_banc& l : lignes) {
    std::fill(l.phases, l.phases + n_phases, non_mesure);
    appliquer(l);
    l.n_fils = l.simple ? 1 : cascade::lire_reglage_fils().n_fils;
  }
  setenv("CASCADE_GRAINE", std::to_string(c.graine).c_str(), 1);

  // Every line makes two calls in a row, each compared with the plain path's call of the
  // same rank (a seeded call depends on its inputs and its seed alone, so all agree).
  hote_local::resultat reference[2];
  resultat_phases reference_phases;
  int32_t impulsions = -1;
  for (int rep = 0; rep < o.repetitions; ++rep) {
    for (std::size_t k = 0; k < lignes.size(); ++k) {
      ligne_banc& l = lignes[k];
      // A plain path that takes seconds a call is measured in the first round only.
      if (l.simple && rep > 0 && l.secondes > secondes_simple_une_fois) continue;
      appliquer(l);
      for (int parite = 0; parite < 2; ++parite) {
        mesure_appel mesure = mesurer_appel(m, c.nlhs, vues);
        if (mesure.resultat.erreur || mesure.resultat.exception_etrangere) {
          std::printf("   FAILED: %s refused the call on %s: %s\n", c.module.c_str(),
                      l.nom().c_str(), mesure.resultat.message.c_str());
          return false;
        }
        l.secondes = std::min(l.secondes, mesure.secondes);
        l.pic = std::max(l.pic, mesure.pic_octets);
        l.octets_sorties = mesure.octets_sorties;
        if (c.dx_zoom > 0.0 && parite == 1) mesurer_champ_zoom(c, mesure.resultat, l);
        if (k == 0 && rep == 0) {
          if (c.nlhs == 3)
            impulsions = static_cast<int32_t>(mxGetN(mesure.resultat.sorties[1].get()));
          reference[parite] = std::move(mesure.resultat);
        } else if (!memes_octets(reference[parite], mesure.resultat)) {
          std::printf("   FAILED: the outputs on %s differ from the plain path's (call %d)\n",
                      l.nom().c_str(), parite + 1);
          return false;
        }
      }
      if (!c.avec_phases) continue;
      resultat_phases p = executer_phases(c.simulation, c.graine);
      for (int f = 0; f < n_phases; ++f) l.phases[f] = std::min(l.phases[f], p.secondes[f]);
      if (k == 0 && rep == 0) {
        if (p.n != impulsions) {
          std::printf("   FAILED: the phases keep %d pulses, the call %d\n", p.n, impulsions);
          return false;
        }
        std::printf("   %d x %d nodes, %d candidates, %d pulses\n", p.ny, p.nx, p.N, p.n);
        reference_phases = std::move(p);
      } else if (!memes_phases(reference_phases, p)) {
        std::printf("   FAILED: the phases on %s differ from the plain path's\n", l.nom().c_str());
        return false;
      }
    }
  }
  unsetenv("CASCADE_GRAINE");

  const int32_t coeurs = coeurs_disponibles();
  std::printf("   best of %d calls per line%s; every output byte-identical to the plain path's; "
              "%d cores available; load average %s\n",
              2 * o.repetitions,
              lignes[0].secondes > secondes_simple_une_fois && o.repetitions > 1
                  ? " (2 on the plain path, which takes seconds a call)"
                  : "",
              coeurs, charge().c_str());
  const bool avec_champ = c.avec_phases || c.dx_zoom > 0.0;
  std::printf("   %-16s %7s %9s %8s", "line", "threads", "call (s)", "ratio");
  if (avec_champ) {
    for (const char* nom : noms_phases) std::printf(" %13s", nom);
    std::printf(" %9s %11s", "other", "field ratio");
  }
  std::printf(" %10s %11s\n", "extra MiB", "outputs MiB");
  const ligne_banc& simple = lignes[0];
  for (const ligne_banc& l : lignes) {
    const double ratio = simple.secondes / l.secondes;
    const double ratio_champ = simple.phases[champ] / l.phases[champ];
    std::printf("   %-16s %7d %9.3f %7.2fx", l.nom().c_str(), l.n_fils, l.secondes, ratio);
    if (avec_champ) {
      double autre = l.secondes;
      for (double s : l.phases) {
        if (s == non_mesure) {
          std::printf(" %13s", "-");
          continue;
        }
        std::printf(" %13.4f", s);
        autre -= s;
      }
      std::printf(" %9.4f %10.2fx", autre, ratio_champ);
    }
    std::printf(" %10s %11.1f\n", texte_pic(l.pic, l.octets_sorties).c_str(),
                mio(l.octets_sorties));
    if (l.simple) continue;
    const std::string cibles =
        texte_cibles(cibles_de(c, std::min(l.n_fils, coeurs), ratio, ratio_champ));
    std::printf("   %-16s targets: %s\n", "", cibles.c_str());
    resume.push_back({c.nom, l.nom(), cibles, l.n_fils, simple.secondes, l.secondes, ratio,
                      avec_champ ? ratio_champ : -1.0, l.pic, l.octets_sorties});
  }
  std::fflush(stdout);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  options o;
  if (!lire_options(argc, argv, o)) {
    std::fprintf(stderr,
                 "usage: banc_cascade [--cas=nom,...] [--fils=defaut,2,1] [--repetitions=N] "
                 "[--liste]\n");
    return 2;
  }
  std::vector<cas_banc> tous = cas_connus();
  if (o.liste) {
    for (const cas_banc& c : tous) std::printf("%-14s %s\n", c.nom.c_str(), c.description.c_str());
    return 0;
  }
  std::vector<const cas_banc*> choisis;
  for (const cas_banc& c : tous)
    if (o.cas.empty() || std::find(o.cas.begin(), o.cas.end(), c.nom) != o.cas.end())
      choisis.push_back(&c);
  for (const std::string& nom : o.cas)
    if (std::none_of(tous.begin(), tous.end(), [&](const cas_banc& c) { return c.nom == nom; })) {
      std::fprintf(stderr, "unknown case %s (--liste lists them)\n", nom.c_str());
      return 2;
    }

  std::printf("cascade benchmark: plain path against threaded path, same seed, whole calls\n");
  std::printf("cores available %d, load average at start %s\n", coeurs_disponibles(),
              charge().c_str());
  std::vector<ligne_resume> resume;
  try {
    for (const cas_banc* c : choisis)
      if (!executer_cas(*c, o, resume)) return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "benchmark stopped: %s\n", e.what());
    return 1;
  }

  std::printf("\nSummary (load average at end %s)\n\n", charge().c_str());
  std::printf("| case | line | threads | plain (s) | threaded (s) | ratio | field ratio | "
              "peak beyond outputs (MiB) | targets |\n|---|---|---|---|---|---|---|---|---|\n");
  for (const ligne_resume& r : resume) {
    char champ_texte[32] = "-";
    if (r.ratio_champ >= 0.0) std::snprintf(champ_texte, sizeof champ_texte, "%.2f", r.ratio_champ);
    std::printf("| %s | %s | %d | %.3f | %.3f | %.2f | %s | %s | %s |\n", r.cas.c_str(),
                r.ligne.c_str(), r.n_fils, r.simple, r.parallele, r.ratio, champ_texte,
                texte_pic(r.pic, r.octets_sorties).c_str(), r.cibles.c_str());
  }
  return 0;
}
