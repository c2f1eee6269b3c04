#include "app/shell/startup.h"

#include <gtest/gtest.h>

#include <QPromise>
#include <QTimer>

#include "app/shell/async.h"
#include "app/shell/change_counter.h"
#include "app/shell/crash_reporting.h"
#include "platform/engine/ui_binding.h"
#include "platform/log/log.h"
#include "platform/prefs/preference_store.h"
#include "support/qt_wait.h"

using namespace veltrisa;
using veltrisa::testing::waitFor;

namespace {

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store_ = std::make_shared<prefs::MemoryPreferenceStore>();
    prefs::setOpener([this] { return store_; });
    startup::clearTrace();
    log::setSink([this](const QString& l) { logged_ << l; });
  }
  void TearDown() override {
    log::setSink({});
    prefs::setOpener({});
  }
  std::shared_ptr<prefs::MemoryPreferenceStore> store_;
  QStringList logged_;
};

// A step that records its name, finishing later on the event loop.
startup::AsyncStep later(QStringList& events, QString name) {
  return [&events, name] {
    events << name + ":start";
    auto p = std::make_shared<QPromise<void>>();
    p->start();
    QTimer::singleShot(5, [p, &events, name] {
      events << name + ":done";
      p->finish();
    });
    return p->future();
  };
}

TEST_F(StartupTest, StepsRunInTheirFixedOrderAndLoadersStartTogether) {
  QStringList events;
  startup::Plan plan;
  plan.restoreLanguage = later(events, "language");
  plan.startAccount = later(events, "account");
  plan.loaders = {{"a", later(events, "loaderA")}, {"b", later(events, "loaderB")}};
  plan.applyStartIntent = [&] { events << "intent"; };
  plan.animalPreload = later(events, "animals");
  plan.registerRenderIdleObserver = [&] { events << "renderIdle"; };
  plan.registerAppEventObserver = [&] { events << "appEvents"; };
  plan.runRootApp = [&] { events << "root"; };
  plan.watchWantedPacks = [&] { events << "wantedPacks"; };
  plan.setupLinkIntake = [&] {
    events << "links";
    return async::failed("no link stream");  // swallowed
  };
  plan.installICloudSignedInProbe = [&] { events << "probe"; };
  plan.setupICloudKvSync = later(events, "icloud");
  plan.setupCloudSync = later(events, "cloudSync");
  plan.restoreDailyReminder = [&] {
    events << "reminder";
    return async::ready();
  };

  QFuture<void> done = startup::startApp(plan);
  ASSERT_TRUE(waitFor(done));
  // The iCloud set-up is not awaited: it finishes after the reminder was started.
  const QStringList expected = {"language:start", "language:done", "account:start", "account:done",
                                "loaderA:start", "loaderB:start", "loaderA:done", "loaderB:done",
                                "intent", "animals:start", "animals:done", "renderIdle", "appEvents", "root",
                                "wantedPacks", "links", "probe", "icloud:start", "cloudSync:start"};
  ASSERT_GE(events.size(), expected.size());
  EXPECT_EQ(events.mid(0, expected.size()), expected);
  EXPECT_TRUE(events.contains("reminder"));
  EXPECT_GT(events.indexOf("reminder"), events.indexOf("cloudSync:done"));
  EXPECT_TRUE(startup::rootAttached());
  EXPECT_EQ(startup::trace().mid(0, 6), QStringList({"initBinding", "restoreLanguage", "startAccount", "loaders",
                                                     "loader:a", "loader:b"}));
}

TEST_F(StartupTest, FailingLoadersAndAccountAreLoggedAndTheRootStillAttaches) {
  bool rooted = false;
  startup::Plan plan;
  plan.startAccount = [] { return async::failed("no backend address"); };
  plan.loaders = {{"loadBroken", [] { return async::failed("muscles.json: missing key \"id\""); }},
                  {"loadThrows", []() -> QFuture<void> { throw std::runtime_error("boom"); }},
                  {"loadFine", [] { return async::ready(); }}};
  plan.runRootApp = [&] { rooted = true; };
  ASSERT_TRUE(waitFor(startup::startApp(plan)));
  EXPECT_TRUE(rooted);
  EXPECT_TRUE(logged_.contains("Account: not available (no backend address)"));
  EXPECT_TRUE(logged_.contains("Startup: loadBroken failed (muscles.json: missing key \"id\"); starting with defaults"));
  EXPECT_TRUE(logged_.contains("Startup: loadThrows failed (boom); starting with defaults"));
}

TEST_F(StartupTest, UnopenablePreferencesFallBackToMemoryForThisRun) {
  prefs::setOpener([]() -> prefs::StoreRef { throw std::runtime_error("damaged preference file"); });
  bool sawStore = false;
  startup::Plan plan;
  plan.loaders = {{"loadNeedsPrefs", [&] {
                     return prefs::instance().then([&](prefs::StoreRef s) { sawStore = s != nullptr; });
                   }}};
  ASSERT_TRUE(waitFor(startup::startApp(plan)));
  EXPECT_TRUE(sawStore);
  ASSERT_FALSE(logged_.filter("Startup: preferences not available (damaged preference file)").isEmpty());
}

TEST_F(StartupTest, BootstrapWithReportsOffRunsTheBodyAndStillMakesTheSupportId) {
  store_->setBool(kCrashReportsKey, false);
  bool ran = false;
  ASSERT_TRUE(waitFor(startup::bootstrapApp([&] {
    ran = true;
    return async::ready();
  })));
  EXPECT_TRUE(ran);
  EXPECT_FALSE(CrashReporting::instance().enabled());
  const auto id = store_->getString(kSupportIdKey);
  ASSERT_TRUE(id.has_value());
  EXPECT_EQ(id->size(), 36);
  EXPECT_EQ(id->at(14), '4');
  EXPECT_TRUE(QString("89ab").contains(id->at(19)));

  // A second start keeps the id.
  ASSERT_TRUE(waitFor(startup::bootstrapApp([] { return async::ready(); })));
  EXPECT_EQ(store_->getString(kSupportIdKey), id);
}

TEST_F(StartupTest, BootstrapSurvivesUnreadableDiagnostics) {
  prefs::setOpener([]() -> prefs::StoreRef { throw std::runtime_error("no store"); });
  bool ran = false;
  ASSERT_TRUE(waitFor(startup::bootstrapApp([&] {
    ran = true;
    return async::ready();
  })));
  EXPECT_TRUE(ran);
  EXPECT_TRUE(CrashReporting::instance().enabled());
  EXPECT_FALSE(CrashReporting::instance().supportId().has_value());
}

TEST(ChangeCounters, BumpNotifiesAndMemoryPressureBumpsTheAppWideCounter) {
  ChangeCounter counter;
  int notified = 0;
  QObject::connect(&counter, &ChangeCounter::changed, [&] { ++notified; });
  counter.bump();
  counter.bump();
  EXPECT_EQ(counter.value(), 2);
  EXPECT_EQ(notified, 2);

  registerAppEventObserver();
  registerAppEventObserver();  // once only
  auto& binding = engine::UiBinding::ensureInitialized();
  EXPECT_TRUE(binding.hasObserver(&AppEventObserver::instance()));
  int pressure = 0;
  auto c = QObject::connect(&memoryPressureCounter(), &ChangeCounter::changed, [&] { ++pressure; });
  const int before = memoryPressureCounter().value();
  binding.handleMemoryPressure();
  EXPECT_EQ(memoryPressureCounter().value(), before + 1);
  EXPECT_EQ(pressure, 1) << "a second registration would have bumped twice";
  QObject::disconnect(c);
}

}  // namespace
