#pragma once
#include <ctime>
#include <string>
#include <vector>

namespace hote_local {

// What mexErrMsgTxt throws; only the host catches it.
struct erreur_mex {
  std::string message;
};

struct capture_appel {
  std::vector<std::string> avertissements;
  std::string texte;
};
capture_appel& capture();

}  // namespace hote_local
