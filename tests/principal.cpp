// The tests' main: every test must leave the process as it found it, so that its verdict
// and every later test's do not depend on the order they run in. A listener notes, as a
// test starts, what one test could leave to the next (the CASCADE_ environment, our
// host's clock, arrays and loaded plug-in modules, the current folder, the thread and
// vector settings of the library linked here) and fails the test that changed any of
// it. It also fills the Gaussian cache of the library linked here with a non-number, so
// that a test drawing Gaussian values without emptying the cache first fails whatever
// ran before it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "alea/alea.h"
#include "hote_local.h"
#include "parallele/parallele.h"
#include "parallele/processeur.h"
#include "alea/generateur_essai.h"
#include "contexte/contexte.h"

extern char** environ;

namespace {

struct etat_processus {
  std::vector<std::string> environnement;  // "NOM=valeur" of every CASCADE_ variable
  bool horloge_fixee;
  std::size_t tableaux_vivants;
  std::string dossier_courant;
  std::vector<std::string> modules_charges;
  int32_t n_fils;
  cascade::chemin_calcul chemin;
  const char* avertissement;
  cascade::jeu_instructions jeu;

  static etat_processus present() {
    etat_processus e;
    for (char** v = environ; *v != nullptr; ++v)
      if (std::strncmp(*v, "CASCADE_", 8) == 0) e.environnement.emplace_back(*v);
    std::sort(e.environnement.begin(), e.environnement.end());
    e.horloge_fixee = hote_local::horloge_fixee();
    e.tableaux_vivants = hote_local::tableaux_vivants();
    std::error_code erreur;
    e.dossier_courant = std::filesystem::current_path(erreur).string();
    e.modules_charges = hote_local::module::charges();
    const cascade::reglage_calcul& r = cascade::etat_du_module().reglage;
    e.n_fils = r.fils.n_fils;
    e.chemin = r.fils.chemin;
    e.avertissement = r.fils.avertissement;
    e.jeu = r.jeu;
    return e;
  }
};

std::string joindre(const std::vector<std::string>& v) {
  std::ostringstream s;
  for (std::size_t k = 0; k < v.size(); ++k) s << (k ? ", " : "") << v[k];
  return v.empty() ? "(none)" : s.str();
}

class garde_etat : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    avant_ = etat_processus::present();
    const cascade::cache_gaussien poison{1, std::numeric_limits<double>::quiet_NaN()};
    essai::generateur_des_tests().cache = poison;
    cascade::etat_du_module().contexte.alea.cache = poison;
  }

  void OnTestEnd(const ::testing::TestInfo&) override {
    const etat_processus apres = etat_processus::present();
    if (apres.environnement != avant_.environnement)
      ADD_FAILURE() << "the test changed the environment: before " << joindre(avant_.environnement)
                    << "; after " << joindre(apres.environnement);
    if (apres.horloge_fixee != avant_.horloge_fixee)
      ADD_FAILURE() << "the test left the host's clock " << (apres.horloge_fixee ? "fixed" : "released");
    if (apres.tableaux_vivants != avant_.tableaux_vivants)
      ADD_FAILURE() << "the test left " << apres.tableaux_vivants << " host arrays alive instead of "
                    << avant_.tableaux_vivants;
    if (apres.dossier_courant != avant_.dossier_courant)
      ADD_FAILURE() << "the test left the current folder at " << apres.dossier_courant << " instead of "
                    << avant_.dossier_courant;
    std::vector<std::string> laisses;
    std::set_difference(apres.modules_charges.begin(), apres.modules_charges.end(),
                        avant_.modules_charges.begin(), avant_.modules_charges.end(),
                        std::back_inserter(laisses));
    if (!laisses.empty())
      ADD_FAILURE() << "plug-in modules left loaded by the test: " << joindre(laisses)
                    << " (the next test would find their state)";
    if (apres.n_fils != avant_.n_fils || apres.chemin != avant_.chemin ||
        apres.avertissement != avant_.avertissement)
      ADD_FAILURE() << "the test left the library's thread setting changed (" << apres.n_fils
                    << " threads instead of " << avant_.n_fils << ")";
    if (apres.jeu != avant_.jeu) ADD_FAILURE() << "the test left the library's vector forms changed";
  }

  etat_processus avant_;
};

}  // namespace

cascade::generateur& essai::generateur_des_tests() {
  static cascade::generateur g;
  return g;
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Appended after the result printer: its end-of-test check runs before the printer
  // reports the test.
  ::testing::UnitTest::GetInstance()->listeners().Append(new garde_etat);
  return RUN_ALL_TESTS();
}
