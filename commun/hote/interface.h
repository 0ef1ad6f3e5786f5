#pragma once
// The host-neutral boundary between a plug-in and the host glue that calls it.
//
// A glue (MEX, our in-process test host, Python, native Octave modules) turns its
// host's input arrays into views, implements hote_appel for the call, and calls the
// module's plug-in through plugin_du_module(). The plug-in validates its inputs,
// computes, creates its outputs through hote_appel and returns an issue_appel:
//   - success: the outputs it created belong to the host (slots 0 .. max(nlhs, 1) - 1);
//   - refusal (a bad input, a refusal found while computing, memory that cannot be had):
//     the computation has already unwound and released its working memory; the glue
//     discards every output the call created and raises its host's error with the
//     identifier plugin.identifiant ("cascade:<plug-in>") and the message as it is.
// Warnings and printed text go to hote_appel as they happen, before the call returns.
// No host header is reached from here: plug-ins and the common library never see one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>

namespace cascade::hote {

// The class of an input array's elements, as its host stores them.
enum class classe_element {
  reel_double,
  reel_simple,
  logique,
  caractere,
  entier8,
  non_signe8,
  entier16,
  non_signe16,
  entier32,
  non_signe32,
  entier64,
  non_signe64,
  cellule,
  structure,
  autre
};

// One input array as the host holds it, never written by the plug-in. Column-major
// storage; lignes is the first dimension and colonnes the product of all the others
// (a ny × nx × M stack has colonnes nx·M), so lignes·colonnes is the element count.
// dimensions holds the first three dimensions (1 beyond n_dimensions); n_dimensions is
// at least 2. donnees addresses the lignes·colonnes elements of the class for a full
// real array; plug-ins never read it when complexe or creux is set (they refuse such
// inputs), so a glue may leave it null there. An empty input may have a null donnees.
struct vue_entree {
  classe_element classe = classe_element::autre;
  bool complexe = false;
  bool creux = false;  // sparse storage
  std::size_t lignes = 0;
  std::size_t colonnes = 0;
  std::size_t n_dimensions = 2;
  std::size_t dimensions[3] = {0, 0, 1};
  const void* donnees = nullptr;

  std::size_t n_elements() const { return lignes * colonnes; }
  const double* reels() const { return static_cast<const double*>(donnees); }
};

// The host's side of one call, implemented by each glue for the call's lifetime.
//
// Outputs: creer_* makes the zero-filled lignes × colonnes matrix of result slot
// position (0-based, below max(nlhs, 1), each slot at most once) and returns the address
// of its column-major data, which the plug-in fills and may read back until the call
// returns (possibly null for an empty matrix). When the host cannot make the array it
// raises its own error by throwing an exception that is neither std::bad_alloc nor
// std::length_error; the plug-in lets it pass and the glue reports it as its host does.
// (A host that lets std::bad_alloc out instead, as Octave's MEX interface may, ends the
// call with the plug-in's memory refusal.)
// Only the calling thread creates outputs, warns or prints. Every member is defined here,
// so that no library owns the class's virtual table: a process may hold our host's
// library beside a program linked with the common library.
class hote_appel {
 public:
  virtual double* creer_doubles(int position, std::size_t lignes, std::size_t colonnes) = 0;
  virtual std::int32_t* creer_entiers32(int position, std::size_t lignes, std::size_t colonnes) = 0;
  virtual std::uint8_t* creer_octets(int position, std::size_t lignes, std::size_t colonnes) = 0;
  // A stack of pages lignes × colonnes matrices (lignes × colonnes × pages), stored as a
  // lignes × (colonnes·pages) matrix is. A host without stacks gives that matrix.
  virtual double* creer_doubles_pile(int position, std::size_t lignes, std::size_t colonnes,
                                     std::size_t pages) {
    return creer_doubles(position, lignes, colonnes * pages);
  }

  // A warning: identifiant is null for a warning without identifier, else e.g.
  // "cascade:convergence"; message is the finished text.
  virtual void avertir(const char* identifiant, const char* message) = 0;
  // Printed text, finished (newlines included).
  virtual void afficher(const char* texte) = 0;

  // Calendar time in whole seconds, the seed of the simulation and zoom calls when no
  // seed is imposed. The real clock unless the host fixes it (our test host does).
  virtual std::uint32_t horloge_secondes() {
    return static_cast<std::uint32_t>(std::time(nullptr));
  }

  // The call's value of the setting nom (CASCADE_GRAINE, CASCADE_THREADS, CASCADE_CHEMIN,
  // CASCADE_SIMD), null when unset: by default the process environment (std::getenv). A
  // host that runs calls at once may give each call its own values instead.
  virtual const char* variable(const char* nom) { return std::getenv(nom); }

 protected:
  ~hote_appel() = default;
};

// How a call ended: message is null on success, else the refusal's text (static storage).
struct issue_appel {
  const char* message = nullptr;
  bool reussi() const { return message == nullptr; }
};

// One call as the glue hands it to the plug-in: nlhs is the host's requested result
// count (0 still allows slot 0), entrees the nrhs input views in order.
struct appel {
  int nlhs = 0;
  int nrhs = 0;
  const vue_entree* entrees = nullptr;
  hote_appel* hote = nullptr;
};

// What a plug-in's calls share in its module from one call to the next, which tells a
// host that runs calls at once which of them take turns.
enum class etat_partage {
  generateur,  // the generator and its seed memory: calls without their own CASCADE_GRAINE
  aucun,       // nothing: every call runs at once
  tout,        // a kept state besides the generator (pile_etats' file): every call
};

// A plug-in: its name ("simuler_cascade"), its error identifier
// ("cascade:simuler_cascade"), its entry (validate, compute, create outputs), and what
// its calls share.
struct plugin {
  const char* nom;
  const char* identifiant;
  issue_appel (*executer)(const appel&);
  etat_partage partage = etat_partage::generateur;
};

// The plug-in of this module. Each plug-in's entry file defines it, so a module links
// exactly one plug-in entry and one glue; the glue calls this.
const plugin& plugin_du_module();

// The version string that every module reports to its host.
inline constexpr const char* version_module = "MATLAB R14 native";

}  // namespace cascade::hote
