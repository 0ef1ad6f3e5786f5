/*
 * Turns an argument list into views in one pass, giving each value its class, shape and data
 * address. The class is found first because it selects the typed accessor, whose array is stored
 * in gardees before its address reaches the view. Complex, sparse, cell, structure and
 * unrecognised values keep a null address but still report class and shape. The returned record
 * must outlive every use of its views.
 */
#include "vues_octave.h"

#include <algorithm>

namespace cascade::hote_octave {

namespace {

using hote::classe_element;

// Only the element type is decided here: a complex double is still reel_double, and the separate
// complexe and creux flags tell it apart.
classe_element classe_de(const octave_value& v) {
  if (v.is_double_type()) return classe_element::reel_double;
  if (v.is_single_type()) return classe_element::reel_simple;
  if (v.islogical()) return classe_element::logique;
  if (v.is_char_matrix() || v.is_string()) return classe_element::caractere;
  if (v.is_int8_type()) return classe_element::entier8;
  if (v.is_uint8_type()) return classe_element::non_signe8;
  if (v.is_int16_type()) return classe_element::entier16;
  if (v.is_uint16_type()) return classe_element::non_signe16;
  if (v.is_int32_type()) return classe_element::entier32;
  if (v.is_uint32_type()) return classe_element::non_signe32;
  if (v.is_int64_type()) return classe_element::entier64;
  if (v.is_uint64_type()) return classe_element::non_signe64;
  if (v.iscell()) return classe_element::cellule;
  if (v.isstruct()) return classe_element::structure;
  return classe_element::autre;
}

// Keeps the full array a in gardees; its data address.
template <class Tableau>
const void* garder(vues_entrees& e, Tableau a) {
  // The array moves to its own heap object before its address is read, so growing gardees or
  // moving the record leaves that object in place. Reading through data() does not detach shared
  // storage, so the plug-in must not write there.
  auto garde = std::make_unique<tableau_garde_de<Tableau>>(std::move(a));
  const void* donnees = garde->tableau.data();
  e.gardees.push_back(std::move(garde));
  return donnees;
}

// The address of a full real array's elements, or null for the other kinds.
const void* donnees_de(vues_entrees& e, const octave_value& v, classe_element classe) {
  // Tested before the class, since these values can carry a numeric class yet have no plain array
  // of real elements to point at.
  if (v.iscomplex() || v.issparse()) return nullptr;
  switch (classe) {
    case classe_element::reel_double: return garder(e, v.array_value());
    case classe_element::reel_simple: return garder(e, v.float_array_value());
    case classe_element::logique: return garder(e, v.bool_array_value());
    case classe_element::caractere: return garder(e, v.char_array_value());
    case classe_element::entier8: return garder(e, v.int8_array_value());
    case classe_element::non_signe8: return garder(e, v.uint8_array_value());
    case classe_element::entier16: return garder(e, v.int16_array_value());
    case classe_element::non_signe16: return garder(e, v.uint16_array_value());
    case classe_element::entier32: return garder(e, v.int32_array_value());
    case classe_element::non_signe32: return garder(e, v.uint32_array_value());
    case classe_element::entier64: return garder(e, v.int64_array_value());
    case classe_element::non_signe64: return garder(e, v.uint64_array_value());
    default: return nullptr;
  }
}

}  // namespace

vues_entrees voir_entrees(const octave_value_list& args) {
  vues_entrees e;
  const octave_idx_type n = args.length();
  e.vues.resize(static_cast<std::size_t>(n));
  e.gardees.reserve(static_cast<std::size_t>(n));
  for (octave_idx_type k = 0; k < n; ++k) {
    const octave_value& v = args(k);
    hote::vue_entree& vue = e.vues[static_cast<std::size_t>(k)];
    const dim_vector dims = v.dims();
    vue.classe = classe_de(v);
    vue.complexe = v.iscomplex();
    vue.creux = v.issparse();
    vue.n_dimensions = static_cast<std::size_t>(std::max<octave_idx_type>(dims.ndims(), 2));
    vue.lignes = static_cast<std::size_t>(dims(0));
    vue.colonnes = 1;
    // Every dimension after the first folds into the columns: a 4 × 5 × 3 stack gives lignes = 4
    // and colonnes = 15, while dimensions keeps 4, 5, 3.
    for (octave_idx_type d = 1; d < dims.ndims(); ++d) vue.colonnes *= static_cast<std::size_t>(dims(d));
    // Absent dimensions read as 1. Beyond three, only n_dimensions and the folded column count
    // show the rest.
    for (octave_idx_type d = 0; d < 3; ++d) vue.dimensions[d] = d < dims.ndims() ? static_cast<std::size_t>(dims(d)) : 1;
    vue.donnees = donnees_de(e, v, vue.classe);
  }
  return e;
}

}  // namespace cascade::hote_octave
