/*
 * Runs one plug-in call for Octave: the arguments become views, the plug-in writes straight into
 * Octave arrays held in result slots, and the filled slots become the returned list. The call
 * object owns those arrays from their creation until the plug-in has reported its outcome. A
 * refusal empties the slots and raises an Octave error instead of returning a list.
 */
#include "appel_octave.h"

#include <algorithm>
#include <cstdint>
#include <variant>
#include <vector>

#include "tableaux_octave.h"
#include "vues_octave.h"

namespace cascade::hote_octave {

namespace {

// One result slot. Its array stays an array until the call has succeeded: an
// octave_value made of a 1 × 1 array would turn it into a scalar of its own and leave
// the plug-in writing into released storage.
using sortie = std::variant<std::monostate, NDArray, int32NDArray, uint8NDArray>;

class appel_octave final : public hote::hote_appel {
 public:
  // Octave passes nargout 0 for a call whose value is not assigned, yet such a call may still set
  // ans, so one slot exists even then: position 0 is accepted and position 1 refused.
  appel_octave(const char* nom, int nargout)
      : nom_(nom), sorties_(static_cast<std::size_t>(std::max(nargout, 1))) {}

  double* creer_doubles(int position, std::size_t lignes, std::size_t colonnes) override {
    return creer<NDArray, double>(position, lignes, colonnes);
  }
  double* creer_doubles_pile(int position, std::size_t lignes, std::size_t colonnes,
                             std::size_t pages) override {
    return creer<NDArray, double>(position, lignes, colonnes, pages);
  }
  std::int32_t* creer_entiers32(int position, std::size_t lignes, std::size_t colonnes) override {
    // octave_int32 holds just one int32_t, so the plug-in can fill the array's elements as plain
    // integers.
    return reinterpret_cast<std::int32_t*>(creer<int32NDArray, octave_int32>(position, lignes, colonnes));
  }
  std::uint8_t* creer_octets(int position, std::size_t lignes, std::size_t colonnes) override {
    return reinterpret_cast<std::uint8_t*>(creer<uint8NDArray, octave_uint8>(position, lignes, colonnes));
  }

  // As Octave's MEX interface words them: a warning with an identifier names the
  // plug-in, one without does not.
  void avertir(const char* identifiant, const char* message) override {
    if (identifiant != nullptr)
      warning_with_id(identifiant, "%s: %s", nom_, message);
    else
      warning("%s", message);
  }

  void afficher(const char* texte) override { octave_stdout << texte; }

  void abandonner_sorties() { std::fill(sorties_.begin(), sorties_.end(), sortie{}); }

  octave_value_list resultats() const {
    octave_value_list liste;
    for (std::size_t k = 0; k < sorties_.size(); ++k) {
      const octave_idx_type place = static_cast<octave_idx_type>(k);
      // A slot left empty assigns nothing, so later outputs keep their own positions in the list.
      std::visit(
          [&](const auto& tableau) {
            if constexpr (!std::is_same_v<std::decay_t<decltype(tableau)>, std::monostate>)
              liste(place) = octave_value(tableau);
          },
          sorties_[k]);
    }
    return liste;
  }

 private:
  template <class Tableau, class Element>
  Element* creer(int position, std::size_t lignes, std::size_t colonnes, std::size_t pages = 1) {
    // A slot is filled once only: replacing its array would release storage that the plug-in may
    // still be writing through an earlier pointer.
    if (position < 0 || static_cast<std::size_t>(position) >= sorties_.size() ||
        !std::holds_alternative<std::monostate>(sorties_[static_cast<std::size_t>(position)]))
      error("%s: sortie %d creee hors des places demandees !", nom_, position + 1);
    dim_vector dimensions(static_cast<octave_idx_type>(lignes), static_cast<octave_idx_type>(colonnes));
    // One page stays a plain matrix; any other count, 0 included, gives a third dimension.
    if (pages != 1) dimensions.resize(3, static_cast<octave_idx_type>(pages));
    Tableau tableau(tableau_nul<Element>(dimensions));
    Element* donnees = tableau.fortran_vec();  // the only owner: no copy
    // The move hands over the same storage, so the pointer taken just before stays valid.
    sorties_[static_cast<std::size_t>(position)] = std::move(tableau);
    return donnees;
  }

  const char* nom_;
  std::vector<sortie> sorties_;
};

}  // namespace

octave_value_list appeler_plugin(const hote::plugin& plugin, const octave_value_list& args, int nargout) {
  const vues_entrees entrees = voir_entrees(args);
  appel_octave hote(plugin.nom, nargout);
  const hote::issue_appel issue = plugin.executer(
      {nargout, static_cast<int>(entrees.vues.size()), entrees.vues.data(), &hote});
  if (!issue.reussi()) {
    hote.abandonner_sorties();
    // error_with_id leaves by an exception, so the results are built only after a success.
    error_with_id(plugin.identifiant, "%s: %s", plugin.nom, issue.message);
  }
  return hote.resultats();
}

}  // namespace cascade::hote_octave
