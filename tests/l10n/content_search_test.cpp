// The shipped content tables: each loads through the app's reader, and a learner finds a
// muscle by the name they would type in their own language.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <nlohmann/json.hpp>

#include "app/atlas/search_index.h"
#include "app/content/body_catalog.h"
#include "app/shell/app_localizations.h"
#include "app/shell/async.h"
#include "app/shell/content_i18n.h"
#include "app/shell/language_settings.h"
#include "platform/files/paths.h"
#include "platform/log/log.h"
#include "support/qt_wait.h"

using namespace veltrisa;

namespace {

struct MuscleRecord {
  QString id, name, latin;
};

std::vector<MuscleRecord> bundledMuscles() {
  QFile f(paths::assetPath(QStringLiteral("content/muscles.json")));
  if (!f.open(QIODevice::ReadOnly)) return {};
  const nlohmann::json doc = nlohmann::json::parse(f.readAll().toStdString());
  std::vector<MuscleRecord> out;
  for (const auto& m : doc["muscles"])
    out.push_back({QString::fromStdString(m["id"]), QString::fromStdString(m["name"]),
                   m.contains("latin") && m["latin"].is_string() ? QString::fromStdString(m["latin"]) : QString()});
  return out;
}

// The search page's name key of a muscle: its shown name, English and Latin names and the
// search words of the language, joined and lower-cased; a query matches what contains it.
QStringList musclesMatching(const QString& query, const std::vector<MuscleRecord>& muscles) {
  const ContentI18n& i18n = ContentI18n::instance();
  const QString q = query.trimmed().toLower();
  QStringList found;
  for (const MuscleRecord& m : muscles) {
    const QString key = QStringLiteral("muscle:") + m.id;
    const QString nameKey =
        (QStringList{i18n.name(key, m.name), m.name, m.latin} + i18n.searchNames(key)).join(QLatin1Char(' ')).toLower();
    if (nameKey.contains(q)) found << m.id;
  }
  return found;
}

class ContentTables : public ::testing::Test {
 protected:
  void SetUp() override {
    ContentI18n::instance().reset();
    ContentI18n::setSources(ContentSources::bundle());
    log::setSink([this](const QString& l) { logged.append(l); });
  }
  void TearDown() override {
    log::setSink(nullptr);
    ContentI18n::instance().reset();
  }
  void load(const QString& code) { ASSERT_TRUE(veltrisa::testing::waitFor(ContentI18n::instance().load(code))); }
  QStringList logged;
};

}  // namespace

TEST_F(ContentTables, EveryShippedTableLoadsWithNamesAndSearchWords) {
  int shipped = 0;
  for (const LanguageOption& option : languageOptions()) {
    if (option.code == QLatin1String("en")) continue;
    if (!QFile::exists(paths::assetPath(ContentI18n::tablePath(option.code).mid(int(qstrlen("assets/"))))))
      continue;
    ++shipped;
    load(option.code);
    EXPECT_FALSE(ContentI18n::instance().names().isEmpty()) << option.code.toStdString();
    EXPECT_FALSE(ContentI18n::instance().search().isEmpty()) << option.code.toStdString();
  }
  EXPECT_GE(shipped, 3);
  EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
}

TEST_F(ContentTables, ALearnerFindsAMuscleByItsLocalName) {
  const std::vector<MuscleRecord> muscles = bundledMuscles();
  ASSERT_FALSE(muscles.empty());
  struct Case {
    const char* code;
    const char* query;
    const char* muscle;    // found
    const char* shownAs;   // its name in the language
  };
  for (const Case& c : {
           Case{"ru", "дельтовидная", "deltoid", "Дельтовидная мышца"},
           Case{"ru", " Бицепс ", "biceps_brachii", "Двуглавая мышца плеча"},
           Case{"ru", "икроножная", "gastrocnemius", "Икроножная мышца"},
           Case{"ja", "三角筋", "deltoid", "三角筋"},
           Case{"ja", "ふくらはぎ", "gastrocnemius", "腓腹筋"},
           Case{"ja", "大腿四頭筋", "rectus_femoris", "大腿直筋"},
           Case{"ar", "الدالية", "deltoid", "العضلة الدالية"},
           Case{"ar", "شبه المنحرفة", "trapezius", "العضلة شبه المنحرفة"},
           Case{"ar", "البايسبس", "biceps_brachii", "العضلة ذات الرأسين العضدية"},
       }) {
    load(QString::fromLatin1(c.code));
    const QStringList found = musclesMatching(QString::fromUtf8(c.query), muscles);
    EXPECT_TRUE(found.contains(QString::fromLatin1(c.muscle)))
        << c.code << " \"" << c.query << "\" found " << found.join(", ").toStdString();
    EXPECT_EQ(ContentI18n::instance().name(QStringLiteral("muscle:") + c.muscle, QStringLiteral("?")).toStdString(),
              c.shownAs);
  }
  // The English and Latin names still find it in every language.
  load(QStringLiteral("ja"));
  EXPECT_TRUE(musclesMatching(QStringLiteral("Deltoid"), muscles).contains(QStringLiteral("deltoid")));
  EXPECT_TRUE(musclesMatching(QStringLiteral("musculus deltoideus"), muscles).contains(QStringLiteral("deltoid")));
}

TEST_F(ContentTables, TheMachineTranslationNoteShowsOnlyWhereATranslationShips) {
  const QString line = QStringLiteral("Text: Veltrisa.");
  const QString note = QStringLiteral("Translated from English by machine translation.");
  ContentI18n& i18n = ContentI18n::instance();
  EXPECT_EQ(i18n.withTranslationNote(line, note), line);  // English
  load(QStringLiteral("ru"));
  EXPECT_EQ(i18n.withTranslationNote(line, note), line + QLatin1Char(' ') + note);
  // A language whose table is not on the device shows English content and says nothing.
  ContentI18n::setSources(ContentSources{
      [](const QString&) { return QtFuture::makeReadyFuture(std::optional<QByteArray>()); },
      [](const QString&) { return false; }, [](const QString&) { return std::optional<QString>(); },
      [](const QString&) { return QtFuture::makeReadyFuture(); }});
  load(QStringLiteral("vi"));
  EXPECT_FALSE(i18n.translated());
  EXPECT_EQ(i18n.withTranslationNote(line, note), line);
}

// The app's own search over the loaded catalogs finds the muscle by the same local names.
TEST_F(ContentTables, TheSearchFindsAMuscleByItsLocalName) {
  const QFuture<void> loaded = content::loadBodyCatalog();
  ASSERT_TRUE(veltrisa::testing::waitFor(loaded));
  ASSERT_FALSE(async::errorOf(loaded));
  struct Case {
    const char* code;
    const char* query;
    const char* muscle;
  };
  for (const Case& c : {Case{"ru", "дельтовидная", "deltoid"}, Case{"ja", "三角筋", "deltoid"},
                        Case{"ar", "الدالية", "deltoid"}, Case{"ru", "бицепс", "biceps_brachii"},
                        Case{"ja", "ふくらはぎ", "gastrocnemius"}, Case{"ar", "شبه المنحرفة", "trapezius"},
                        // The German search hint's example: a muscle by the nerve that supplies it.
                        Case{"de", "Speichennerv", "extensor_carpi_radialis_longus"}}) {
    load(QString::fromLatin1(c.code));
    SearchIndex::invalidate();
    const SearchIndex index = SearchIndex::fromCatalogs();  // the results point into it
    const SearchResults results = index.search(QString::fromUtf8(c.query));
    QStringList ids;
    for (const SearchEntry* e : results.muscles) ids << e->id;
    EXPECT_TRUE(ids.contains(QString::fromLatin1(c.muscle))) << c.code << " \"" << c.query << "\" found "
                                                             << ids.join(", ").toStdString();
  }
  SearchIndex::invalidate();
}

// The search field's hint offers three examples in each language: each finds something.
TEST_F(ContentTables, EverySearchHintExampleFindsSomething) {
  const QFuture<void> loaded = content::loadBodyCatalog();
  ASSERT_TRUE(veltrisa::testing::waitFor(loaded));
  ASSERT_FALSE(async::errorOf(loaded));
  // The quoted examples, whatever the language's quotation marks.
  static const QRegularExpression quoted(QStringLiteral("[\"“”„«»「『]\\s*([^\"“”„«»「」『』]+?)\\s*[\"“”«»」』]"));
  for (const LanguageOption& option : languageOptions()) {
    load(option.code);
    SearchIndex::invalidate();
    const SearchIndex index = SearchIndex::fromCatalogs();
    const QString hint = catalogForLocale(option.locale)->atlasSearchTryExamples();
    QStringList examples;
    for (auto it = quoted.globalMatch(hint); it.hasNext();) examples << it.next().captured(1).trimmed();
    EXPECT_EQ(examples.size(), 3) << option.code.toStdString() << ": " << hint.toStdString();
    for (const QString& example : examples) {
      const SearchResults r = index.search(example);
      const std::size_t found = r.muscles.size() + r.bones.size() + r.structures.size() + r.conditions.size() +
                                r.details.size() + r.animals.size();
      EXPECT_GT(found, 0u) << option.code.toStdString() << " \"" << example.toStdString() << "\" finds nothing";
    }
  }
  SearchIndex::invalidate();
}

// The longer texts ship translated in every language: a muscle card row, a condition's
// summary and an animal text (from the animal text pack) are shown in the language, and only
// then is a text said to be translated.
TEST_F(ContentTables, TheLongerTextsShipInEveryLanguage) {
  const QFuture<void> loaded = content::loadBodyCatalog();
  ASSERT_TRUE(veltrisa::testing::waitFor(loaded));
  const content::Muscle* deltoid = content::BodyCatalog::instance()->muscleById(QStringLiteral("deltoid"));
  ASSERT_NE(deltoid, nullptr);
  ContentI18n& i18n = ContentI18n::instance();
  EXPECT_FALSE(i18n.hasTranslation(deltoid->origin)) << "English";
  ASSERT_TRUE(veltrisa::testing::waitFor(i18n.ensureAnimalTexts()));
  const QString animalText = QStringLiteral("Left kidney");  // an animal point's title
  for (const LanguageOption& option : languageOptions()) {
    if (option.code == QLatin1String("en")) continue;
    load(option.code);
    for (const QString& english : {deltoid->origin, deltoid->palpation.value_or(QString()), animalText}) {
      EXPECT_TRUE(i18n.hasTranslation(english)) << option.code.toStdString() << ": " << english.toStdString();
      EXPECT_NE(i18n.translateText(english), english) << option.code.toStdString();
    }
  }
  EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
}
