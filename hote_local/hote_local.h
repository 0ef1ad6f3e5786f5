#pragma once
// Our own in-process host. It lets C++ code call a plug-in the way a MATLAB script does:
// arrays in, arrays out, with the error message, warnings and printed text of the call.
// Its arrays answer the MEX array operations (mex.h) for the callers; the plug-ins see
// them only as host-neutral views (hote/interface.h).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hote/interface.h"
#include "mex.h"

namespace hote_local {

struct destructeur_tableau {
  void operator()(mxArray* a) const { mxDestroyArray(a); }
};
using tableau = std::unique_ptr<mxArray, destructeur_tableau>;

// Arrays created by the caller (never part of a call's own allocations). Values are
// given column by column, as MATLAB stores them; missing values stay 0.
tableau doubles(std::size_t m, std::size_t n, const std::vector<double>& valeurs = {});
tableau scalaire(double v);
tableau ligne(const std::vector<double>& valeurs);
tableau colonne(const std::vector<double>& valeurs);
tableau entiers32(std::size_t m, std::size_t n, const std::vector<int32_t>& valeurs = {});
tableau octets(std::size_t m, std::size_t n, const std::vector<uint8_t>& valeurs = {});
// A stack of pages m x n matrices (m x n x pages), the pages one after another.
tableau pile_doubles(std::size_t m, std::size_t n, std::size_t pages, const std::vector<double>& valeurs = {});
// Any numeric class, zero-filled; complex adds a zero imaginary part.
tableau de_classe(mxClassID classe, std::size_t m, std::size_t n, bool complexe = false);
tableau copie(const mxArray* a);
// The arrays of a call's inputs, in order, as a call takes them.
inline std::vector<const mxArray*> pointeurs(const std::vector<tableau>& entrees) {
  std::vector<const mxArray*> p;
  for (const tableau& t : entrees) p.push_back(t.get());
  return p;
}

std::vector<double> valeurs(const mxArray* a);  // the real data as doubles (class double only)

// The outcome of one call.
struct resultat {
  bool erreur = false;                    // the call ended with an error
  std::string message;                    // its message, exactly as given
  std::string identifiant;                // its identifier ("cascade:<plug-in>"), or empty
  bool exception_etrangere = false;       // another exception left the plug-in (a defect)
  std::vector<std::string> avertissements;
  std::vector<std::string> identifiants_avertissements;  // one per warning, empty if none
  std::string texte;                                     // the text the call printed
  std::vector<tableau> sorties;           // the result slots, max(nlhs, 1) of them
  std::size_t tableaux_liberes = 0;       // arrays the call created and did not return
};

// The folder of the plug-in modules: the folder of this host library itself, in the
// build folder (build/modules) as in an installed Python package (cascade/modules).
const std::string& dossier_modules();

// One loaded plug-in module, with its own state, from <dossier_modules()>/<nom>.so.
class module {
 public:
  explicit module(const std::string& nom);
  ~module();
  module(const module&) = delete;
  module& operator=(const module&) = delete;

  resultat appeler(int nlhs, const std::vector<const mxArray*>& entrees) const;
  std::string version() const;
  // The module's plug-in, for glues that call it with their own views and outputs.
  const cascade::hote::plugin& plugin() const { return *plugin_; }

  // The plug-ins whose modules the process holds now, by name. A module stays loaded
  // while one of its module objects lives and is unloaded with the last one: a module
  // object made when none of its plug-in's lives starts from the zero-initialised state.
  static std::vector<std::string> charges();

 private:
  void* poignee_;
  const cascade::hote::plugin* plugin_;
};

// The host-neutral view of one of our arrays.
cascade::hote::vue_entree vue(const mxArray* a);

// The host's side of one call in our host: outputs are our arrays, warnings and printed
// text are kept. module::appeler uses it; tests use it to call core functions that
// create outputs. The slots it made and that the caller did not take are released with
// it. Creating an array that memory cannot hold ends the call with message_memoire_hote.
class appel_local final : public cascade::hote::hote_appel {
 public:
  explicit appel_local(int nlhs);

  double* creer_doubles(int position, std::size_t lignes, std::size_t colonnes) override;
  std::int32_t* creer_entiers32(int position, std::size_t lignes, std::size_t colonnes) override;
  std::uint8_t* creer_octets(int position, std::size_t lignes, std::size_t colonnes) override;
  void avertir(const char* identifiant, const char* message) override;
  void afficher(const char* texte) override;
  std::uint32_t horloge_secondes() override;

  std::vector<tableau> sorties;  // max(nlhs, 1) slots, null until made
  std::vector<std::string> avertissements;
  std::vector<std::string> identifiants_avertissements;
  std::string texte;

 private:
  void* creer(int position, std::size_t lignes, std::size_t colonnes, mxClassID classe);
};

// What creating an array that memory cannot hold throws inside a call: our host's own
// error, which passes through the plug-in's boundary.
struct erreur_hote {
  std::string message;
};

// The calendar time that the plug-ins see. Fixed, it makes a call's random stream
// reproducible; released, it is the real clock again.
void fixer_horloge(uint32_t secondes);
void liberer_horloge();
bool horloge_fixee();
uint32_t horloge();

// The error that ends a call when the host itself cannot create an array it is asked
// for, as the real hosts raise their own out-of-memory error: a plug-in's own memory
// message tells that it refused the request before asking.
inline constexpr const char* message_memoire_hote = "hote_local : memoire epuisee a la creation d'un tableau";

// Arrays created and not yet destroyed: lets tests check that nothing leaks.
std::size_t tableaux_vivants();

}  // namespace hote_local
