// The cascade._hote extension: the Python glue of the plug-ins. Python decides the class
// of each input (double, complex double, int32 or uint8); the inputs reach the plug-in
// as views of the NumPy buffers themselves (a copy only for an array that is not
// column-major of its class already), and each output is a zero-filled buffer that
// becomes a NumPy array without a copy. The computation runs without the GIL, so calls
// from several Python threads run at once. Whether a call takes its turn on its module
// follows what the plug-in says its calls share (hote/interface.h): nothing (the
// windows, whose seed is an input), the generator (a call that carries its own seed
// draws from a generator of its own and waits on nothing; the others take turns), or
// more (the pile file: every call takes turns).
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <atomic>
#include <chrono>
#include <complex>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "hote/interface.h"
#include "parallele/memoire_travail.h"
#include "hote_local.h"

namespace py = pybind11;

namespace {

using cascade::hote::classe_element;
using cascade::hote::vue_entree;

// One loaded module per plug-in for the whole process, so each keeps its state across
// calls, as it does in Octave; the count of loads lets callers check it. A call holds
// its module while it runs, so unloading during a call takes effect once it ends.
struct module_charge {
  hote_local::module module;
  std::mutex verrou;  // one call taking turns on this module at a time
  std::atomic<uint64_t> tours{0};  // calls that took their turn, for the tests
  explicit module_charge(const std::string& nom) : module(nom) {}
};

struct registre_modules {
  std::map<std::string, std::shared_ptr<module_charge>> modules;
  std::map<std::string, int> chargements;
};
registre_modules& registre() {  // touched with the GIL held only
  static registre_modules r;
  return r;
}

std::shared_ptr<module_charge> module_de(const std::string& nom) {
  std::shared_ptr<module_charge>& m = registre().modules[nom];
  if (!m) {
    m = std::make_shared<module_charge>(nom);
    ++registre().chargements[nom];
  }
  return m;
}

// Output buffers alive: those NumPy still holds, and nothing else between calls.
std::atomic<std::size_t> tampons_vivants{0};

struct liberer_tampon {
  void operator()(void* p) const {
    std::free(p);
    --tampons_vivants;
  }
};
using tampon = std::unique_ptr<void, liberer_tampon>;

// A zero-filled buffer of n elements of taille bytes (one byte at least, so that an
// empty array still has an address); null when memory cannot hold it.
tampon allouer(std::size_t n, std::size_t taille) {
  void* p = std::calloc(n == 0 ? 1 : n, taille);
  if (p == nullptr) return tampon();
  // A large buffer comes untouched from the system: large pages for the plug-in's threads.
  if (n * taille >= cascade::taille_grand_bloc) cascade::conseiller_grandes_pages(p, n * taille);
  ++tampons_vivants;
  return tampon(p);
}

// One output a call made.
struct sortie_creee {
  tampon donnees;
  classe_element classe = classe_element::reel_double;
  std::size_t lignes = 0, colonnes = 0;
};

// The host's side of one call: outputs, warnings and text kept until the call returns,
// the call's own CASCADE_GRAINE when the caller gives one. Touches no Python object, so
// it runs without the GIL.
class appel_python final : public cascade::hote::hote_appel {
 public:
  appel_python(int nlhs, const std::map<std::string, std::string>& variables)
      : sorties(static_cast<std::size_t>(std::max(nlhs, 1))), variables_(variables) {}

  double* creer_doubles(int position, std::size_t lignes, std::size_t colonnes) override {
    return static_cast<double*>(
        creer(position, lignes, colonnes, classe_element::reel_double, sizeof(double)));
  }
  std::int32_t* creer_entiers32(int position, std::size_t lignes, std::size_t colonnes) override {
    return static_cast<std::int32_t*>(
        creer(position, lignes, colonnes, classe_element::entier32, sizeof(std::int32_t)));
  }
  std::uint8_t* creer_octets(int position, std::size_t lignes, std::size_t colonnes) override {
    return static_cast<std::uint8_t*>(
        creer(position, lignes, colonnes, classe_element::non_signe8, 1));
  }
  void avertir(const char* identifiant, const char* message) override {
    avertissements.emplace_back(message, identifiant != nullptr ? identifiant : "");
  }
  void afficher(const char* t) override { texte += t; }
  const char* variable(const char* nom) override {
    const auto v = variables_.find(nom);
    return v != variables_.end() ? v->second.c_str() : std::getenv(nom);
  }

  std::vector<sortie_creee> sorties;
  std::vector<std::pair<std::string, std::string>> avertissements;  // (text, identifier)
  std::string texte;

 private:
  void* creer(int position, std::size_t lignes, std::size_t colonnes, classe_element classe,
              std::size_t taille) {
    sortie_creee& s = sorties.at(static_cast<std::size_t>(position));
    if (s.donnees) throw std::logic_error("case de sortie deja remplie");
    const bool trop = lignes != 0 && colonnes > SIZE_MAX / lignes / taille;
    s.donnees = trop ? tampon() : allouer(lignes * colonnes, taille);
    if (!s.donnees) throw hote_local::erreur_hote{hote_local::message_memoire_hote};
    s.classe = classe;
    s.lignes = lignes;
    s.colonnes = colonnes;
    return s.donnees.get();
  }
  const std::map<std::string, std::string>& variables_;
};

// The input views, and the converted arrays they view when NumPy had to make one.
struct entrees_vues {
  std::vector<vue_entree> vues;
  std::vector<py::array> gardees;
};

template <typename T>
vue_entree vue_reelle(const py::array& entree, classe_element classe,
                      std::vector<py::array>& gardees) {
  auto a = py::array_t<T, py::array::f_style | py::array::forcecast>::ensure(entree);
  if (!a || a.ndim() < 2 || a.ndim() > 3) throw std::invalid_argument("tableau a deux ou trois dimensions attendu");
  vue_entree v;
  v.classe = classe;
  v.lignes = static_cast<std::size_t>(a.shape(0));
  v.n_dimensions = static_cast<std::size_t>(a.ndim());
  for (py::ssize_t k = 0; k < a.ndim(); ++k) v.dimensions[k] = static_cast<std::size_t>(a.shape(k));
  v.colonnes = v.dimensions[1] * v.dimensions[2];
  // A stack of one page is a matrix, as Octave sees it.
  if (v.n_dimensions == 3 && v.dimensions[2] == 1) v.n_dimensions = 2;
  v.donnees = a.data();
  gardees.push_back(std::move(a));
  return v;
}

vue_entree vue_complexe(const py::array& entree) {
  if (entree.ndim() != 2) throw std::invalid_argument("tableau a deux dimensions attendu");
  vue_entree v;
  v.classe = classe_element::reel_double;
  v.complexe = true;  // refused by every plug-in, which never reads its values
  v.lignes = static_cast<std::size_t>(entree.shape(0));
  v.colonnes = static_cast<std::size_t>(entree.shape(1));
  v.dimensions[0] = v.lignes;
  v.dimensions[1] = v.colonnes;
  return v;
}

entrees_vues vues_de(const std::vector<py::array>& entrees) {
  entrees_vues e;
  e.vues.reserve(entrees.size());
  for (const py::array& a : entrees) {
    if (py::isinstance<py::array_t<double>>(a))
      e.vues.push_back(vue_reelle<double>(a, classe_element::reel_double, e.gardees));
    else if (py::isinstance<py::array_t<int32_t>>(a))
      e.vues.push_back(vue_reelle<int32_t>(a, classe_element::entier32, e.gardees));
    else if (py::isinstance<py::array_t<uint8_t>>(a))
      e.vues.push_back(vue_reelle<uint8_t>(a, classe_element::non_signe8, e.gardees));
    else if (py::isinstance<py::array_t<std::complex<double>>>(a))
      e.vues.push_back(vue_complexe(a));
    else
      throw std::invalid_argument(
          "classe d'entree non prise en charge (double, complexe, int32, uint8)");
  }
  return e;
}

// Whether the call carries its own seed (its own CASCADE_GRAINE).
bool a_sa_graine(const std::map<std::string, std::string>& variables) {
  return variables.count("CASCADE_GRAINE") != 0;
}

// The outcome of one call through the glue.
struct issue_python {
  bool erreur = false;
  std::string message, identifiant;
};

// Whether a call of plugin shares its module's kept state with other calls.
bool prend_son_tour(const cascade::hote::plugin& plugin, bool graine_propre) {
  switch (plugin.partage) {
    case cascade::hote::etat_partage::aucun:
      return false;
    case cascade::hote::etat_partage::generateur:
      return !graine_propre;
    case cascade::hote::etat_partage::tout:
      break;
  }
  return true;
}

// Runs the call without the GIL; the calls that share the module's state take turns.
issue_python executer(module_charge& m, appel_python& hote, int nlhs,
                      const std::vector<vue_entree>& vues, bool graine_propre) {
  issue_python r;
  const cascade::hote::plugin& plugin = m.module.plugin();
  py::gil_scoped_release sans_gil;
  std::unique_lock<std::mutex> tour(m.verrou, std::defer_lock);
  if (prend_son_tour(plugin, graine_propre)) {
    tour.lock();
    m.tours.fetch_add(1, std::memory_order_relaxed);
  }
  try {
    const cascade::hote::issue_appel issue =
        plugin.executer({nlhs, static_cast<int>(vues.size()), vues.data(), &hote});
    if (!issue.reussi()) {
      r.erreur = true;
      r.message = issue.message;
      r.identifiant = plugin.identifiant;
    }
  } catch (const hote_local::erreur_hote& e) {
    r.erreur = true;
    r.message = e.message;
  }
  return r;
}

template <typename T>
py::array vers_numpy_type(sortie_creee& s) {
  const std::size_t m = s.lignes, n = s.colonnes;
  if (m * n == 0) return py::array_t<T, py::array::f_style>({m, n});
  T* donnees = static_cast<T*>(s.donnees.get());
  py::capsule proprietaire(s.donnees.release(), [](void* p) { liberer_tampon()(p); });
  return py::array_t<T>({m, n}, {sizeof(T), m * sizeof(T)}, donnees, proprietaire);
}

// An output handed to NumPy without a copy: the array owns the buffer through a capsule,
// which frees it when NumPy frees the last view.
py::object vers_numpy(sortie_creee& s) {
  if (!s.donnees) return py::none();
  switch (s.classe) {
    case classe_element::reel_double:
      return vers_numpy_type<double>(s);
    case classe_element::entier32:
      return vers_numpy_type<int32_t>(s);
    case classe_element::non_signe8:
      return vers_numpy_type<uint8_t>(s);
    default: throw std::runtime_error("classe de sortie inattendue");
  }
}

// Calls plug-in `nom` with `nlhs` results, `variables` giving the call's own settings
// (CASCADE_GRAINE) over the environment. Returns (erreur, message, identifiant,
// avertissements, texte, sorties), each warning as Octave shows it (a warning with an
// identifier carries the plug-in's name); a defect (a foreign exception out of the
// plug-in) raises.
py::tuple appeler(const std::string& nom, int nlhs, const std::vector<py::array>& entrees,
                  const std::map<std::string, std::string>& variables) {
  const std::shared_ptr<module_charge> module = module_de(nom);
  const entrees_vues e = vues_de(entrees);
  appel_python hote(nlhs, variables);
  issue_python r;
  try {
    r = executer(*module, hote, nlhs, e.vues, a_sa_graine(variables));
  } catch (const std::exception&) {
    throw std::runtime_error(nom + " : exception inattendue du module");
  } catch (...) {
    throw std::runtime_error(nom + " : exception inattendue du module");
  }
  py::list sorties;
  // After an error the outputs the call made are released with hote.
  if (!r.erreur)
    for (sortie_creee& s : hote.sorties) sorties.append(vers_numpy(s));
  py::list avertissements;
  for (const auto& [texte, identifiant] : hote.avertissements)
    avertissements.append(
        py::make_tuple(identifiant.empty() ? texte : nom + ": " + texte, identifiant));
  return py::make_tuple(r.erreur, r.message, r.identifiant, avertissements, py::bytes(hote.texte),
                        sorties);
}

// The seconds of one call of plug-in `nom` through the glue alone, its results released
// without reaching NumPy: the reference line of the Python benchmark.
double chronometrer(const std::string& nom, int nlhs, const std::vector<py::array>& entrees,
                    const std::map<std::string, std::string>& variables) {
  const std::shared_ptr<module_charge> module = module_de(nom);
  const entrees_vues e = vues_de(entrees);
  const auto debut = std::chrono::steady_clock::now();
  double secondes = 0.0;
  issue_python r;
  {
    appel_python hote(nlhs, variables);
    r = executer(*module, hote, nlhs, e.vues, a_sa_graine(variables));
  }
  secondes = std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
  if (r.erreur) throw std::runtime_error(nom + " : " + r.message);
  return secondes;
}

}  // namespace

PYBIND11_MODULE(_hote, m) {
  m.doc() = "Calls the cascade plug-in modules with NumPy arrays in and out.";
  m.def("appeler", &appeler, py::arg("nom"), py::arg("nlhs"), py::arg("entrees"),
        py::arg("variables") = std::map<std::string, std::string>{});
  m.def("chronometrer", &chronometrer, py::arg("nom"), py::arg("nlhs"), py::arg("entrees"),
        py::arg("variables") = std::map<std::string, std::string>{},
        "Seconds of one call through the glue alone, its results released in C++.");
  m.def(
      "version_module", [](const std::string& nom) { return module_de(nom)->module.version(); },
      py::arg("nom"));
  m.def(
      "decharger", [](const std::string& nom) { registre().modules.erase(nom); }, py::arg("nom"),
      "Unloads a plug-in module: its next call starts from a freshly loaded state.");
  m.def(
      "tours", [](const std::string& nom) { return module_de(nom)->tours.load(); },
      py::arg("nom"),
      "Calls of a plug-in module that took their turn on it since it was loaded (a call "
      "that shares nothing of the module's state runs at once and takes none).");
  m.def(
      "chargements", [] { return registre().chargements; },
      "Number of times each plug-in module was loaded in this process.");
  m.def(
      "tableaux_vivants", [] { return tampons_vivants.load(); },
      "Result arrays alive now: those that NumPy still holds, and nothing else "
      "between calls unless something leaks.");
  m.attr("dossier_modules") = hote_local::dossier_modules();
}
