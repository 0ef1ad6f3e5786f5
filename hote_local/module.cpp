// Loading a plug-in module and calling its plug-in with views of our arrays.
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "hote_local.h"
#include "classes_mex.h"
#include "tableau.h"

namespace hote_local {

namespace {

// The absolute folder of the shared object that holds this function.
std::string dossier_de_cette_bibliotheque() {
  // The address of this very function makes the loader name the library that contains it, not the
  // main executable.
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&dossier_de_cette_bibliotheque), &info) == 0 ||
      info.dli_fname == nullptr) {
    return ".";
  }
  // The loader may report a relative path; realpath makes it absolute against the current
  // directory, which is why the moment of the first call matters. If it fails, the reported path
  // is used as it is.
  char absolu[PATH_MAX];
  const std::string chemin = realpath(info.dli_fname, absolu) ? absolu : info.dli_fname;
  const std::size_t fin = chemin.rfind('/');
  return fin == std::string::npos ? "." : fin == 0 ? "/" : chemin.substr(0, fin);
}

// Taken when the library is loaded, before any change of the current directory.
[[maybe_unused]] const std::string& dossier_au_chargement = dossier_modules();

}  // namespace

const std::string& dossier_modules() {
  // Computed once, on the first call, and then frozen: a later change of directory no longer
  // affects it. Being local, it is also ready when another static initialiser asks for it.
  static const std::string dossier = dossier_de_cette_bibliotheque();
  return dossier;
}

module::module(const std::string& nom) {
  const std::string chemin = dossier_modules() + "/" + nom + ".so";
  // RTLD_NOW makes an unresolved symbol fail here and not in the middle of a call; RTLD_LOCAL
  // keeps each module's symbols, such as its cascade_plugin, out of the lookups of the others.
  // Opening the same path again returns the same handle with its count raised, so two objects for
  // one plug-in share its state.
  poignee_ = dlopen(chemin.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (poignee_ == nullptr) throw std::runtime_error("module introuvable : " + chemin + " (" + dlerror() + ")");
  const auto plugin =
      reinterpret_cast<const cascade::hote::plugin* (*)()>(dlsym(poignee_, "cascade_plugin"));
  plugin_ = plugin != nullptr ? plugin() : nullptr;
  if (plugin_ == nullptr) {
    // A constructor that throws never gets its destructor run, so the handle has to be closed by
    // hand.
    dlclose(poignee_);
    throw std::runtime_error("pas de cascade_plugin dans " + chemin);
  }
}

module::~module() { dlclose(poignee_); }

std::string module::version() const { return cascade::hote::version_module; }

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
        // The path must be longer than folder and suffix together, so the name is never empty.
        // With the folder "/b/modules/" (11 characters), "/b/modules/pile_etats.so" (24) leaves 24
        // - 11 - 3 = 10 characters, "pile_etats".
        if (chemin.size() > r.dossier.size() + suffixe.size() && chemin.compare(0, r.dossier.size(), r.dossier) == 0 &&
            chemin.compare(chemin.size() - suffixe.size(), suffixe.size(), suffixe) == 0)
          r.noms.push_back(chemin.substr(r.dossier.size(), chemin.size() - r.dossier.size() - suffixe.size()));
        // Zero tells dl_iterate_phdr to go on; another value would stop at the first object.
        return 0;
      },
      &r);
  std::sort(r.noms.begin(), r.noms.end());
  return r.noms;
}

cascade::hote::vue_entree vue(const mxArray* a) {
  cascade::hote::vue_entree v;
  v.classe = cascade::hote::classe_de_mex(a->classe);
  v.complexe = a->complexe;
  v.lignes = a->m;
  v.colonnes = a->n;
  v.n_dimensions = a->pages > 1 ? 3 : 2;
  v.dimensions[0] = a->m;
  // The array's n counts the columns of all pages together: a 2 x 3 x 4 stack has n = 12, so
  // colonnes is 12 while the dimensions read 2, 3, 4.
  v.dimensions[1] = a->pages > 1 ? a->n / a->pages : a->n;
  v.dimensions[2] = a->pages;
  // The view borrows the array's storage, so the array must outlive it; an empty array gives a
  // null pointer.
  v.donnees = a->reel.empty() ? nullptr : a->reel.data();
  return v;
}

// There is one slot even for nlhs = 0, and a negative nlhs cannot turn into a huge size.
appel_local::appel_local(int nlhs) : sorties(static_cast<std::size_t>(std::max(nlhs, 1))) {}

void* appel_local::creer(int position, std::size_t lignes, std::size_t colonnes, mxClassID classe) {
  // Refusing a filled slot keeps the pointer already handed out for it valid, since a second reset
  // would destroy that array.
  if (position < 0 || static_cast<std::size_t>(position) >= sorties.size() || sorties[position])
    throw std::logic_error("hote_local : case de sortie invalide ou deja remplie");
  try {
    sorties[position].reset(creer_tableau(lignes, colonnes, classe, false));
  } catch (const std::bad_alloc&) {
    throw erreur_hote{message_memoire_hote};
  }
  return mxGetData(sorties[position].get());
}

double* appel_local::creer_doubles(int position, std::size_t lignes, std::size_t colonnes) {
  return static_cast<double*>(creer(position, lignes, colonnes, mxDOUBLE_CLASS));
}
std::int32_t* appel_local::creer_entiers32(int position, std::size_t lignes, std::size_t colonnes) {
  return static_cast<std::int32_t*>(creer(position, lignes, colonnes, mxINT32_CLASS));
}
std::uint8_t* appel_local::creer_octets(int position, std::size_t lignes, std::size_t colonnes) {
  return static_cast<std::uint8_t*>(creer(position, lignes, colonnes, mxUINT8_CLASS));
}

void appel_local::avertir(const char* identifiant, const char* message) {
  avertissements.emplace_back(message != nullptr ? message : "");
  identifiants_avertissements.emplace_back(identifiant != nullptr ? identifiant : "");
}

void appel_local::afficher(const char* t) { texte += t != nullptr ? t : ""; }

std::uint32_t appel_local::horloge_secondes() { return horloge(); }

namespace {
bool horloge_est_fixe = false;
uint32_t horloge_fixe = 0;
}  // namespace

void fixer_horloge(uint32_t secondes) {
  horloge_est_fixe = true;
  horloge_fixe = secondes;
}
void liberer_horloge() { horloge_est_fixe = false; }
bool horloge_fixee() { return horloge_est_fixe; }
uint32_t horloge() {
  return horloge_est_fixe ? horloge_fixe : static_cast<uint32_t>(std::time(nullptr));
}

resultat module::appeler(int nlhs, const std::vector<const mxArray*>& entrees) const {
  resultat r;
  std::vector<cascade::hote::vue_entree> vues;
  vues.reserve(entrees.size());
  for (const mxArray* e : entrees) vues.push_back(vue(e));
  // Declared outside the try block so that the warnings, text and slots gathered before an
  // exception can still be collected below.
  appel_local hote(nlhs);
  try {
    const cascade::hote::issue_appel issue =
        plugin_->executer({nlhs, static_cast<int>(vues.size()), vues.data(), &hote});
    if (!issue.reussi()) {
      r.erreur = true;
      r.message = issue.message;
      r.identifiant = plugin_->identifiant;
    }
  } catch (const erreur_hote& e) {
    r.erreur = true;
    r.message = e.message;
  } catch (...) {
    // erreur stays false here, so a caller has to look at both flags before it uses sorties.
    r.exception_etrangere = true;
  }
  r.avertissements = std::move(hote.avertissements);
  r.identifiants_avertissements = std::move(hote.identifiants_avertissements);
  r.texte = std::move(hote.texte);
  // On success the slots belong to the caller; after an error everything the call
  // created is released, as MATLAB does.
  if (!r.erreur && !r.exception_etrangere) {
    r.sorties = std::move(hote.sorties);
  } else {
    // This only counts the filled slots; the arrays themselves are destroyed with hote on return.
    // With three slots of which two were made, the count is 2.
    for (const tableau& t : hote.sorties) r.tableaux_liberes += t ? 1 : 0;
  }
  return r;
}

}  // namespace hote_local
