// QML reaches the same catalog: fixed messages as properties, the others as methods, and
// both follow a language switch.
#include <gtest/gtest.h>

#include "l10n/qstring_print.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <memory>

#include "app/shell/content_i18n.h"
#include "app/shell/language_settings.h"
#include "support/qt_wait.h"

using namespace veltrisa;

TEST(QmlCatalog, BindingsFollowTheLanguage) {
  ContentI18n::instance().reset();
  ContentSources none = ContentSources::bundle();
  none.readAssetBytes = [](const QString&) { return QtFuture::makeReadyFuture(std::optional<QByteArray>()); };
  ContentI18n::setSources(none);
  LanguageSettings::instance().reset();

  QQmlEngine engine;
  QQmlComponent component(&engine);
  component.setData(R"(
    import QtQml
    import Veltrisa.App
    QtObject {
      property string tools: L10n.atlasTools
      property string step: L10n.current.tourStep(2, 5)
      property string items: L10n.current.commonItemCount(3)
      property string locale: L10n.localeName
    })",
                    QUrl(QStringLiteral("qrc:/test/Probe.qml")));
  std::unique_ptr<QObject> probe(component.create());
  ASSERT_TRUE(probe) << component.errorString().toStdString();
  EXPECT_EQ(probe->property("tools").toString(), QStringLiteral("Tools"));
  EXPECT_EQ(probe->property("step").toString(), QStringLiteral("Step 2 of 5"));
  EXPECT_EQ(probe->property("items").toString(), QStringLiteral("3 items"));

  ASSERT_TRUE(veltrisa::testing::waitFor(LanguageSettings::instance().apply(languageOptionFor(QStringLiteral("de")))));
  EXPECT_EQ(probe->property("locale").toString(), QStringLiteral("de"));
  EXPECT_EQ(probe->property("tools").toString(), QStringLiteral("Werkzeuge"));
  EXPECT_EQ(probe->property("step").toString(), QStringLiteral("Schritt 2 von 5"));
  EXPECT_EQ(probe->property("items").toString(), QStringLiteral("3 Elemente"));

  LanguageSettings::instance().reset();
  ContentI18n::instance().reset();
}
