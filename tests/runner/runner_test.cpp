/*
 * Checks the runner from updater to window: a single updater start, a single scheduler stop on
 * quitting, the plugin order, and a main window that runs the start-up and remembers its frame.
 * Much of what is tested is process-wide, such as the log sink, the renderer link, the start-up
 * trace and the preference opener. The tests therefore reset or clear it first, or compare with a
 * count taken beforehand, and put back the hooks they set.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QQuickItem>
#include <QScreen>
#include <QSettings>

#include "app/shell/startup.h"
#include "macos/Runner/direct_updater.h"
#include "macos/Runner/main_window.h"
#include "macos/Runner/plugins.h"
#include "macos/Runner/renderer_link.h"
#include "platform/log/log.h"
#include "platform/prefs/preference_store.h"
#include "platform/render/frame_scheduler.h"
#include "support/qt_wait.h"

using namespace veltrisa;
using namespace veltrisa::runner;

namespace {

TEST(Updater, StartsOnlyWithAFeedAndOnce) {
  DirectUpdater::resetForTesting();
  QStringList logged;
  // The sink holds a reference to the local list, so it has to be removed before the test returns.
  log::setSink([&](const QString& l) { logged << l; });
  DirectUpdater::start(std::nullopt);
  EXPECT_FALSE(DirectUpdater::started());
  EXPECT_TRUE(logged.isEmpty()) << "no feed: nothing runs and nothing is said";
  DirectUpdater::start(QString("https://updates.example/feed.xml"));
  DirectUpdater::start(QString("https://updates.example/feed.xml"));
  EXPECT_TRUE(DirectUpdater::started());
  // Three calls give one attempt: the call without a feed is not counted, and the second with a
  // feed finds the updater already started.
  EXPECT_EQ(DirectUpdater::startAttempts(), 1);
  EXPECT_EQ(logged.size(), 1);
  log::setSink({});
  DirectUpdater::resetForTesting();
}

TEST(Quit, FrameSchedulerStopsOnceAtTheFirstTerminateNow) {
  RendererLink::resetForTesting();
  // The scheduler is a singleton and its count runs on across tests, so only the difference from
  // this value means anything.
  const int before = render::FrameScheduler::instance().stopCalls();
  AppDelegate delegate;
  EXPECT_TRUE(delegate.applicationShouldTerminateAfterLastWindowClosed());
  EXPECT_EQ(delegate.applicationShouldTerminate(AppDelegate::TerminateReply::cancel), AppDelegate::TerminateReply::cancel);
  EXPECT_FALSE(RendererLink::stopped()) << "a cancelled quit stops nothing";
  EXPECT_EQ(delegate.applicationShouldTerminate(AppDelegate::TerminateReply::now), AppDelegate::TerminateReply::now);
  // The quit passes through two hooks, and the stop has already happened in the first; this call
  // must not raise the count to two.
  delegate.applicationWillTerminate();
  EXPECT_TRUE(RendererLink::stopped());
  EXPECT_EQ(render::FrameScheduler::instance().stopCalls(), before + 1);
  EXPECT_TRUE(render::FrameScheduler::instance().stopped());
}

TEST(Quit, SymbolLookupFindsTheRendererAndFallsBackToTheGlobalScope) {
  void* viaLibrary = RendererLink::lookup(render::kStopFrameSchedulerSymbol);
  // A library name that cannot be found must still lead to the same address, through the global
  // scope.
  void* viaGlobal = RendererLink::lookup(render::kStopFrameSchedulerSymbol, "no-such-library-name");
  EXPECT_NE(viaLibrary, nullptr);
  EXPECT_EQ(viaLibrary, viaGlobal);
  EXPECT_EQ(RendererLink::lookup("veltrisa_no_such_symbol"), nullptr);
}

TEST(Plugins, RegisteredInTheirFixedOrder) {
  SimplePluginRegistry registry;
  registerGeneratedPlugins(registry);
  // The lists are compared element by element, so a swapped pair fails as surely as a missing
  // plugin. The window test below expects the same ten.
  EXPECT_EQ(registry.keys(), QStringList({"AppLinksPlugin", "LocalNotificationsPlugin", "TimezonePlugin",
                                          "TextToSpeechPlugin", "PackageInfoPlugin", "CrashReportsPlugin",
                                          "SharePlugin", "PreferencesPlugin", "RendererPlugin", "UrlLauncherPlugin"}));
}

// The program's window under the virtual display: its size, minimum, title, the root screen
// attached by the start-up, and the remembered frame.
TEST(MainWindowScreen, OpensWithItsSettingsAndRunsTheStartUp) {
  prefs::setOpener([] { return std::make_shared<prefs::MemoryPreferenceStore>(); });
  // A frame saved by an earlier run would be restored and the window would not open at 1200 by
  // 800.
  QFile::remove(MainWindow::frameAutosavePath());
  startup::clearTrace();
  {
    // The inner scope ends the first window before the second one reads the saved frame.
    AppDelegate delegate;
    MainWindow window(&delegate);
    window.awakeFromNib();
    window.show();
    ASSERT_TRUE(veltrisa::testing::waitUntil([&] { return startup::rootAttached() && window.rootObject(); }));
    EXPECT_EQ(window.title(), "Veltrisa");
    EXPECT_EQ(window.size(), QSize(1200, 800));
    EXPECT_EQ(window.minimumSize(), QSize(900, 600));
    const QRect avail = window.screen()->availableGeometry();
    EXPECT_NEAR(window.geometry().center().x(), avail.center().x(), 2);
    EXPECT_EQ(window.rootObject()->objectName(), "appRoot");
    EXPECT_EQ(window.rootObject()->size(), QSizeF(1200, 800));
    EXPECT_NE(window.packStore(), nullptr);
    EXPECT_EQ(window.registry().keys().size(), 10);
    // The start-up reached the root only after the loaders.
    const QStringList& trace = startup::trace();
    EXPECT_LT(trace.indexOf("loaders"), trace.indexOf("runRootApp"));
    // An index of -1 means the entry is absent, so a start-up that never restores the language
    // passes too. The line also proves that "loaders" was recorded: if it were missing, its own
    // index would be -1 and nothing here is below that.
    EXPECT_LT(trace.indexOf("restoreLanguage") < 0 ? -1 : trace.indexOf("restoreLanguage"), trace.indexOf("loaders"));
    EXPECT_EQ(trace.first(), "initBinding");

    // A second start asks for the window: a minimised or hidden one comes back.
    window.showMinimized();
    window.bringToFront();
    EXPECT_FALSE(window.windowStates() & Qt::WindowMinimized);
    window.hide();
    window.bringToFront();
    EXPECT_TRUE(window.isVisible());

    window.setGeometry(QRect(50, 60, 1000, 700));
    // The window system may apply the new geometry later. Closing before that could store the old
    // 1200 by 800.
    ASSERT_TRUE(veltrisa::testing::waitUntil([&] { return window.width() == 1000; }));
    window.close();
  }
  // This window is never shown: awakeFromNib alone has to bring back the saved size.
  MainWindow again(nullptr, false);
  again.awakeFromNib();
  EXPECT_EQ(again.size(), QSize(1000, 700)) << "the frame is remembered under VeltrisaMainWindow";
  QSettings saved(MainWindow::frameAutosavePath(), QSettings::IniFormat);
  EXPECT_TRUE(saved.contains("VeltrisaMainWindow/frame"));
  prefs::setOpener({});
}

// Where the window first opens, by the room the screen has.
TEST(MainWindowScreen, OpensWithinTheScreenWhereTheContentSizeDoesNotFit) {
  struct Case {
    QRect available, frame;
  };
  // Each side is the content size cut to the room, but not below the minimum, and then centred. In
  // the first case x is (1920 - 1200) / 2 = 360 and y is (1080 - 800) / 2 = 140. In the second the
  // screen's own offset is added: 100 + 360 = 460 and 30 + 125 = 155. In the last the minimum wins
  // over 800 by 500, and centring would push the top left corner off the screen, so the frame
  // starts at 0, 0.
  const Case cases[] = {
      {{0, 0, 1920, 1080}, {360, 140, 1200, 800}},   // room enough: the content size, centred
      {{100, 30, 1920, 1050}, {460, 155, 1200, 800}},  // a panel at the left and at the top
      {{0, 0, 1024, 768}, {0, 0, 1024, 768}},        // a small screen: all of it
      {{0, 0, 1000, 1080}, {0, 140, 1000, 800}},     // narrow only
      {{0, 0, 800, 500}, {0, 0, 900, 600}},          // smaller than the minimum: from the top left
  };
  for (const Case& c : cases)
    EXPECT_EQ(MainWindow::initialFrame(c.available), c.frame) << c.available.width() << "x" << c.available.height();
}

}  // namespace
