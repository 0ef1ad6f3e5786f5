// Loading a plug-in module and calling its mexFunction.
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "appel.h"
#include "hote_local.h"
#include "tableau.h"

namespace hote_local {

namespace {

// The absolute folder of the shared object that holds this function.
std::string dossier_de_cette_bibliotheque() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&dossier_de_cette_bibliotheque), &info) == 0 ||
      info.dli_fname == nullptr) {
    return ".";
  }
  char absolu[PATH_MAX];
  const std::string chemin = realpath(info.dli_fname, absolu) ? absolu : info.dli_fname;
  const std::size_t fin = chemin.rfind('/');
  return fin == std::string::npos ? "." : fin == 0 ? "/" : chemin.substr(0, fin);
}

// Taken when the library is loaded, before any change of the current directory.
[[maybe_unused]] const std::string& dossier_au_chargement = dossier_modules();

}  // namespace

const std::string& dossier_modules() {
  static const std::string dossier = dossier_de_cette_bibliotheque();
  return dossier;
}

module::module(const std::string& nom) {
  const std::string chemin = dossier_modules() + "/" + nom + ".so";
  poignee_ = dlopen(chemin.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (poignee_ == nullptr) throw std::runtime_error("module introuvable : " + chemin + " (" + dlerror() + ")");
  fonction_ = reinterpret_cast<void (*)(int, mxArray**, int, const mxArray**)>(
      dlsym(poignee_, "mexFunction"));
  version_ = reinterpret_cast<const char* (*)()>(dlsym(poignee_, "mexVersion"));
  if (fonction_ == nullptr) {
    dlclose(poignee_);
    throw std::runtime_error("pas de mexFunction dans " + chemin);
  }
}

module::~module() { dlclose(poignee_); }

std::string module::version() const { return version_ ? version_() : std::string(); }

std::vector<std::string> module::charges() {
  struct recherche {
    std::string dossier = dossier_modules() + "/";
    std::vector<std::string> noms;
  } r;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* donnees) {
        auto& r = *static_cast<recherche*>(donnees);
        const std::string chemin = info->dlpi_name != nullptr ? info->dlpi_name : "";
        const std::string suffixe = ".so";
        if (chemin.size() > r.dossier.size() + suffixe.size() && chemin.compare(0, r.dossier.size(), r.dossier) == 0 &&
            chemin.compare(chemin.size() - suffixe.size(), suffixe.size(), suffixe) == 0)
          r.noms.push_back(chemin.substr(r.dossier.size(), chemin.size() - r.dossier.size() - suffixe.size()));
        return 0;
      },
      &r);
  std::sort(r.noms.begin(), r.noms.end());
  return r.noms;
}

resultat module::appeler(int nlhs, const std::vector<const mxArray*>& entrees) const {
  resultat r;
  std::vector<mxArray*> sorties(static_cast<std::size_t>(std::max(nlhs, 1)) + 8, nullptr);
  std::vector<const mxArray*> prhs(entrees);
  capture() = capture_appel{};
  debut_appel();
  try {
    fonction_(nlhs, sorties.data(), static_cast<int>(prhs.size()), prhs.data());
  } catch (const erreur_mex& e) {
    r.erreur = true;
    r.message = e.message;
    r.identifiant = e.identifiant;
  } catch (...) {
    r.exception_etrangere = true;
  }
  std::vector<mxArray*> crees = fin_appel();
  r.avertissements = capture().avertissements;
  r.identifiants_avertissements = capture().identifiants_avertissements;
  r.texte = capture().texte;
  // On success the requested slots belong to the caller; everything else the call
  // created is released, as MATLAB does.
  const std::size_t rendus = static_cast<std::size_t>(std::max(nlhs, 1));
  if (!r.erreur && !r.exception_etrangere) {
    for (std::size_t k = 0; k < rendus; ++k) {
      r.sorties.emplace_back(sorties[k]);
      crees.erase(std::remove(crees.begin(), crees.end(), sorties[k]), crees.end());
    }
  }
  r.tableaux_liberes = crees.size();
  for (mxArray* a : crees) detruire(a);
  return r;
}

}  // namespace hote_local
