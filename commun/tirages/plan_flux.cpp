/*
 * Walks one generator state through the candidates, the angles and then the law's words, saving a
 * copy at each block's start so that blocks can be drawn independently.
 */
#include "tirages/plan_flux.h"

namespace cascade::plan_flux {

bool mots_fixes_par_impulsion(const description_loi& d) {
  return d.mots != mots_de_loi::paires_polaires;
}

uint64_t mots_de_loi(const description_loi& d, uint64_t n) {
  // Polar pairs also give 0 here, their word count being unknown beforehand; callers test
  // mots_fixes_par_impulsion first.
  if (d.mots != mots_de_loi::par_impulsion) return 0;
  return static_cast<uint64_t>(d.mots_par_impulsion) * n;
}

std::vector<etat_mt> departs(etat_mt& e, const std::vector<uint64_t>& mots,
                             jeu_instructions formes) {
  std::vector<etat_mt> d;
  d.reserve(mots.size());
  for (const uint64_t m : mots) {
    // Saved before the jump: runs of 6 and 3 words give starts at 0 and 6, and leave e at 9.
    d.push_back(e);
    sauter_mots(e, m, formes);
  }
  return d;
}

departs_blocs departs_par_blocs(const description_loi& d, const etat_mt& debut,
                                const std::vector<uint64_t>& candidats,
                                const std::vector<uint64_t>& gardes, jeu_instructions formes) {
  std::vector<uint64_t> mots(candidats.size());
  departs_blocs r;
  etat_mt e = debut;
  for (std::size_t b = 0; b < candidats.size(); ++b) mots[b] = mots_candidats(candidats[b]);
  r.candidats = departs(e, mots, formes);
  mots.resize(gardes.size());
  for (std::size_t b = 0; b < gardes.size(); ++b) mots[b] = mots_angles(gardes[b]);
  // e already stands after every candidate, kept or not.
  r.angles = departs(e, mots, formes);
  r.apres_angles = e;
  if (mots_fixes_par_impulsion(d)) {
    for (std::size_t b = 0; b < gardes.size(); ++b) mots[b] = mots_de_loi(d, gardes[b]);
    r.loi = departs(e, mots, formes);
  }
  return r;
}

}  // namespace cascade::plan_flux
