// The estimate and the fit of one call, its warnings and its outputs.
#include <algorithm>
#include <cmath>

#include "ajustement_plugin.h"

namespace cascade {

resultat_ajustement calibrer(demande_calibration& d) {
  const pile_champs champs{d.valeurs, d.ny, d.nx, d.n_realisations};
  demande_analyse analyse = d.analyse;
  analyse.distributions = false;
  const resultat_moments m = analyser_moments(champs, analyse);
  demande_ajustement& a = d.ajustement;
  a.ordres = analyse.ordres;
  a.K = m.K.K;
  a.erreur_K = m.K.erreur_K;
  // K of the ensemble less each realisation in turn, for the jackknife, with three or more.
  const std::size_t M = d.n_realisations;
  a.K_repliques.clear();
  if (M >= 3)
    for (std::size_t r = 0; r < M; ++r) a.K_repliques.push_back(K_des_moments(moments_sans(m.K, r), analyse));
  // The squares of side 1 (the largest pulse) the data covers.
  const double aire = (static_cast<double>(d.nx) - 1.0) * analyse.dx * (static_cast<double>(d.ny) - 1.0) * analyse.dx;
  a.n_echantillons = std::max(1.0, static_cast<double>(M) * aire);
  return ajuster_loi(a);
}

void avertir(const resultat_ajustement& r, int32_t type_loi) {
  if (r.mediocre)
    mexWarnMsgIdAndTxt(identifiant_ajustement,
                       "L'ajustement est mediocre : residu %g au-dela de son quantile 0.99 (%g) !",
                       r.residu, r.seuil_residu);
  const char* noms_loi1[3] = {"mu", "sigma2", "densite"};
  const char* noms_loi2[3] = {"Temp", "", "densite"};
  const char* noms_loi3[3] = {"W0", "", "densite"};
  const char** noms = type_loi == 1 ? noms_loi1 : (type_loi == 2 ? noms_loi2 : noms_loi3);
  for (int k = 0; k < 3; ++k)
    if (r.sur_borne[k])
      mexWarnMsgIdAndTxt(identifiant_ajustement,
                         "Le parametre %s est sur sa borne : son erreur n'est pas estimee !", noms[k]);
  if (r.non_identifiable)
    mexWarnMsgIdAndTxt(identifiant_ajustement,
                       "Les parametres libres ne sont pas identifiables separement sur ces ordres : erreurs infinies !");
}

namespace {

mxArray* ligne(const std::vector<double>& v) {
  mxArray* a = mxCreateDoubleMatrix(1, v.size(), mxREAL);
  std::copy(v.begin(), v.end(), mxGetPr(a));
  return a;
}

}  // namespace

void ecrire_sorties(const resultat_ajustement& r, int nlhs, mxArray* plhs[]) {
  for (int s = 0; s < std::max(nlhs, 1); ++s) {
    switch (static_cast<sortie_ajustement>(s)) {
      case sortie_ajustement::parametres:
        plhs[s] = ligne({r.parametres.begin(), r.parametres.end()});
        break;
      case sortie_ajustement::erreurs: plhs[s] = ligne({r.erreurs.begin(), r.erreurs.end()}); break;
      case sortie_ajustement::residu:
        plhs[s] = ligne({r.residu, r.seuil_residu, static_cast<double>(r.ddl)});
        break;
      case sortie_ajustement::ordres: plhs[s] = ligne(r.ordres); break;
      case sortie_ajustement::K_estime: plhs[s] = ligne(r.K_estime); break;
      case sortie_ajustement::K_ajuste: plhs[s] = ligne(r.K_ajuste); break;
      case sortie_ajustement::erreur_K: plhs[s] = ligne(r.erreur_K); break;
      case sortie_ajustement::qD_qs: plhs[s] = ligne({r.qD, r.qs}); break;
      case sortie_ajustement::nombre: break;
    }
  }
}

}  // namespace cascade
