// The root page under the virtual display: the tab bar, lazy and kept pages, the language
// switch, and the named routes.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include "app/shell/app_localizations.h"
#include "app/userdata/onboarding_profile.h"
#include "app/shell/language_settings.h"
#include "app/shell/link_router.h"
#include "app/shell/root_navigator.h"
#include "app/shell/theme.h"
#include "platform/prefs/preference_store.h"
#include "support/qt_wait.h"
#include "support/screen.h"

using namespace veltrisa;

namespace {

using veltrisa::testing::findItem;

// Takes the first direct child that has a "text" property but no "name" property; a child with
// both is passed over. Without a match the result is an empty string. The tab itself must not be
// null.
QString labelOf(QQuickItem* tab) {
  for (QQuickItem* c : tab->childItems())
    if (c->property("text").isValid() && !c->property("name").isValid()) return c->property("text").toString();
  return {};
}

class AppRootScreen : public ::testing::Test {
 protected:
  // The order matters: the language is restored from the store and the device locales, so both are
  // replaced first, and the page is shown only once the language is settled. With an empty store
  // and en-GB the labels start in English.
  void SetUp() override {
    prefs::setOpener([] { return std::make_shared<prefs::MemoryPreferenceStore>(); });
    LanguageSettings::setDeviceLocales([] { return QStringList{"en-GB"}; });
    ASSERT_TRUE(veltrisa::testing::waitFor(LanguageSettings::instance().restore()));
    ASSERT_TRUE(veltrisa::testing::showScreen(view, QUrl("qrc:/Veltrisa/App/AppRoot.qml")));
  }
  void TearDown() override {
    LanguageSettings::setDeviceLocales({});
    prefs::setOpener({});
  }
  // Mouse events are given in window coordinates, so the item's centre is mapped to the scene. A
  // null item fails the test, but the assertion returns only from this helper, and the calling
  // test runs on.
  void click(QQuickItem* item) {
    ASSERT_NE(item, nullptr);
    const QPointF c = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(&view, Qt::LeftButton, {}, c.toPoint());
  }
  // Looks the item up afresh on each call, which matters where tabs come and go with the layout.
  QQuickItem* item(const QString& name) { return findItem(view.rootObject(), name); }
  QQuickView view;
};

TEST_F(AppRootScreen, TabsKeepTheirPagesAndFollowTheLanguage) {
  ASSERT_NE(item("tab-today"), nullptr);
  EXPECT_NE(item("tab-library"), nullptr) << "a fresh install has the reference tabs";
  EXPECT_EQ(item("tab-learn"), nullptr);
  EXPECT_EQ(labelOf(item("tab-today")), "Home");
  // The page's holder exists from the start; its "active" flag tells whether the content has been
  // asked for.
  auto* atlasPage = item("page-atlas");
  ASSERT_NE(atlasPage, nullptr);
  EXPECT_FALSE(atlasPage->property("active").toBool()) << "the atlas waits for its tab";

  click(item("tab-atlas"));
  EXPECT_TRUE(atlasPage->property("active").toBool());
  // The address is kept so that the check after switching away can tell the same content from a
  // newly built one.
  QObject* atlasContent = atlasPage->property("item").value<QObject*>();
  click(item("tab-today"));
  EXPECT_EQ(atlasPage->property("item").value<QObject*>(), atlasContent) << "the atlas page stays alive";

  ASSERT_TRUE(veltrisa::testing::waitFor(LanguageSettings::instance().choose(QString("de"))));
  // The finished choice does not promise that the labels have been updated, so they are waited for
  // separately.
  ASSERT_TRUE(veltrisa::testing::waitUntil([&] { return labelOf(item("tab-today")) == "Start"; }));
  EXPECT_EQ(labelOf(item("tab-library")), "Bibliothek");
  view.grabWindow().save(veltrisa::testing::screenshotPath("shell-de.png"));
  // Arabic mirrors the layout: the first tab moves to the right.
  auto sceneX = [&](const char* name) { return item(name)->mapToScene(QPointF(0, 0)).x(); };
  EXPECT_LT(sceneX("tab-today"), sceneX("tab-library"));
  ASSERT_TRUE(veltrisa::testing::waitFor(LanguageSettings::instance().choose(QString("ar"))));
  ASSERT_TRUE(veltrisa::testing::waitUntil([&] { return sceneX("tab-today") > sceneX("tab-library"); }));
  view.grabWindow().save(veltrisa::testing::screenshotPath("shell-ar.png"));
  // No value drops the explicit choice, and the language follows the device locales again: en-GB,
  // hence "Home" below.
  ASSERT_TRUE(veltrisa::testing::waitFor(LanguageSettings::instance().choose(std::nullopt)));
  ASSERT_TRUE(veltrisa::testing::waitUntil([&] { return sceneX("tab-today") < sceneX("tab-library"); }));
  ASSERT_TRUE(veltrisa::testing::waitUntil([&] { return labelOf(item("tab-today")) == "Home"; }));
}

TEST_F(AppRootScreen, TheLearnerLayoutAppearsWhenTheIntentBecomesLearn) {
  OnboardingProfile::instance().update([](OnboardingProfile& p) { p.setIntent(AppIntent::learn); });
  ASSERT_TRUE(veltrisa::testing::waitUntil([&] { return item("tab-learn") != nullptr; }));
  EXPECT_EQ(item("tab-library"), nullptr);
  EXPECT_EQ(labelOf(item("tab-today")), "Today");
  // The profile is a singleton that outlives the fixture. A leftover intent would give later tests
  // the learner tabs.
  OnboardingProfile::instance().update([](OnboardingProfile& p) { p.setIntent(std::nullopt); });
}

// Trouble with the stored data reaches the learner as a snack on the root page.
TEST_F(AppRootScreen, StorageTroubleIsToldAsASnack) {
  QQuickItem* snack = item("snackBar");
  ASSERT_NE(snack, nullptr);
  prefs::reportTrouble(prefs::Trouble::writeFailed, "No space left on device");
  ASSERT_TRUE(veltrisa::testing::waitUntil([&] { return snack->isVisible(); }));
  EXPECT_EQ(snack->property("text").toString(), catalogOf()->storageSaveFailedSnack());
  prefs::reportTrouble(prefs::Trouble::damagedKeptAside, "preferences.damaged-20260101-000000.json");
  // The snack may still be visible from the first message, so visibility would prove nothing here;
  // the new text is what has to be awaited.
  ASSERT_TRUE(veltrisa::testing::waitUntil(
      [&] { return snack->property("text").toString() == catalogOf()->storageDamagedKeptAsideSnack(); }));

  // Pictures to look at, when asked for: the message in a left-to-right, a right-to-left and
  // a CJK language, narrow and wide.
  if (!qEnvironmentVariableIsSet("VELTRISA_SCREENSHOT_DIR")) return;
  for (const char* language : {"en", "ar", "ja"}) {
    ASSERT_TRUE(veltrisa::testing::waitFor(LanguageSettings::instance().choose(QString(language))));
    for (const QSize size : {QSize(900, 600), QSize(1600, 1000)}) {
      view.resize(size);
      // The std::string makes this a comparison of characters; two plain char pointers would be
      // compared by address. Japanese shows the failed write, English and Arabic the damaged file.
      prefs::reportTrouble(language == std::string("ja") ? prefs::Trouble::writeFailed : prefs::Trouble::damagedKeptAside,
                           {});
      // Gives the snack time to settle before the picture is taken. Three languages at two sizes
      // make six files, such as snack-en-900.png.
      QTest::qWait(300);
      view.grabWindow().save(
          veltrisa::testing::screenshotPath(QStringLiteral("snack-%1-%2.png").arg(language).arg(size.width())));
    }
  }
  ASSERT_TRUE(veltrisa::testing::waitFor(LanguageSettings::instance().choose(std::nullopt)));
}

TEST_F(AppRootScreen, TheSignInRouteAnswersFalseWhenClosedByHand) {
  ASSERT_TRUE(RootNavigator::instance().mounted());
  QFuture<bool> answer = openSignInSheet();
  ASSERT_TRUE(veltrisa::testing::waitUntil([&] { return item("signInScreen") != nullptr; }));
  // The screen can be found while the navigator is still busy opening it. The click waits for that
  // to end, so that it lands on a button that has come to rest.
  ASSERT_TRUE(veltrisa::testing::waitUntil([&] { return !item("rootNavigator")->property("busy").toBool(); }));
  click(item("signin_close"));
  // The future finishes only when the sheet has closed, so waiting for it also proves that the
  // close button worked.
  ASSERT_TRUE(veltrisa::testing::waitFor(answer));
  EXPECT_FALSE(answer.result());
}

}  // namespace

// The router's dialogs sit over the whole app: a damaged link says so and closes; the
// open-a-link dialog starts from the clipboard's link and routes what is in its field.
TEST_F(AppRootScreen, LinkDialogsOverTheApp) {
  showPayloadError(PayloadProblem::newerVersion);
  QQuickItem* message = nullptr;
  // The search is repeated inside the wait because the dialog may not exist yet. It starts from
  // the window's content item, since popups lie in the overlay and not below the root object.
  ASSERT_TRUE(veltrisa::testing::waitUntil([&] {
    message = findItem(view.contentItem(), QStringLiteral("linkErrorMessage"));
    return message && message->isVisible();
  }, 3000));
  EXPECT_EQ(message->property("text").toString(), catalogOf()->shareLinkNewerVersion());
  QTest::qWait(300);
  view.grabWindow().save(veltrisa::testing::screenshotPath(QStringLiteral("link_error_dialog.png")));
  click(findItem(view.contentItem(), QStringLiteral("linkErrorClose")));
  ASSERT_TRUE(veltrisa::testing::waitUntil([&] { return !message->isVisible(); }, 3000));

  // The clipboard is filled before the dialog opens, because the prefill is decided on opening.
  QGuiApplication::clipboard()->setText(QStringLiteral("https://example.org/v/#1.x"));
  LinkRouter::instance().openLinkDialog();
  QQuickItem* field = nullptr;
  ASSERT_TRUE(veltrisa::testing::waitUntil([&] {
    field = findItem(view.contentItem(), QStringLiteral("openLinkField"));
    return field && field->isVisible();
  }, 3000));
  EXPECT_EQ(field->property("text").toString(), QString()) << "not one of our links: no prefill";
  // The same text that was refused as a prefill is now entered by hand, so the open button must
  // route it and report that it is not a known link.
  field->setProperty("text", QStringLiteral("https://example.org/v/#1.x"));
  QTest::qWait(200);
  view.grabWindow().save(veltrisa::testing::screenshotPath(QStringLiteral("open_link_dialog.png")));
  // The spy must exist before the click, as it records only signals sent after its creation.
  QSignalSpy snacks(&RootNavigator::instance(), &RootNavigator::snackRequested);
  click(findItem(view.contentItem(), QStringLiteral("openLinkOpen")));
  ASSERT_TRUE(veltrisa::testing::waitUntil([&] { return snacks.count() == 1; }, 3000));
  EXPECT_EQ(snacks.at(0).at(0).toString(), catalogOf()->shareLinkNotOurs());
}

// Sheets and dialogs open in the window's overlay: in Arabic they are mirrored too.
TEST_F(AppRootScreen, PopupsFollowTheMirroring) {
  QQmlComponent component(view.engine());
  component.setData(R"(
    import QtQuick
    import QtQuick.Controls
    Popup {
      width: 300; height: 100
      Row {
        objectName: "popupRow"
        Rectangle { objectName: "popupFirst"; width: 50; height: 50 }
        Rectangle { objectName: "popupSecond"; width: 50; height: 50 }
      }
    })", QUrl());
  // Creation is split so that the parent is in place before the component completes. A null result
  // means that the QML did not compile, and the message then carries the component's errors.
  std::unique_ptr<QObject> popup(component.beginCreate(view.engine()->rootContext()));
  ASSERT_TRUE(popup) << component.errorString().toStdString();
  // This QObject parent is separate from the "parent" property below, which places the popup on
  // screen. The unique_ptr still deletes the popup: it goes at the end of the test, before the
  // view, and a deleted QObject takes itself off its parent's list, so it is not deleted twice.
  popup->setParent(view.rootObject());
  popup->setProperty("parent", QVariant::fromValue(view.rootObject()));
  component.completeCreate();
  QMetaObject::invokeMethod(popup.get(), "open");
  // Searches the QObject tree below the content item, overlay included, and takes the last match.
  // The result is -1 when nothing has that name, which the first wait uses to tell that the popup
  // is not there yet.
  auto x = [&](const char* name) {
    QQuickItem* i = nullptr;
    for (QQuickItem* c : view.contentItem()->findChildren<QQuickItem*>())
      if (c->objectName() == QLatin1String(name)) i = c;
    return i ? i->mapToScene(QPointF(0, 0)).x() : -1.0;
  };
  ASSERT_TRUE(veltrisa::testing::waitUntil([&] { return x("popupFirst") >= 0; }));
  // The row has no spacing and its boxes are 50 wide, so the second starts 50 to the right of the
  // first. Mirrored, the first starts 50 to the right of the second.
  EXPECT_LT(x("popupFirst"), x("popupSecond"));
  ASSERT_TRUE(veltrisa::testing::waitFor(LanguageSettings::instance().choose(QString("ar"))));
  EXPECT_TRUE(veltrisa::testing::waitUntil([&] { return x("popupFirst") > x("popupSecond"); }))
      << "the popup's row reads from the right";
  ASSERT_TRUE(veltrisa::testing::waitFor(LanguageSettings::instance().choose(QString("en"))));
  EXPECT_TRUE(veltrisa::testing::waitUntil([&] { return x("popupFirst") < x("popupSecond"); }));
}
