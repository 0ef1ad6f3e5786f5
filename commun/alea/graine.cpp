#include "alea/graine.h"

#include <cstdlib>

#include "alea/alea.h"

namespace cascade {

bool lire_entier_graine(const char* texte, uint32_t& valeur) {
  if (texte == nullptr || *texte == '\0') return false;
  uint64_t v = 0;
  for (const char* c = texte; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(*c - '0');
    if (v > 4294967295u) return false;
  }
  valeur = static_cast<uint32_t>(v);
  return true;
}

const char* lire_graine(const char* texte, choix_graine& choix) {
  choix = choix_graine{};
  if (texte == nullptr) return nullptr;
  if (!lire_entier_graine(texte, choix.valeur)) return message_graine;
  choix.imposee = true;
  return nullptr;
}

void semer_generateur(generateur& g, memoire_graine& m, const choix_graine& choix,
                      uint32_t lecture_horloge) {
  const uint32_t graine = choix.imposee ? choix.valeur : lecture_horloge;
  if (!choix.imposee && m.deja_seme && graine == m.derniere_graine) return;
  rand_init(g, graine);
  // An imposed seed fixes the whole draw: no Gaussian value of an earlier call remains.
  if (choix.imposee) g.cache = cache_gaussien{0, 0.0};
  m.deja_seme = true;
  m.derniere_graine = graine;
}

}  // namespace cascade
