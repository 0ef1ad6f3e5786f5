// The cascade._hote extension: calls the plug-in modules through our own host, with
// NumPy arrays in and out. Python decides the class of each input (double, complex
// double, int32 or uint8); this layer copies the inputs' column-major data into host
// arrays and hands the results to NumPy as they are, without a copy.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <chrono>
#include <complex>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "hote_local.h"
#include "tableau.h"

namespace py = pybind11;

namespace {

// One loaded module per plug-in for the whole process, so each keeps its state across
// calls, as it does in Octave; the count of loads lets callers check it.
struct module_charge {
  std::unique_ptr<hote_local::module> module;
  int chargements = 0;
};

std::map<std::string, module_charge>& modules_charges() {
  static std::map<std::string, module_charge> modules;
  return modules;
}

const hote_local::module& module_de(const std::string& nom) {
  static std::map<std::string, int> comptes;
  module_charge& m = modules_charges()[nom];
  if (!m.module) {
    m.module = std::make_unique<hote_local::module>(nom);
    m.chargements = ++comptes[nom];
  }
  return *m.module;
}

template <typename T>
hote_local::tableau copier_reel(const py::array& entree, mxClassID classe) {
  auto a = py::array_t<T, py::array::f_style | py::array::forcecast>::ensure(entree);
  if (!a || a.ndim() < 2 || a.ndim() > 3) throw std::invalid_argument("tableau a deux ou trois dimensions attendu");
  const auto m = static_cast<std::size_t>(a.shape(0));
  const auto pages = a.ndim() == 3 ? static_cast<std::size_t>(a.shape(2)) : std::size_t{1};
  const auto n = static_cast<std::size_t>(a.shape(1)) * pages;
  hote_local::tableau t = hote_local::de_classe(classe, m, n);
  if (pages > 1) t->pages = pages;
  if (m * n > 0) std::memcpy(mxGetData(t.get()), a.data(), m * n * sizeof(T));
  return t;
}

hote_local::tableau copier_complexe(const py::array& entree) {
  using complexe = std::complex<double>;
  auto a = py::array_t<complexe, py::array::f_style | py::array::forcecast>::ensure(entree);
  if (!a || a.ndim() != 2) throw std::invalid_argument("tableau a deux dimensions attendu");
  const auto m = static_cast<std::size_t>(a.shape(0));
  const auto n = static_cast<std::size_t>(a.shape(1));
  hote_local::tableau t = hote_local::de_classe(mxDOUBLE_CLASS, m, n, true);
  const complexe* z = a.data();
  for (std::size_t k = 0; k < m * n; ++k) {
    t->reel[k] = z[k].real();
    t->imaginaire[k] = z[k].imag();
  }
  return t;
}

hote_local::tableau vers_tableau(const py::array& entree) {
  if (py::isinstance<py::array_t<double>>(entree)) return copier_reel<double>(entree, mxDOUBLE_CLASS);
  if (py::isinstance<py::array_t<int32_t>>(entree)) return copier_reel<int32_t>(entree, mxINT32_CLASS);
  if (py::isinstance<py::array_t<uint8_t>>(entree)) return copier_reel<uint8_t>(entree, mxUINT8_CLASS);
  if (py::isinstance<py::array_t<std::complex<double>>>(entree)) return copier_complexe(entree);
  throw std::invalid_argument("classe d'entree non prise en charge (double, complexe, int32, uint8)");
}

// A result handed to NumPy without a copy: the array views the host array's data and
// owns it through a capsule, which destroys the host array when NumPy frees the last view.
template <typename T>
py::array vers_numpy_type(hote_local::tableau a) {
  const std::size_t m = mxGetM(a.get());
  const std::size_t n = mxGetN(a.get());
  if (m * n == 0) return py::array_t<T, py::array::f_style>({m, n});
  T* donnees = static_cast<T*>(mxGetData(a.get()));
  py::capsule proprietaire(a.get(), [](void* p) { mxDestroyArray(static_cast<mxArray*>(p)); });
  a.release();
  return py::array_t<T>({m, n}, {sizeof(T), m * sizeof(T)}, donnees, proprietaire);
}

py::object vers_numpy(hote_local::tableau a) {
  if (!a) return py::none();
  if (mxIsComplex(a.get())) throw std::runtime_error("sortie complexe inattendue");
  switch (mxGetClassID(a.get())) {
    case mxDOUBLE_CLASS: return vers_numpy_type<double>(std::move(a));
    case mxINT32_CLASS: return vers_numpy_type<int32_t>(std::move(a));
    case mxUINT8_CLASS: return vers_numpy_type<uint8_t>(std::move(a));
    default: throw std::runtime_error("classe de sortie inattendue");
  }
}

// Calls plug-in `nom` with `nlhs` results. Returns (erreur, message, identifiant,
// avertissements, texte, sorties), each warning as Octave shows it (a warning with an
// identifier carries the plug-in's name); a defect (a foreign exception out of
// mexFunction) raises.
py::tuple appeler(const std::string& nom, int nlhs, const std::vector<py::array>& entrees) {
  const hote_local::module& module = module_de(nom);
  std::vector<hote_local::tableau> tableaux;
  tableaux.reserve(entrees.size());
  for (const py::array& e : entrees) tableaux.push_back(vers_tableau(e));
  std::vector<const mxArray*> prhs;
  for (const auto& t : tableaux) prhs.push_back(t.get());

  // The module works on host arrays alone: other Python threads run meanwhile (the
  // caller serialises the calls of one plug-in, whose module keeps state).
  hote_local::resultat r;
  {
    py::gil_scoped_release sans_gil;
    r = module.appeler(nlhs, prhs);
  }
  if (r.exception_etrangere) throw std::runtime_error(nom + " : exception inattendue du module");
  py::list sorties;
  for (auto& s : r.sorties) sorties.append(vers_numpy(std::move(s)));
  py::list avertissements;
  for (std::size_t k = 0; k < r.avertissements.size(); ++k) {
    const bool identifie = k < r.identifiants_avertissements.size() &&
                           !r.identifiants_avertissements[k].empty();
    avertissements.append(py::make_tuple(
        identifie ? nom + ": " + r.avertissements[k] : r.avertissements[k],
        identifie ? r.identifiants_avertissements[k] : std::string()));
  }
  return py::make_tuple(r.erreur, r.message, r.identifiant, avertissements,
                        py::bytes(r.texte), sorties);
}

// The seconds of one call of plug-in `nom` through our host alone, its results released
// without reaching Python: the reference line of the Python benchmark.
double chronometrer(const std::string& nom, int nlhs, const std::vector<py::array>& entrees) {
  const hote_local::module& module = module_de(nom);
  std::vector<hote_local::tableau> tableaux;
  for (const py::array& e : entrees) tableaux.push_back(vers_tableau(e));
  std::vector<const mxArray*> prhs;
  for (const auto& t : tableaux) prhs.push_back(t.get());
  const auto debut = std::chrono::steady_clock::now();
  const hote_local::resultat r = module.appeler(nlhs, prhs);
  const std::chrono::duration<double> duree = std::chrono::steady_clock::now() - debut;
  if (r.erreur || r.exception_etrangere) throw std::runtime_error(nom + " : " + r.message);
  return duree.count();
}

std::map<std::string, int> chargements() {
  std::map<std::string, int> comptes;
  for (const auto& [nom, m] : modules_charges()) comptes[nom] = m.chargements;
  return comptes;
}

}  // namespace

PYBIND11_MODULE(_hote, m) {
  m.doc() = "Calls the cascade plug-in modules through the in-process MEX host.";
  m.def("appeler", &appeler, py::arg("nom"), py::arg("nlhs"), py::arg("entrees"));
  m.def("chronometrer", &chronometrer, py::arg("nom"), py::arg("nlhs"), py::arg("entrees"),
        "Seconds of one call through our host alone, its results released in C++.");
  m.def("version_module", [](const std::string& nom) { return module_de(nom).version(); },
        py::arg("nom"));
  m.def("decharger", [](const std::string& nom) { modules_charges().erase(nom); }, py::arg("nom"),
        "Unloads a plug-in module: its next call starts from a freshly loaded state.");
  m.def("chargements", &chargements,
        "Number of times each plug-in module was loaded in this process.");
  m.def("tableaux_vivants", &hote_local::tableaux_vivants,
        "Host arrays alive now: the results that NumPy still holds, and nothing else "
        "between calls unless something leaks.");
  m.attr("dossier_modules") = hote_local::dossier_modules();
}
