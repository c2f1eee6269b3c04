// The language choice: matching the device's locales, restoring and storing the choice.
#include <gtest/gtest.h>

#include "l10n/qstring_print.h"

#include <QSignalSpy>
#include <memory>

#include "app/shell/content_i18n.h"
#include "app/shell/language_settings.h"
#include "platform/prefs/preference_store.h"
#include "support/qt_wait.h"

using namespace veltrisa;

namespace {

struct MatchCase {
  QStringList device;
  const char* option;
  const char* catalog;
};

class LanguageSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ContentI18n::instance().reset();
    // No content tables here: every table read answers "not on the device".
    ContentSources none = ContentSources::bundle();
    none.readAssetBytes = [](const QString&) { return QtFuture::makeReadyFuture(std::optional<QByteArray>()); };
    ContentI18n::setSources(none);
    LanguageSettings::instance().reset();
    store = std::make_shared<prefs::MemoryPreferenceStore>();
    prefs::reset();
    prefs::setOpener([this] { return store; });
  }
  void TearDown() override {
    LanguageSettings::setDeviceLocales({});
    prefs::reset();
    prefs::setOpener({});
    ContentI18n::instance().reset();
  }
  void run(QFuture<void> f) { ASSERT_TRUE(veltrisa::testing::waitFor(f)); }

  std::shared_ptr<prefs::MemoryPreferenceStore> store;
};

}  // namespace

TEST(LanguageMatching, DeviceLocalesChooseAnOption) {
  const std::vector<MatchCase> cases{
      {{"pt-PT"}, "pt-br", "pt"},       {{"zh-HK"}, "zh-hant", "zh_Hant"}, {{"zh-TW"}, "zh-hant", "zh_Hant"},
      {{"zh-MO"}, "zh-hant", "zh_Hant"}, {{"zh-Hant"}, "zh-hant", "zh_Hant"}, {{"zh-CN"}, "zh-hans", "zh"},
      {{"zh"}, "zh-hans", "zh"},         {{"zh-Hans-TW"}, "zh-hant", "zh_Hant"}, {{"in-ID"}, "id", "id"},
      {{"xx", "de-AT", "fr-FR"}, "de", "de"}, {{"xx"}, "en", "en"},         {{}, "en", "en"},
      {{"mo-MD"}, "ro", "ro"},           {{"nb-NO", "sv_SE.UTF-8"}, "sv", "sv"}};
  for (const MatchCase& c : cases) {
    const LanguageOption& o = languageOptionForLocales(c.device);
    EXPECT_EQ(o.code, QString::fromLatin1(c.option)) << c.device.join(',').toStdString();
    EXPECT_EQ(catalogForLocale(o.locale)->localeName(), QString::fromLatin1(c.catalog)) << o.code.toStdString();
  }
}

TEST(LanguageMatching, OptionsByCode) {
  ASSERT_EQ(languageOptions().size(), 25u);
  EXPECT_EQ(languageOptionFor(QStringLiteral("zh-hant")).nativeName, QString::fromUtf8("繁體中文"));
  EXPECT_EQ(languageOptionFor(QStringLiteral("zh-hant")).speechTag, QStringLiteral("zh-TW"));
  EXPECT_EQ(languageOptionFor(QStringLiteral("DE")).code, QStringLiteral("en")) << "codes match exactly";
  EXPECT_EQ(languageOptionFor(QString()).code, QStringLiteral("en"));
  // Every option's locale has a catalog.
  for (const LanguageOption& o : languageOptions()) EXPECT_NO_THROW(catalogForLocale(o.locale)) << o.code.toStdString();
}

TEST_F(LanguageSettingsTest, RestoreFollowsTheStoredChoiceOrTheDevice) {
  struct Case {
    std::optional<QString> stored;
    QStringList device;
    std::optional<QString> chosen;
    const char* option;
  };
  const std::vector<Case> cases{
      {std::nullopt, {"pt-PT"}, std::nullopt, "pt-br"},
      {QStringLiteral("system"), {"de-CH"}, std::nullopt, "de"},
      {QStringLiteral("fr"), {"de-CH"}, QStringLiteral("fr"), "fr"},
      {QStringLiteral("klingon"), {"de-CH"}, QStringLiteral("en"), "en"},
  };
  for (const Case& c : cases) {
    LanguageSettings::instance().reset();
    store = std::make_shared<prefs::MemoryPreferenceStore>();
    if (c.stored) store->setString(kLanguageKey, *c.stored);
    prefs::reset();
    LanguageSettings::setDeviceLocales([d = c.device] { return d; });
    run(LanguageSettings::instance().restore());
    const LanguageSettings& s = LanguageSettings::instance();
    EXPECT_EQ(s.chosenCode(), c.chosen) << c.option;
    EXPECT_EQ(s.option().code, QString::fromLatin1(c.option));
    EXPECT_EQ(ContentI18n::instance().lang(), QString::fromLatin1(c.option)) << "content tables follow";
    EXPECT_EQ(s.localeOverride().has_value(), c.chosen.has_value());
  }
}

TEST_F(LanguageSettingsTest, RestoreFollowsTheDeviceWhenTheStoreCannotBeOpened) {
  prefs::reset();
  prefs::setOpener([]() -> prefs::StoreRef { throw std::runtime_error("disk gone"); });
  LanguageSettings::setDeviceLocales([] { return QStringList{QStringLiteral("uk-UA")}; });
  run(LanguageSettings::instance().restore());
  EXPECT_FALSE(LanguageSettings::instance().chosenCode());
  EXPECT_EQ(LanguageSettings::instance().option().code, QStringLiteral("uk"));
  EXPECT_EQ(catalogOf()->localeName(), QStringLiteral("uk"));
}

TEST_F(LanguageSettingsTest, ChoosingStoresTheCodeAndFollowingTheDeviceRemovesIt) {
  LanguageSettings::setDeviceLocales([] { return QStringList{QStringLiteral("de-DE")}; });
  LanguageSettings& s = LanguageSettings::instance();
  run(s.choose(QStringLiteral("de")));
  EXPECT_EQ(store->getString(kLanguageKey), QStringLiteral("de")) << "stored even though the device is German";
  EXPECT_EQ(s.chosenCode(), QStringLiteral("de"));
  EXPECT_EQ(s.localeOverride()->language, QStringLiteral("de"));

  run(s.choose(std::nullopt));
  EXPECT_FALSE(store->contains(kLanguageKey));
  EXPECT_FALSE(s.chosenCode());
  EXPECT_FALSE(s.localeOverride());
  EXPECT_EQ(s.option().code, QStringLiteral("de"));
}

TEST_F(LanguageSettingsTest, AChoiceHoldsForTheRunWhenTheStoreFailsToWrite) {
  store->setFailWrites(true);
  run(LanguageSettings::instance().choose(QStringLiteral("ja")));
  EXPECT_EQ(LanguageSettings::instance().chosenCode(), QStringLiteral("ja"));
  EXPECT_EQ(catalogOf()->localeName(), QStringLiteral("ja"));
  EXPECT_FALSE(store->contains(kLanguageKey));
}

TEST_F(LanguageSettingsTest, ApplyNotifiesOnlyWhenTheLanguageChanges) {
  LanguageSettings& s = LanguageSettings::instance();
  QSignalSpy spy(&s, &LanguageSettings::changed);
  const CatalogRef before = s.catalog();
  run(s.apply(languageOptionFor(QStringLiteral("en"))));
  EXPECT_EQ(spy.count(), 0);
  EXPECT_NE(s.catalog(), before) << "a new implementation all the same";
  run(s.apply(languageOptionFor(QStringLiteral("zh-hant"))));
  EXPECT_EQ(spy.count(), 1);
  EXPECT_EQ(catalogOf()->localeName(), QStringLiteral("zh_Hant"));
  EXPECT_EQ(catalogOf(), s.catalog());
}

TEST_F(LanguageSettingsTest, TheDeviceMovesAnAppThatFollowsIt) {
  LanguageSettings& s = LanguageSettings::instance();
  QSignalSpy spy(&s, &LanguageSettings::changed);
  const LocaleTag locale = s.resolveAppLocale({QStringLiteral("ko-KR")});
  EXPECT_EQ(locale.language, QStringLiteral("ko"));
  EXPECT_EQ(s.catalog()->localeName(), QStringLiteral("ko")) << "texts switch at once";
  EXPECT_EQ(spy.count(), 0) << "listeners hear of it after the current pass";
  ASSERT_TRUE(veltrisa::testing::waitUntil([&] { return spy.count() == 1; }));
  EXPECT_EQ(s.option().code, QStringLiteral("ko"));
  EXPECT_EQ(ContentI18n::instance().lang(), QStringLiteral("ko"));

  // A stored choice is not moved by the device.
  run(s.choose(QStringLiteral("it")));
  EXPECT_EQ(s.resolveAppLocale({QStringLiteral("ko-KR")}).language, QStringLiteral("it"));
  EXPECT_EQ(s.catalog()->localeName(), QStringLiteral("it"));
}
