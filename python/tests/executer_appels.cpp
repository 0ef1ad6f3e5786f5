// Runs a table of plug-in calls through our own host, in order, in one process, and
// writes each call's outcome as files, in <call folder>/<runner name>/ (created by the
// caller; the layout is described in conformite.py):
//   executer_appels <runner name> <file listing one call folder per line>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "hote_local.h"
#include "tableau.h"

namespace {

const std::map<std::string, mxClassID> classes = {
    {"double", mxDOUBLE_CLASS}, {"int32", mxINT32_CLASS}, {"uint8", mxUINT8_CLASS}};

std::string nom_classe(mxClassID c) {
  for (const auto& [nom, classe] : classes)
    if (classe == c) return nom;
  throw std::runtime_error("classe de sortie inattendue");
}

std::string lire_fichier(const std::string& chemin) {
  std::ifstream f(chemin, std::ios::binary);
  if (!f) throw std::runtime_error("fichier illisible : " + chemin);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

void ecrire_fichier(const std::string& chemin, const std::string& contenu) {
  std::ofstream f(chemin, std::ios::binary);
  f << contenu;
  if (!f) throw std::runtime_error("fichier non ecrit : " + chemin);
}

// An array from its header (class, complex flag, rows, columns, pages) and its raw
// bytes, the real part then the imaginary part.
hote_local::tableau lire_tableau(const std::string& classe, bool complexe, std::size_t m,
                                 std::size_t n, const std::string& octets, std::size_t pages = 1) {
  hote_local::tableau t = hote_local::de_classe(classes.at(classe), m, n * pages, complexe);
  t->pages = pages;
  const std::size_t taille = m * n * pages * hote_local::taille_element(classes.at(classe));
  if (octets.size() != taille * (complexe ? 2 : 1)) throw std::runtime_error("taille de donnees fausse");
  if (taille > 0) {
    std::memcpy(t->reel.data(), octets.data(), taille);
    if (complexe) std::memcpy(t->imaginaire.data(), octets.data() + taille, taille);
  }
  return t;
}

// Each plug-in stays loaded for the whole run, so it keeps its state across calls.
const hote_local::module& module_de(const std::string& nom) {
  static std::map<std::string, std::unique_ptr<hote_local::module>> modules;
  auto& m = modules[nom];
  if (!m) m = std::make_unique<hote_local::module>(nom);
  return *m;
}

void executer(const std::string& dossier, const std::string& executant) {
  std::istringstream appel(lire_fichier(dossier + "/appel.txt"));
  std::string nom, graine, cle;
  int nargout = 0;
  std::vector<hote_local::tableau> entrees;
  for (std::string ligne; std::getline(appel, ligne);) {
    std::istringstream champs(ligne);
    champs >> cle;
    if (cle == "nom") champs >> nom;
    else if (cle == "nargout") champs >> nargout;
    else if (cle == "graine") champs >> graine;
    else if (cle == "entree") {
      std::string classe;
      champs >> classe;
      const std::string numero = std::to_string(entrees.size() + 1);
      if (classe == "ref") {
        // Output k of an earlier call of the same runner.
        std::string ligne_ref, k;
        champs >> ligne_ref >> k;
        const std::string base = dossier + "/../" + ligne_ref + "/" + executant + "/sortie_" + k;
        std::istringstream entete(lire_fichier(base + ".txt"));
        std::size_t m = 0, n = 0;
        entete >> classe >> m >> n;
        entrees.push_back(lire_tableau(classe, false, m, n, lire_fichier(base + ".bin")));
      } else {
        int complexe = 0;
        std::size_t m = 0, n = 0, pages = 1;
        champs >> complexe >> m >> n;
        if (!(champs >> pages)) pages = 1;
        entrees.push_back(lire_tableau(classe, complexe != 0, m, n,
                                       lire_fichier(dossier + "/entree_" + numero + ".bin"), pages));
      }
    }
  }
  if (graine != "-") setenv("CASCADE_GRAINE", graine.c_str(), 1);
  std::vector<const mxArray*> prhs;
  for (const auto& e : entrees) prhs.push_back(e.get());
  const hote_local::resultat r = module_de(nom).appeler(nargout, prhs);
  unsetenv("CASCADE_GRAINE");
  if (r.exception_etrangere) throw std::runtime_error(nom + " : exception inattendue");

  const std::string sortie = dossier + "/" + executant;
  std::string avertissements;
  // As Octave shows them: a warning with an identifier carries the plug-in's name.
  for (std::size_t k = 0; k < r.avertissements.size(); ++k)
    avertissements += (r.identifiants_avertissements[k].empty() ? "" : nom + ": ") +
                      r.avertissements[k] + "\n";
  ecrire_fichier(sortie + "/erreur.txt", r.erreur ? nom + ": " + r.message : "");
  ecrire_fichier(sortie + "/avertissements.txt", avertissements);
  ecrire_fichier(sortie + "/texte.bin", r.texte);
  if (r.erreur) return;
  for (int k = 0; k < nargout; ++k) {
    const mxArray* a = r.sorties[static_cast<std::size_t>(k)].get();
    const std::string base = sortie + "/sortie_" + std::to_string(k + 1);
    ecrire_fichier(base + ".txt", nom_classe(mxGetClassID(a)) + " " + std::to_string(mxGetM(a)) +
                                      " " + std::to_string(mxGetN(a)) + "\n");
    const std::size_t taille = mxGetM(a) * mxGetN(a) * hote_local::taille_element(mxGetClassID(a));
    ecrire_fichier(base + ".bin", taille > 0 ? std::string(static_cast<const char*>(mxGetData(a)), taille)
                                             : std::string());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage : executer_appels <executant> <liste des appels>\n";
    return 2;
  }
  try {
    std::istringstream liste(lire_fichier(argv[2]));
    for (std::string dossier; std::getline(liste, dossier);)
      if (!dossier.empty()) executer(dossier, argv[1]);
  } catch (const std::exception& e) {
    std::cerr << "executer_appels : " << e.what() << "\n";
    return 1;
  }
  return 0;
}
