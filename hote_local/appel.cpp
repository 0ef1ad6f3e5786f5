// Messages of a call: errors end the call by throwing, as GNU Octave's do; warnings and
// printed text are captured for the caller.
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "appel.h"
#include "hote_local.h"

namespace hote_local {

// Per thread: calls made at once from several threads (different plug-ins) keep their
// warnings and text apart.
capture_appel& capture() {
  // Built at a thread's first use and kept until that thread ends. The functions below only append
  // to it, so text and warnings pile up across calls until the holder of this reference empties
  // it.
  thread_local capture_appel c;
  return c;
}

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

std::string formater(const char* format, va_list arguments) {
  if (format == nullptr) return std::string();
  va_list copie;
  // The measuring pass consumes the argument list it is given, so it works on a copy and leaves
  // the original for the writing pass. The caller still has to end its own list.
  va_copy(copie, arguments);
  const int longueur = std::vsnprintf(nullptr, 0, format, copie);
  va_end(copie);
  // A negative length is a formatting failure; it gives the same empty string as an empty result.
  if (longueur <= 0) return std::string();
  // One more byte for the terminator: "%d zones" with 12 measures 8 characters, so the buffer
  // holds 9 and the string keeps 8.
  std::vector<char> tampon(static_cast<std::size_t>(longueur) + 1);
  std::vsnprintf(tampon.data(), tampon.size(), format, arguments);
  return std::string(tampon.data(), static_cast<std::size_t>(longueur));
}

}  // namespace hote_local

extern "C" {

void mexErrMsgTxt(const char* message) {
  throw hote_local::erreur_mex{message ? message : "", ""};
}

void mexWarnMsgTxt(const char* message) {
  hote_local::capture().avertissements.emplace_back(message ? message : "");
  // An empty identifier keeps the two lists the same length, so index i names the same warning in
  // both.
  hote_local::capture().identifiants_avertissements.emplace_back();
}

void mexErrMsgIdAndTxt(const char* identifiant, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  // The text is built before the throw because the variable arguments must be read and ended while
  // this frame still exists.
  std::string message = hote_local::formater(format, arguments);
  va_end(arguments);
  throw hote_local::erreur_mex{std::move(message), identifiant ? identifiant : ""};
}

void mexWarnMsgIdAndTxt(const char* identifiant, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  hote_local::capture().avertissements.push_back(hote_local::formater(format, arguments));
  va_end(arguments);
  hote_local::capture().identifiants_avertissements.emplace_back(identifiant ? identifiant : "");
}

int mexPrintf(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const std::string texte = hote_local::formater(format, arguments);
  va_end(arguments);
  hote_local::capture().texte += texte;
  return static_cast<int>(texte.size());
}

}  // extern "C"
