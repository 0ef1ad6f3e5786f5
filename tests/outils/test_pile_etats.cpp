// pile_etats: the file layout of "pile.dat", push and pop in order, and every refusal or
// failure leaving both the caller's table and the file as they were. Each test works in
// a fresh temporary directory of its own.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "aide.h"
#include "hote_local.h"

using namespace hote_local;
using outils_test::appeler_sans_erreur;
using outils_test::attendre_refus;
namespace fs = std::filesystem;

namespace {

// The nine arrays of one state, and the doubles a push must store for it.
struct etat {
  tableau champ, tirages;
  std::vector<tableau> scalaires;
  tableau zones;

  // Builds the ten inputs of a push: the table at index 0, champ at 1, tirages at 2, the six
  // scalars at 3 to 8 and zones at 9. The pointers are borrowed, so the state and the table must
  // outlive the returned vector.
  std::vector<const mxArray*> arguments(const mxArray* table) const {
    std::vector<const mxArray*> a{table, champ.get(), tirages.get()};
    for (const tableau& s : scalaires) a.push_back(s.get());
    a.push_back(zones.get());
    return a;
  }
};

// Values that differ from one state to the next; the last draw row holds raw bytes.
etat faire_etat(std::size_t R, std::size_t C, std::size_t D, std::size_t Z, double base) {
  // R and C size champ, D is the number of draw columns and Z the number of zone values, so the
  // stored entry holds R·C + 6·D + 6 + Z doubles.
  etat e;
  std::vector<double> v(R * C);
  for (std::size_t k = 0; k < v.size(); ++k) v[k] = base + 0.5 * k;
  e.champ = doubles(R, C, v);
  std::vector<double> t(6 * D);
  for (std::size_t k = 0; k < t.size(); ++k) t[k] = base + 100 + k;
  for (std::size_t c = 0; c < D; ++c) {
    const uint64_t motif = 0x0102030405060708ull + c;  // a packed word, copied byte for byte
    // memcpy keeps the bit pattern; an assignment would convert the integer to a double and change
    // its bytes.
    std::memcpy(&t[6 * c + 5], &motif, 8);
  }
  e.tirages = doubles(6, D, t);
  for (int k = 0; k < 6; ++k) e.scalaires.push_back(scalaire(base + 1000 + k));
  std::vector<double> z(Z);
  for (std::size_t k = 0; k < Z; ++k) z[k] = base - 1 - k;
  e.zones = doubles(1, Z, z);
  return e;
}

// Lays the state out in file order: champ, tirages, one value per scalar, zones, each matrix
// column by column. Only element 0 of a scalar counts, so this also holds for states whose scalars
// are longer vectors.
std::vector<double> contenu_attendu(const etat& e) {
  std::vector<double> v = valeurs(e.champ.get());
  const std::vector<double> t = valeurs(e.tirages.get());
  v.insert(v.end(), t.begin(), t.end());
  for (const tableau& s : e.scalaires) v.push_back(valeurs(s.get())[0]);
  const std::vector<double> z = valeurs(e.zones.get());
  v.insert(v.end(), z.begin(), z.end());
  return v;
}

// Comparisons go through raw bytes because == on doubles would treat 0 and -0 as equal and a NaN
// as different from itself.
std::string octets_de(const std::vector<double>& v) {
  return std::string(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(double));
}

// The name is relative, so this reads from the directory SetUp entered. A missing file gives an
// empty string just as an empty one does, so tests that care about the difference ask fs::exists
// as well.
std::string lire_fichier(const char* nom = "pile.dat") {
  std::ifstream f(nom, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Flattens the table column by column, so each run of five values describes one entry: its length
// in doubles, then R, C, D and Z.
std::vector<int32_t> entiers(const mxArray* t) {
  EXPECT_TRUE(mxIsInt32(t));
  const int32_t* d = static_cast<const int32_t*>(mxGetData(t));
  return std::vector<int32_t>(d, d + mxGetM(t) * mxGetN(t));
}

void attendre_forme(const mxArray* a, std::size_t m, std::size_t n) {
  EXPECT_EQ(mxGetM(a), m);
  EXPECT_EQ(mxGetN(a), n);
}

// The state popped into slots 1..9 equals e, in its stored shapes.
void attendre_etat(const resultat& r, const etat& e) {
  // A failed ASSERT returns from this helper only, which protects the indexing below; the calling
  // test carries on.
  ASSERT_EQ(r.sorties.size(), 10u);
  attendre_forme(r.sorties[1].get(), mxGetM(e.champ.get()), mxGetN(e.champ.get()));
  attendre_forme(r.sorties[2].get(), 6, mxGetN(e.tirages.get()));
  for (int k = 3; k <= 8; ++k) attendre_forme(r.sorties[k].get(), 1, 1);
  attendre_forme(r.sorties[9].get(), 1, mxGetN(e.zones.get()));
  // Slots 1 to 9 joined in order follow the file layout, so one byte comparison covers the whole
  // state, raw words included.
  std::vector<double> lu;
  for (int k = 1; k <= 9; ++k) {
    const std::vector<double> v = valeurs(r.sorties[k].get());
    lu.insert(lu.end(), v.begin(), v.end());
  }
  EXPECT_EQ(octets_de(lu), octets_de(contenu_attendu(e)));
}

class PileEtats : public ::testing::Test {
 protected:
  void SetUp() override {
    ancien_ = fs::current_path();
    // mkdtemp overwrites the six X's in place, so it needs a writable string, and modele then
    // holds the real name.
    std::string modele = (fs::temp_directory_path() / "pile_etats_XXXXXX").string();
    ASSERT_NE(mkdtemp(modele.data()), nullptr);
    dossier_ = modele;
    // The module opens "pile.dat" relative to the current directory. That directory belongs to the
    // whole process, so two of these tests cannot run at once in one process.
    fs::current_path(dossier_);
  }
  void TearDown() override {
    // Leave the directory before deleting it, so that the process is not left in one that no
    // longer exists.
    fs::current_path(ancien_);
    fs::remove_all(dossier_);
  }

  // Returns the new table, or null when the call gave no output, hence the ASSERT_TRUE after each
  // use. The table passed in stays valid and can be pushed on or popped again.
  tableau empiler(const tableau& table, const etat& e) {
    resultat r = appeler_sans_erreur(m_, 1, e.arguments(table.get()));
    EXPECT_EQ(r.sorties.size(), 1u);
    return r.sorties.empty() ? nullptr : std::move(r.sorties[0]);
  }
  // One input and ten outputs ask for a pop; ten inputs and one output ask for a push.
  resultat depiler(const tableau& table) { return appeler_sans_erreur(m_, 10, {table.get()}); }

  module m_{"pile_etats"};
  fs::path ancien_, dossier_;
};

}  // namespace

TEST_F(PileEtats, EmpilerPuisDepilerDansLOrdre) {
  // 2·3 + 6·4 + 6 + 5 = 41 doubles, or 328 bytes.
  const etat premier = faire_etat(2, 3, 4, 5, 10);
  tableau t1 = empiler(doubles(0, 0), premier);
  ASSERT_TRUE(t1);
  attendre_forme(t1.get(), 5, 1);
  EXPECT_EQ(entiers(t1.get()), (std::vector<int32_t>{41, 2, 3, 4, 5}));
  EXPECT_EQ(lire_fichier(), octets_de(contenu_attendu(premier)));  // 328 bytes
  EXPECT_EQ(lire_fichier().size(), 328u);

  // The second entry starts at byte 328.
  const etat second = faire_etat(1, 2, 1, 3, 20);  // S = 2 + 6 + 3 + 6 = 17
  tableau t2 = empiler(t1, second);
  ASSERT_TRUE(t2);
  EXPECT_EQ(entiers(t2.get()), (std::vector<int32_t>{41, 2, 3, 4, 5, 17, 1, 2, 1, 3}));
  EXPECT_EQ(lire_fichier(), octets_de(contenu_attendu(premier)) + octets_de(contenu_attendu(second)));

  // Popping returns the second state and the one-column table; the file keeps its length.
  resultat r = depiler(t2);
  attendre_etat(r, second);
  EXPECT_EQ(entiers(r.sorties[0].get()), (std::vector<int32_t>{41, 2, 3, 4, 5}));
  // 328 bytes for the first entry plus 17 · 8 = 136 for the second, which is no longer in the
  // table.
  EXPECT_EQ(lire_fichier().size(), 464u);

  // A third push writes from byte 328 again, over the popped bytes.
  const etat troisieme = faire_etat(1, 1, 0, 1, 30);  // S = 8
  tableau t3 = empiler(r.sorties[0], troisieme);
  ASSERT_TRUE(t3);
  const std::string fichier = lire_fichier();
  ASSERT_EQ(fichier.size(), 464u);
  // The live part ends at 328 + 8 · 8 = 392. The 72 bytes after it are left over from the second
  // state and belong to no entry, so they are not compared.
  EXPECT_EQ(fichier.substr(0, 392),
            octets_de(contenu_attendu(premier)) + octets_de(contenu_attendu(troisieme)));

  r = depiler(t3);
  attendre_etat(r, troisieme);
  // Popping the last entry returns it, a 5 x 0 table, and an empty file.
  r = depiler(r.sorties[0]);
  attendre_etat(r, premier);
  attendre_forme(r.sorties[0].get(), 5, 0);
  EXPECT_TRUE(fs::exists("pile.dat"));
  EXPECT_EQ(fs::file_size("pile.dat"), 0u);
}

TEST_F(PileEtats, ScalairesRendusUnParUnEtEntreeMinimale) {
  // Longer vectors as scalars keep their first value; empty arrays store nothing.
  etat e = faire_etat(0, 0, 0, 0, 5);
  for (int k = 0; k < 6; ++k) e.scalaires[k] = ligne({7.0 + k, -1, -2});
  // A 0 x 0 draw matrix is accepted although it has no rows, and comes back as 6 x 0. The refusal
  // test shows that 0 x 3 is not: the row rule applies once there are columns.
  e.tirages = doubles(0, 0);
  tableau t = empiler(doubles(5, 0), e);
  ASSERT_TRUE(t);
  EXPECT_EQ(entiers(t.get()), (std::vector<int32_t>{6, 0, 0, 0, 0}));
  EXPECT_EQ(lire_fichier(), octets_de({7, 8, 9, 10, 11, 12}));

  resultat r = depiler(t);
  ASSERT_EQ(r.sorties.size(), 10u);
  attendre_forme(r.sorties[1].get(), 0, 0);
  attendre_forme(r.sorties[2].get(), 6, 0);
  for (int k = 0; k < 6; ++k) {
    attendre_forme(r.sorties[3 + k].get(), 1, 1);
    EXPECT_EQ(valeurs(r.sorties[3 + k].get())[0], 7.0 + k);
  }
  attendre_forme(r.sorties[9].get(), 1, 0);
}

TEST_F(PileEtats, RefusLaissentLaPileIntacte) {
  const etat e = faire_etat(2, 3, 4, 5, 10);
  tableau t = empiler(doubles(0, 0), e);
  ASSERT_TRUE(t);
  const std::string avant = lire_fichier();

  const char* comptes = "Mauvais nombre d'arguments !";
  attendre_refus(m_, 0, e.arguments(t.get()), comptes);
  attendre_refus(m_, 2, e.arguments(t.get()), comptes);
  attendre_refus(m_, 9, {t.get()}, comptes);
  attendre_refus(m_, 10, {t.get(), t.get()}, comptes);

  const char* table = "La table de la pile doit etre une matrice int32 de 5 lignes !";
  // Each bad table breaks one rule: right values in the wrong class, or the right class with four
  // rows. The 0 x 0 double accepted elsewhere as an empty stack shows that the class rule spares
  // that case.
  auto en_double = doubles(5, 1, {41, 2, 3, 4, 5});
  auto quatre_lignes = entiers32(4, 1, {41, 2, 3, 4});
  auto en_octets = octets(5, 1, {41, 2, 3, 4, 5});
  for (const mxArray* mauvaise : {en_double.get(), quatre_lignes.get(), en_octets.get()}) {
    attendre_refus(m_, 1, e.arguments(mauvaise), table);
    attendre_refus(m_, 10, {mauvaise}, table);
  }
  // The -4 stands in the draw count; the other four numbers are valid.
  auto negative = entiers32(5, 1, {41, 2, 3, -4, 5});
  attendre_refus(m_, 1, e.arguments(negative.get()), "La table de la pile contient une taille negative !");
  attendre_refus(m_, 10, {negative.get()}, "La table de la pile contient une taille negative !");

  auto vide = entiers32(5, 0);
  auto vide_double = doubles(0, 0);
  attendre_refus(m_, 10, {vide.get()}, "La pile est vide !");
  attendre_refus(m_, 10, {vide_double.get()}, "La pile est vide !");

  // Each array of the state in turn replaced by one that cannot be stored.
  struct cas {
    // Position in the vector made by etat::arguments, where 0 is the table.
    std::size_t indice;  // 1..9
    tableau tableau_remplacant;
    const char* message;
  };
  const char* pas_double = "Les tableaux de l'etat doivent etre des matrices reelles de doubles !";
  std::vector<cas> table_cas;
  // The replacement keeps the 2 x 3 shape of champ, so only its class can cause the refusal.
  table_cas.push_back({1, de_classe(mxINT32_CLASS, 2, 3), pas_double});
  table_cas.push_back({2, de_classe(mxSINGLE_CLASS, 6, 4), pas_double});
  table_cas.push_back({5, de_classe(mxUINT8_CLASS, 1, 1), pas_double});
  table_cas.push_back({9, de_classe(mxDOUBLE_CLASS, 1, 5, true), pas_double});
  table_cas.push_back({2, doubles(5, 4), "La matrice des tirages doit avoir au moins 6 lignes !"});
  table_cas.push_back({2, doubles(0, 3), "La matrice des tirages doit avoir au moins 6 lignes !"});
  table_cas.push_back({3, doubles(1, 0), "Les six valeurs scalaires de l'etat ne doivent pas etre vides !"});
  table_cas.push_back({8, doubles(0, 0), "Les six valeurs scalaires de l'etat ne doivent pas etre vides !"});
  table_cas.push_back({9, doubles(0, 2), "La liste des zones doit avoir au moins une ligne !"});
  for (const cas& c : table_cas) {
    // A fresh list for each case, so that one replacement does not carry over to the next.
    std::vector<const mxArray*> arguments = e.arguments(t.get());
    arguments[c.indice] = c.tableau_remplacant.get();
    attendre_refus(m_, 1, arguments, c.message);
    auto table_vide = doubles(0, 0);
    arguments[0] = table_vide.get();
    attendre_refus(m_, 1, arguments, c.message);  // refused before the file is recreated
  }
  EXPECT_EQ(lire_fichier(), avant);

  // The file still matches the table.
  attendre_etat(depiler(t), e);
}

TEST_F(PileEtats, FichierAbsentOuTropCourt) {
  const etat e = faire_etat(2, 3, 4, 5, 10);
  auto une_entree = entiers32(5, 1, {41, 2, 3, 4, 5});
  auto deux_entrees = entiers32(5, 2, {41, 2, 3, 4, 5, 41, 2, 3, 4, 5});
  const char* ouverture = "Impossible d'ouvrir le fichier pile.dat !";
  attendre_refus(m_, 10, {une_entree.get()}, ouverture);
  // A push on a non-empty table needs the existing file and must not create one, which the next
  // check confirms.
  attendre_refus(m_, 1, e.arguments(une_entree.get()), ouverture);
  EXPECT_FALSE(fs::exists("pile.dat"));

  tableau t = empiler(doubles(0, 0), e);
  ASSERT_TRUE(t);
  const std::string avant = lire_fichier();
  const char* court = "Le fichier pile.dat est plus court que la table de la pile !";
  // Two entries of 41 doubles need 656 bytes and the file has 328. A push on the same table would
  // start at byte 656.
  attendre_refus(m_, 10, {deux_entrees.get()}, court);      // top entry past the end
  auto trois_entrees = entiers32(5, 3, {41, 2, 3, 4, 5, 41, 2, 3, 4, 5, 6, 0, 0, 0, 0});
  attendre_refus(m_, 1, e.arguments(deux_entrees.get()), court);  // push would leave a hole
  attendre_refus(m_, 10, {trois_entrees.get()}, court);
  // The first number still says 41 doubles, which would fit the 328 bytes exactly, but the sizes
  // give 2·30 + 24 + 6 + 5 = 95, or 760 bytes. The refusal therefore depends on the sizes, not on
  // the stated length.
  auto trop_grande = entiers32(5, 1, {41, 2, 30, 4, 5});
  attendre_refus(m_, 10, {trop_grande.get()}, court);
  // An entry of (2^31 - 1)^2 doubles: its byte length does not even fit 64 bits.
  const int32_t plus_grand = 2147483647;
  // The count, about 4.6e18, still fits a signed 64-bit integer; multiplied by 8 it is about
  // 3.7e19, above 2^64. A wrapped product could look short enough to pass the length check.
  auto demesuree = entiers32(5, 1, {6, plus_grand, plus_grand, 0, 0});
  attendre_refus(m_, 10, {demesuree.get()}, court);
  auto demesuree_tirages = entiers32(5, 2, {41, 2, 3, 4, 5, 6, plus_grand, plus_grand, plus_grand, plus_grand});
  attendre_refus(m_, 10, {demesuree_tirages.get()}, court);
  EXPECT_EQ(lire_fichier(), avant);
}

TEST_F(PileEtats, PileDatEstUnDossier) {
  fs::create_directory("pile.dat");
  const etat e = faire_etat(2, 3, 4, 5, 10);
  auto une_entree = entiers32(5, 1, {41, 2, 3, 4, 5});
  auto table_vide = doubles(0, 0);
  attendre_refus(m_, 1, e.arguments(table_vide.get()), "Impossible d'ouvrir le fichier pile.dat !");
  attendre_refus(m_, 1, e.arguments(une_entree.get()), "Impossible d'ouvrir le fichier pile.dat !");
  // On Linux a directory can be opened for reading and only the read itself fails, so a pop
  // reports a different message from a push.
  attendre_refus(m_, 10, {une_entree.get()}, "Impossible de lire le fichier pile.dat !");
  EXPECT_TRUE(fs::is_directory("pile.dat"));
  EXPECT_TRUE(fs::is_empty("pile.dat"));
}

TEST_F(PileEtats, EcritureRateeVersUnPeripheriquePlein) {
  // Writes to /dev/full fail: small entries only when the buffer is flushed at close,
  // large ones already in fwrite.
  fs::create_symlink("/dev/full", "pile.dat");
  auto table_vide = doubles(0, 0);
  // Side 2 gives 39 doubles, or 312 bytes; side 40 gives 1635, or 13080 bytes.
  for (std::size_t cote : {2u, 40u}) {
    const etat e = faire_etat(cote, cote, 4, 5, 10);
    attendre_refus(m_, 1, e.arguments(table_vide.get()), "Impossible d'ecrire dans le fichier pile.dat !");
  }
}

TEST_F(PileEtats, EcritureCourteLaisseLeFichierIntact) {
  const etat e = faire_etat(2, 3, 4, 5, 10);
  tableau t = empiler(doubles(0, 0), e);
  ASSERT_TRUE(t);
  const std::string avant = lire_fichier();

  // The file may not grow past its present 328 bytes: the next push fails part way.
  rlimit ancienne{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &ancienne), 0);
  // Copying keeps the hard limit, so the soft one can be raised again afterwards without
  // privileges.
  rlimit limite = ancienne;
  // The second state has 9 + 12 + 6 + 2 = 29 doubles and would end at byte 560; only its first 16
  // bytes fit under this limit.
  limite.rlim_cur = 328 + 16;
  // By default SIGXFSZ ends the process; once ignored, the write returns an error that the module
  // can report.
  void (*ancien_signal)(int) = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limite), 0);
  const etat second = faire_etat(3, 3, 2, 2, 20);
  std::vector<const mxArray*> arguments = second.arguments(t.get());
  const std::size_t tableaux_avant = tableaux_vivants();
  resultat r = m_.appeler(1, arguments);
  // The limit applies to every file the process writes, so it is lifted before the checks.
  setrlimit(RLIMIT_FSIZE, &ancienne);
  signal(SIGXFSZ, ancien_signal);
  EXPECT_TRUE(r.erreur);
  EXPECT_EQ(r.message, "Impossible d'ecrire dans le fichier pile.dat !");
  EXPECT_TRUE(r.sorties.empty());
  // The failed push must free the arrays it had created; r holds none, so the counts can be
  // compared directly.
  EXPECT_EQ(tableaux_vivants(), tableaux_avant);
  // The live entries are untouched; the old table still describes the file.
  EXPECT_EQ(lire_fichier().substr(0, 328), avant);
  tableau t2 = empiler(t, second);
  ASSERT_TRUE(t2);
  attendre_etat(depiler(t2), second);
  // Popping t2 left the file's length alone, so the older one-entry table can still be popped and
  // shows that the first entry survived both pushes.
  attendre_etat(depiler(t), e);
}

TEST_F(PileEtats, PositionsAuDelaDeDeuxGio) {
  // A table whose first entry claims 3.2e9 bytes, over a sparse file of that length.
  const int64_t premier = 400000000;  // doubles
  {
    std::ofstream f("pile.dat", std::ios::binary);
  }
  fs::resize_file("pile.dat", 8 * premier);
  // R·C + 6 = 399999994 + 6 = 400000000, so the stated length agrees with the sizes and still fits
  // an int32, while the byte position, 3.2e9, does not.
  auto table = entiers32(5, 1, {static_cast<int32_t>(premier), static_cast<int32_t>(premier - 6), 1, 0, 0});
  const etat e = faire_etat(2, 2, 1, 2, 40);
  tableau t = empiler(table, e);
  ASSERT_TRUE(t);
  EXPECT_EQ(fs::file_size("pile.dat"), static_cast<std::uintmax_t>(8 * premier + 8 * (4 + 6 + 2 + 6)));
  std::ifstream f("pile.dat", std::ios::binary);
  // Seeks to the new entry to read its 144 bytes alone; lire_fichier would load all 3.2e9.
  f.seekg(8 * premier);
  std::string fin((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_EQ(fin, octets_de(contenu_attendu(e)));
  resultat r = depiler(t);
  attendre_etat(r, e);
  EXPECT_EQ(entiers(r.sorties[0].get()), entiers(table.get()));
}
