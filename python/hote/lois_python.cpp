// The multiplier laws' table for Python: each law's number, name, parameter names and
// how its multipliers take their words from the stream, read from the law records.
#include <pybind11/pybind11.h>

#include "lois/lois.h"

namespace py = pybind11;

namespace {

const char* nom_des_mots(cascade::mots_de_loi m) {
  switch (m) {
    case cascade::mots_de_loi::aucun: return "aucun";
    case cascade::mots_de_loi::par_impulsion: return "par_impulsion";
    case cascade::mots_de_loi::paires_polaires: return "paires_polaires";
  }
  return "";
}

}  // namespace

PYBIND11_MODULE(_lois, m) {
  m.doc() = "The multiplier laws' table, from the toolbox's law records.";
  py::list lois;
  for (int32_t k = 0; k < cascade::nombre_de_lois; ++k) {
    const cascade::description_loi& d = *cascade::table_des_lois()[k];
    py::tuple noms(3);
    for (int j = 0; j < 3; ++j) {
      if (d.noms_parametres[j][0] == '\0')
        noms[j] = py::none();
      else
        noms[j] = py::str(d.noms_parametres[j]);
    }
    py::dict loi;
    loi["numero"] = static_cast<int>(d.type);
    loi["nom"] = d.nom;
    loi["parametres"] = noms;
    loi["mots"] = nom_des_mots(d.mots);
    loi["mots_par_impulsion"] = d.mots_par_impulsion;
    loi["mu_lie"] = d.mu_lie;
    lois.append(loi);
  }
  // One dict per law in number order: numero, nom, parametres ([a, b, densite] names,
  // None for an unread b), mots ("aucun", "par_impulsion", "paires_polaires"),
  // mots_par_impulsion and mu_lie (a free a tied to b by default in the fit).
  m.attr("LOIS") = lois;
}
