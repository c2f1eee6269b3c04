// The search rules: folding, word order, names before other matches, categories and
// filters, over a small hand-made index and over the bundled content.
#include <gtest/gtest.h>

#include <QFile>

#include "app/atlas/search_index.h"
#include "app/atlas/search_model.h"
#include "app/content/animal_content.h"
#include "app/content/body_catalog.h"
#include "app/content/condition_catalog.h"
#include "app/content/content_testing.h"
#include "app/content/detail_catalog.h"
#include "app/content/structure_catalog.h"
#include "platform/files/paths.h"
#include "support/qt_wait.h"

using namespace veltrisa;

namespace {

TEST(SearchFolding, CaseAccentsAndSpaces) {
  const std::vector<std::pair<QString, QString>> cases = {
      {"  Biceps   BRACHII ", "biceps brachii"},
      {"Músculo bíceps", "musculo biceps"},
      {"Ärmel Ørsted", "armel ørsted"},  // ø is a letter of its own, not a marked o
      {"Trapèze\tsupérieur\n", "trapeze superieur"},
      {"三角筋", "三角筋"},
      {"عَضَلَة", "عضلة"},  // the short vowel marks go
      {"ＳＣＡＰＵＬＡ", "scapula"},  // full-width letters
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(foldForSearch(in), out) << in.toStdString();
  EXPECT_EQ(searchWords("  radial   Nerve "), QStringList({"radial", "nerve"}));
  EXPECT_TRUE(searchWords(" \t ").isEmpty());
}

SearchEntry entry(SearchCategory c, QString id, QString title, QString names, QString extra = {}) {
  SearchEntry e;
  e.category = c;
  e.id = id;
  e.title = title;
  e.nameKey = foldForSearch(title + ' ' + names);
  e.fullKey = foldForSearch(e.nameKey + ' ' + extra);
  return e;
}

SearchIndex fixture() {
  using C = SearchCategory;
  std::vector<SearchEntry> es;
  es.push_back(entry(C::condition, "frozen", "Frozen shoulder", "", "adhesive capsulitis"));
  es.push_back(entry(C::condition, "tennis", "Tennis elbow", "", "lateral epicondylitis"));
  es.push_back(entry(C::muscle, "deltoid", "Deltoid", "Musculus deltoideus", "axillary nerve abducts arm spine of scapula"));
  es.push_back(entry(C::muscle, "subscap", "Subscapularis", "Musculus subscapularis", "subscapular nerves rotates arm"));
  es.push_back(entry(C::muscle, "biceps", "Biceps brachii", "Musculus biceps brachii",
                     "musculocutaneous nerve flexes elbow supinates forearm coracoid process of the scapula"));
  es.push_back(entry(C::muscle, "brachio", "Brachioradialis", "", "radial nerve flexes elbow"));
  es.push_back(entry(C::muscle, "zygo", "Zygomaticus major", "", "facial nerve"));
  es.push_back(entry(C::bone, "scapula", "Scapula", "Scapula", "coracoid process acromion"));
  es.push_back(entry(C::bone, "humerus", "Humerus", "", "deltoid tuberosity"));
  SearchEntry prostate = entry(C::structure, "prostate", "Prostate", "Prostata", "organ");
  prostate.sex = "male";
  es.push_back(prostate);
  es.push_back(entry(C::structure, "radialnerve", "Radial nerve", "Nervus radialis", "nerve upper limb"));
  SearchEntry hidden = entry(C::structure, "penis", "Penis", "", "organ");
  hidden.schoolHidden = true;
  es.push_back(hidden);
  es.push_back(entry(C::detail, "z-tooth", "Zeta tooth", "", "crown enamel"));
  es.push_back(entry(C::detail, "a-tooth", "Alpha tooth", "", "crown"));
  SearchEntry osPenis = entry(C::animal, "dog.skeletal.os-penis", "Os penis", "", "dog");
  osPenis.schoolHidden = true;
  es.push_back(osPenis);
  es.push_back(entry(C::animal, "dog.muscular.biceps", "Biceps of the dog", "", "dog canis"));
  return SearchIndex(std::move(es));
}

QStringList ids(const std::vector<const SearchEntry*>& list) {
  QStringList out;
  for (const SearchEntry* e : list) out << e->id;
  return out;
}

TEST(SearchRules, ResultsByCategoryAndOrder) {
  const SearchIndex index = fixture();
  struct Case {
    const char* query;
    SearchFilters filters;
    QStringList conditions, muscles, bones, structures, details, animals;
  };
  const QStringList allMuscles{"biceps", "brachio", "deltoid", "subscap", "zygo"};
  const std::vector<Case> cases = {
      // An empty or all-space query lists every muscle by displayed name and nothing else.
      {"", {}, {}, allMuscles, {}, {}, {}, {}},
      {"   ", {true, true}, {}, allMuscles, {}, {}, {}, {}},
      // Names before other matches, then by displayed name; bones keep the catalog order.
      {"scapula", {}, {}, {"subscap", "biceps", "deltoid"}, {"scapula"}, {}, {}, {}},
      {"SCÁPULA", {}, {}, {"subscap", "biceps", "deltoid"}, {"scapula"}, {}, {}, {}},
      // Words in any order, each somewhere in the key.
      {"nerve radial", {}, {}, {"brachio"}, {}, {"radialnerve"}, {}, {}},
      {"radial nerve", {}, {}, {"brachio"}, {}, {"radialnerve"}, {}, {}},
      {"supinates", {}, {}, {"biceps"}, {}, {}, {}, {}},
      // Latin names.
      {"musculus deltoideus", {}, {}, {"deltoid"}, {}, {}, {}, {}},
      {"nervus radialis", {}, {}, {}, {}, {"radialnerve"}, {}, {}},
      // A query that only a condition's synonym matches.
      {"capsulitis", {}, {"frozen"}, {}, {}, {}, {}, {}},
      // Close-up structures keep the catalog's order.
      {"tooth", {}, {}, {}, {}, {}, {"z-tooth", "a-tooth"}, {}},
      // The female body hides male-only structures; school mode hides its items.
      {"prostata", {}, {}, {}, {}, {"prostate"}, {}, {}},
      {"prostata", {true, false}, {}, {}, {}, {}, {}, {}},
      {"penis", {}, {}, {}, {}, {"penis"}, {}, {"dog.skeletal.os-penis"}},
      {"penis", {false, true}, {}, {}, {}, {}, {}, {}},
      {"biceps", {}, {}, {"biceps"}, {}, {}, {}, {"dog.muscular.biceps"}},
      {"nothing like this", {}, {}, {}, {}, {}, {}, {}},
  };
  for (const Case& c : cases) {
    const SearchResults r = index.search(c.query, c.filters);
    SCOPED_TRACE(c.query);
    EXPECT_EQ(ids(r.conditions), c.conditions);
    EXPECT_EQ(ids(r.muscles), c.muscles);
    EXPECT_EQ(ids(r.bones), c.bones);
    EXPECT_EQ(ids(r.structures), c.structures);
    EXPECT_EQ(ids(r.details), c.details);
    EXPECT_EQ(ids(r.animals), c.animals);
  }
}

TEST(SearchRules, RowsCarryTheHeadersInThePageOrder) {
  const SearchIndex index = fixture();
  auto rows = SearchModel::rowsOf(index.search("nerve"));
  QStringList shape;
  for (const auto& r : rows) shape << (r.header ? "# " + r.title : r.id);
  // Muscles and bones have no header; structures do.
  EXPECT_EQ(shape, QStringList({"biceps", "brachio", "deltoid", "subscap", "zygo", "# STRUCTURES", "radialnerve"}))
      << shape.join(", ").toStdString();
  rows = SearchModel::rowsOf(index.search("elbow"));
  ASSERT_FALSE(rows.empty());
  EXPECT_TRUE(rows.front().header);
  EXPECT_EQ(rows.front().title, "CONDITIONS");
  EXPECT_TRUE(SearchModel::rowsOf(index.search("zzz")).empty());
}

// The bundled content, loaded as the app loads it.
class BundledSearch : public ::testing::Test {
 protected:
  static bool haveModels() { return QFile::exists(paths::assetPath(QStringLiteral("model/upper_limb.json"))); }
  void SetUp() override {
    if (!haveModels()) GTEST_SKIP() << "the human model descriptions are not in this bundle";
    content::testing::resetContent();
    for (QFuture<void> f : {content::loadBodyCatalog(), content::loadStructureCatalog(),
                            content::loadConditionCatalog(), content::loadDetailCatalog()})
      ASSERT_TRUE(veltrisa::testing::waitFor(f));
    SearchIndex::invalidate();
  }
  void TearDown() override {
    content::testing::resetContent();
    SearchIndex::invalidate();
  }
};

TEST_F(BundledSearch, ScapulaFindsTheBoneAndTheMusclesThatAttachToIt) {
  const SearchResults r = SearchIndex::current().search("scapula");
  ASSERT_FALSE(r.bones.empty());
  EXPECT_TRUE(ids(r.bones).contains("scapula")) << ids(r.bones).join(",").toStdString();
  ASSERT_GE(r.muscles.size(), 3u);
  // Every muscle whose own name holds the word comes before those that only attach there.
  bool pastNames = false;
  for (const SearchEntry* m : r.muscles) {
    const bool byName = m->nameKey.contains("scapula");
    if (!byName) pastNames = true;
    EXPECT_FALSE(pastNames && byName) << m->id.toStdString() << " is listed after a muscle found by what it attaches to";
  }
  const auto* body = content::BodyCatalog::instance();
  for (const SearchEntry* m : r.muscles) {
    const content::Muscle* muscle = body->muscleById(m->id);
    ASSERT_NE(muscle, nullptr);
    const QString all = (muscle->name + ' ' + muscle->latin + ' ' + muscle->origin + ' ' + muscle->insertion + ' ' +
                         muscle->action + ' ' + muscle->nerve).toLower();
    EXPECT_TRUE(all.contains("scapula")) << m->id.toStdString();
  }
}

TEST_F(BundledSearch, TheExamplesOfTheHintFindSomething) {
  for (const char* q : {"radial nerve", "supinates", "scapula"}) {
    EXPECT_FALSE(SearchIndex::current().search(q).muscles.empty()) << q;
  }
  const SearchResults all = SearchIndex::current().search("");
  EXPECT_EQ(all.total(), all.muscles.size());
  EXPECT_FALSE(all.muscles.empty());
  for (std::size_t i = 1; i < all.muscles.size(); ++i)
    EXPECT_LE(all.muscles[i - 1]->title, all.muscles[i]->title);
}

TEST_F(BundledSearch, AnimalsAppearOnlyOnceTheirContentIsLoaded) {
  EXPECT_TRUE(SearchIndex::current().search("dog").animals.empty());
  ASSERT_TRUE(veltrisa::testing::waitFor(content::animalContent()));
  ASSERT_NE(content::AnimalContent::loaded(), nullptr);
  EXPECT_FALSE(SearchIndex::current().search("dog").animals.empty());
}

}  // namespace
