// The cascade._geant extension: the Python glue of the passes that make a field tile by
// tile (cascade.geant). A Requete is a simulation's checked inputs with its shape tables;
// its methods run one pass each without the GIL, on the threads CASCADE_THREADS allows:
// each pass reads the settings as the plug-ins do and runs in a call scope of its own,
// so that passes on several threads at once share nothing.
// A generator state travels as the bytes of its record, so that a Dask task can carry it.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "alea/alea.h"
#include "contexte/contexte.h"
#include "desagregation/desagregation.h"
#include "geant/geant.h"
#include "lois/lois.h"
#include "parallele/parallele.h"
#include "simulation/simulation.h"
#include "tirages/motifs.h"
#include "tirages/plan_flux.h"
#include "zones/tables_zones.h"

namespace py = pybind11;

namespace {

using cascade::etat_mt;

etat_mt etat_de(const py::bytes& octets) {
  const std::string s = octets;
  if (s.size() != sizeof(etat_mt)) throw std::invalid_argument("etat de generateur invalide");
  etat_mt e;
  std::memcpy(&e, s.data(), sizeof e);
  if (e.mti < 0 || e.mti > cascade::mots_etat_mt)
    throw std::invalid_argument("etat de generateur invalide");
  return e;
}

py::bytes octets_de(const etat_mt& e) {
  return py::bytes(reinterpret_cast<const char*>(&e), sizeof e);
}

// Writes n bytes to the file chemin (replaced); an OSError when it cannot.
void ecrire_fichier(const std::string& chemin, const void* donnees, std::size_t n) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(chemin.c_str(), "wb"), &std::fclose);
  bool bon = f != nullptr && (n == 0 || std::fwrite(donnees, 1, n, f.get()) == n);
  if (f != nullptr) bon = std::fclose(f.release()) == 0 && bon;
  if (!bon) {
    py::gil_scoped_acquire avec_gil;
    PyErr_SetFromErrnoWithFilename(PyExc_OSError, chemin.c_str());
    throw py::error_already_set();
  }
}

// The routing's working memory, kept in the process from one block to the next (its
// pages are then touched once), one record per routing running at a time; liberer
// releases what no routing holds.
class reserve_memoires {
 public:
  std::unique_ptr<cascade::memoire_routage> prendre() {
    std::lock_guard<std::mutex> garde(verrou_);
    if (libres_.empty()) return std::make_unique<cascade::memoire_routage>();
    std::unique_ptr<cascade::memoire_routage> m = std::move(libres_.back());
    libres_.pop_back();
    return m;
  }
  void rendre(std::unique_ptr<cascade::memoire_routage> m) {
    std::lock_guard<std::mutex> garde(verrou_);
    libres_.push_back(std::move(m));
  }
  void liberer() {
    std::vector<std::unique_ptr<cascade::memoire_routage>> liberes;
    std::lock_guard<std::mutex> garde(verrou_);
    liberes.swap(libres_);
  }

 private:
  std::mutex verrou_;
  std::vector<std::unique_ptr<cascade::memoire_routage>> libres_;
};

reserve_memoires& reserve() {
  static reserve_memoires r;
  return r;
}

// A working memory lent for one routing, given back on every path.
class memoire_pretee {
 public:
  memoire_pretee() : m_(reserve().prendre()) {}
  ~memoire_pretee() { reserve().rendre(std::move(m_)); }
  memoire_pretee(const memoire_pretee&) = delete;
  memoire_pretee& operator=(const memoire_pretee&) = delete;
  cascade::memoire_routage* operator->() { return m_.get(); }
  cascade::memoire_routage& operator*() { return *m_; }

 private:
  std::unique_ptr<cascade::memoire_routage> m_;
};

// The compute settings of the environment, read as each plug-in call reads them.
cascade::reglage_lu reglage_de_l_environnement() {
  return cascade::lire_reglage_calcul(std::getenv("CASCADE_THREADS"), std::getenv("CASCADE_CHEMIN"),
                                      std::getenv("CASCADE_SIMD"));
}

// The scope of one pass: the environment's settings, for it alone, passed down to it.
class portee_passe : public cascade::portee_appel {
 public:
  portee_passe() : cascade::portee_appel(reglage_de_l_environnement().reglage) {}
};

// The vector forms of the environment's settings, for a walk of the stream outside a pass.
cascade::jeu_instructions formes_de_l_environnement() {
  return reglage_de_l_environnement().reglage.jeu;
}

// A simulation's inputs (2-D float64 arrays, as cascade's functions pass them), checked
// for a field made by tiles, with the arrays they view and the shape tables. Its passes
// only read it: several threads may run them at once.
class Requete {
 public:
  explicit Requete(const std::vector<py::array_t<double, py::array::f_style>>& entrees)
      : entrees_(entrees), formes_(std::make_unique<cascade::formes_simulation>()) {
    if (entrees_.size() != 8 && entrees_.size() != 9)
      throw std::invalid_argument("Il faut huit ou neuf entrees de simulation !");
    std::vector<cascade::hote::vue_entree> vues;
    for (const auto& a : entrees_) {
      if (a.ndim() != 2) throw std::invalid_argument("tableau a deux dimensions attendu");
      cascade::hote::vue_entree v;
      v.classe = cascade::hote::classe_element::reel_double;
      v.lignes = static_cast<std::size_t>(a.shape(0));
      v.colonnes = static_cast<std::size_t>(a.shape(1));
      v.dimensions[0] = v.lignes;
      v.dimensions[1] = v.colonnes;
      v.donnees = a.data();
      vues.push_back(v);
    }
    const char* refus = cascade::valider_entrees_simulation(
        static_cast<int>(vues.size()), vues.data(), p_, "Il faut neuf arguments en entree !",
        cascade::portee_simulation::par_tuiles);
    avertir_convergence_ = p_.avertir_convergence;
    if (refus != nullptr) throw std::invalid_argument(refus);
    cascade::preparer_formes(p_, *formes_);
  }

  const cascade::parametres_simulation& parametres() const { return p_; }
  bool avertir_convergence() const { return avertir_convergence_; }
  uint64_t candidats() const { return cascade::candidats_geant(p_); }
  const cascade::description_loi& loi() const {
    return *cascade::description_de_loi(p_.loi.type_loi);
  }

  // Where the blocks of the stream plan start, from the state before the first candidate
  // word, for blocks of candidats[b] candidates keeping gardes[b] pulses each (empty:
  // the candidates' starts alone): the candidates', the angles' and, for a law with
  // fixed words per pulse, the law's starts (None for law 1's pairs), then the state after
  // the candidates (no kept counts) or after the angle words.
  py::tuple departs(const py::bytes& debut, const std::vector<uint64_t>& candidats,
                    const std::vector<uint64_t>& gardes) const {
    const cascade::plan_flux::departs_blocs d =
        cascade::plan_flux::departs_par_blocs(loi(), etat_de(debut), candidats, gardes,
                                              formes_de_l_environnement());
    const auto liste = [](const std::vector<etat_mt>& etats) {
      py::list l;
      for (const etat_mt& e : etats) l.append(octets_de(e));
      return l;
    };
    py::object lois = py::none();
    if (cascade::plan_flux::mots_fixes_par_impulsion(loi())) lois = liste(d.loi);
    return py::make_tuple(liste(d.candidats), liste(d.angles), lois, octets_de(d.apres_angles));
  }

  uint64_t compter_gardes(const py::bytes& depart, uint64_t n) const {
    const etat_mt e = etat_de(depart);
    py::gil_scoped_release sans_gil;
    portee_passe portee;
    return cascade::compter_gardes(portee, p_, e, n);
  }

  // Routes a block and writes its pulses (72-byte records, grouped by tile) to the file
  // chemin; returns the tiles they reach with the first record and count of each. The
  // working memory is kept for the next block.
  py::tuple router(const py::bytes& candidats, uint64_t n_candidats, uint64_t rang,
                   const py::bytes& angles, const py::bytes& loi, uint64_t paires_avant,
                   int32_t cote_x, int32_t cote_y, const std::string& chemin) const {
    cascade::departs_bloc d;
    d.candidats = etat_de(candidats);
    d.n_candidats = n_candidats;
    d.rang = rang;
    d.angles = etat_de(angles);
    d.loi = etat_de(loi);
    d.paires_avant = paires_avant;
    const cascade::pavage_grille pavage = pavage_de(cote_x, cote_y);
    cascade::routage_bloc r;
    {
      py::gil_scoped_release sans_gil;
      memoire_pretee memoire;
      portee_passe portee;
      cascade::router_bloc(portee, p_, pavage, d, *memoire, r);
      ecrire_fichier(chemin, memoire->routees.data(),
                     memoire->routees.size() * sizeof(cascade::impulsion_routee));
    }
    return py::make_tuple(py::array_t<int64_t>(r.tuiles.size(), r.tuiles.data()),
                          py::array_t<int64_t>(r.debuts.size(), r.debuts.data()),
                          py::array_t<int64_t>(r.nombres.size(), r.nombres.data()));
  }

  // Tile t's field (rows × columns, column-major) from its routed pulses in rank order.
  using octets_contigus = py::array_t<uint8_t, py::array::c_style | py::array::forcecast>;
  py::array_t<double, py::array::f_style> champ_tuile(int64_t t, int32_t cote_x, int32_t cote_y,
                                                       const octets_contigus& routees) const {
    const cascade::pavage_grille pavage = pavage_de(cote_x, cote_y);
    if (t < 0 || t >= pavage.n_tuiles()) throw std::invalid_argument("tuile hors du pavage");
    const std::size_t octets = static_cast<std::size_t>(routees.size());
    if (octets % sizeof(cascade::impulsion_routee) != 0)
      throw std::invalid_argument("impulsions routees invalides");
    const std::size_t n = octets / sizeof(cascade::impulsion_routee);
    if (n > 2147483647u) throw std::invalid_argument("trop d'impulsions pour une tuile");
    // The records are read in place when their buffer is aligned for them (NumPy's
    // always is), else from a copy.
    const void* donnees = routees.data();
    std::vector<cascade::impulsion_routee> copie;
    if (reinterpret_cast<std::uintptr_t>(donnees) % alignof(cascade::impulsion_routee) != 0) {
      copie.resize(n);
      if (n > 0) std::memcpy(copie.data(), donnees, octets);
      donnees = copie.data();
    }
    const auto* r = static_cast<const cascade::impulsion_routee*>(donnees);
    const cascade::fenetre_grille f = cascade::fenetre_tuile(pavage, t);
    py::array_t<double, py::array::f_style> Qr({static_cast<py::ssize_t>(f.ny),
                                                static_cast<py::ssize_t>(f.nx)});
    double* sortie = Qr.mutable_data();
    {
      py::gil_scoped_release sans_gil;
      // Shape tables of the call's own: their turning scratch is rewritten.
      cascade::formes_simulation formes;
      cascade::preparer_formes(p_, formes);
      portee_passe portee;
      std::fill(sortie, sortie + static_cast<std::size_t>(f.nx) * f.ny, 0.0);
      cascade::champ_tuile(portee, p_, formes, f, r, n, sortie);
    }
    return Qr;
  }

  // The one-zone list of the simulation for n draws (all shapers for a shaper motif).
  py::array_t<double, py::array::f_style> liste_zones(int64_t n) const {
    if (n < 0 || n > 2147483647) throw std::invalid_argument("nombre de tirages invalide");
    const std::size_t l = cascade::longueur_liste_zones(formes_->tables);
    py::array_t<double, py::array::f_style> liste({py::ssize_t{1}, static_cast<py::ssize_t>(l)});
    std::fill(liste.mutable_data(), liste.mutable_data() + l, 0.0);
    const int32_t shapers = cascade::est_shaper(p_.motif) ? static_cast<int32_t>(n) : 0;
    cascade::ecrire_liste_zones(formes_->tables, shapers, liste.mutable_data());
    return liste;
  }

 private:
  cascade::pavage_grille pavage_de(int32_t cote_x, int32_t cote_y) const {
    cascade::pavage_grille p{p_.nx, p_.ny, cote_x, cote_y};
    if (!cascade::pavage_valide(p)) throw std::invalid_argument("cote de tuile invalide");
    return p;
  }

  std::vector<py::array_t<double, py::array::f_style>> entrees_;
  cascade::parametres_simulation p_;
  std::unique_ptr<cascade::formes_simulation> formes_;
  bool avertir_convergence_ = false;
};

// The conservation of one downscaled tile (cascade.geant_desagregation): F0, the tile's
// S · poids ((ny·facteur) × (nx·facteur), column by column), becomes F in place, given
// its coarse cells C (ny × nx) and its weights (or None), as a whole call of
// desagreger_champ on these cells conserves its time.
void conserver_tuile(const py::array_t<double, py::array::f_style>& C, double D, int32_t facteur,
                     double r_max, int32_t mode, const py::object& poids,
                     py::array_t<double, py::array::f_style>& F0) {
  if (C.ndim() != 2 || F0.ndim() != 2 || facteur < 2 || mode < 0 || mode > 2)
    throw std::invalid_argument("tuile de desagregation invalide");
  cascade::grille_desagregation g;
  g.ny = static_cast<std::size_t>(C.shape(0));
  g.nx = static_cast<std::size_t>(C.shape(1));
  g.D = D;
  g.facteur = facteur;
  g.r_max = r_max;
  if (static_cast<std::size_t>(F0.shape(0)) != g.lignes_fines() ||
      static_cast<std::size_t>(F0.shape(1)) != g.colonnes_fines())
    throw std::invalid_argument("tuile de desagregation invalide : F0 n'a pas la taille fine de C");
  py::array_t<double, py::array::f_style> w;
  if (!poids.is_none()) {
    w = poids.cast<py::array_t<double, py::array::f_style>>();
    if (w.ndim() != 2 || w.shape(0) != F0.shape(0) || w.shape(1) != F0.shape(1))
      throw std::invalid_argument("tuile de desagregation invalide : poids n'a pas la taille de F0");
  }
  const double* c = C.data();
  const double* p = poids.is_none() ? nullptr : w.data();
  double* f = F0.mutable_data();
  py::gil_scoped_release sans_gil;
  portee_passe portee;
  cascade::conserver(portee, g, static_cast<cascade::mode_conservation>(mode), c, p, f);
}

}  // namespace

PYBIND11_MODULE(_geant, m) {
  m.doc() = "The passes of a field made tile by tile (see cascade.geant).";
  m.attr("OCTETS_ETAT") = py::int_(sizeof(etat_mt));
  m.attr("OCTETS_IMPULSION") = py::int_(sizeof(cascade::impulsion_routee));
  m.def("semer", [](uint32_t graine) {
    etat_mt e;
    cascade::semer_etat(e, graine);
    return octets_de(e);
  }, "The generator's state seeded with graine, before its first word.");
  m.def("sauter", [](const py::bytes& etat, uint64_t n) {
    etat_mt e = etat_de(etat);
    const cascade::jeu_instructions formes = formes_de_l_environnement();
    {
      py::gil_scoped_release sans_gil;
      cascade::sauter_mots(e, n, formes);
    }
    return octets_de(e);
  }, "The state n words further on.");
  m.def("mots_paires", [](uint64_t n) { return cascade::plan_flux::mots_paires(n); },
        "The stream's words of n attempted polar pairs.");
  m.def("avertissements_reglage", [] { return reglage_de_l_environnement().avertissements; },
        "The warnings about CASCADE_THREADS, CASCADE_CHEMIN and CASCADE_SIMD, as a plug-in "
        "call gives them.");
  m.def("liberer_memoire", [] { reserve().liberer(); },
        "Releases the routing's working memory that no routing holds.");
  m.def("compter_paires", [](const py::bytes& etat, uint64_t n) {
    const etat_mt e = etat_de(etat);
    py::gil_scoped_release sans_gil;
    portee_passe portee;
    return cascade::compter_paires_acceptees(portee, e, n);
  }, "The polar pairs accepted among the n attempted from the state.");
  m.def("conserver_tuile", &conserver_tuile, py::arg("C"), py::arg("D"), py::arg("facteur"),
        py::arg("r_max"), py::arg("mode"), py::arg("poids"), py::arg("F0").noconvert(),
        "The conservation of a downscaled tile, in place on F0 (S times the weights).");
  py::class_<Requete>(m, "Requete")
      .def(py::init<const std::vector<py::array_t<double, py::array::f_style>>&>())
      .def_property_readonly("nx", [](const Requete& r) { return r.parametres().nx; })
      .def_property_readonly("ny", [](const Requete& r) { return r.parametres().ny; })
      .def_property_readonly("dx", [](const Requete& r) { return r.parametres().dx; })
      .def_property_readonly("type_loi", [](const Requete& r) {
        return static_cast<int>(r.parametres().loi.type_loi);
      })
      .def_property_readonly("shaper", [](const Requete& r) {
        return cascade::est_shaper(r.parametres().motif);
      })
      .def_property_readonly("avertir_convergence", &Requete::avertir_convergence)
      .def_property_readonly("candidats", &Requete::candidats)
      .def_property_readonly("paires_polaires", [](const Requete& r) {
        return !cascade::plan_flux::mots_fixes_par_impulsion(r.loi());
      })
      .def("departs", &Requete::departs)
      .def("compter_gardes", &Requete::compter_gardes)
      .def("router", &Requete::router)
      .def("champ_tuile", &Requete::champ_tuile)
      .def("liste_zones", &Requete::liste_zones);
}
