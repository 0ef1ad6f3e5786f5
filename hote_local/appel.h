#pragma once
#include <cstdarg>
#include <ctime>
#include <string>
#include <vector>

namespace hote_local {

// What mexErrMsgTxt throws; only the host catches it.
struct erreur_mex {
  std::string message;
  std::string identifiant;
};

struct capture_appel {
  std::vector<std::string> avertissements;
  std::vector<std::string> identifiants_avertissements;
  std::string texte;
};
capture_appel& capture();

// The text of a printf format and its arguments.
std::string formater(const char* format, va_list arguments);

}  // namespace hote_local
