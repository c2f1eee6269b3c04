// The screen launchers' rules: the busy counter around heavy 3D pages, the gap after the
// last 3D view, refusal of pages that do not exist, the quiz species choice, tracked
// attempts, and the composer and reminder operations.
#include "app/shell/screen_launchers.h"

#include <gtest/gtest.h>

#include <QPromise>

#include "app/shell/screen_registry.h"
#include "app/wiring/app_wiring.h"
#include "support/qt_wait.h"

using namespace veltrisa;
using namespace std::chrono_literals;

namespace {

// A stand-in navigator: records every push and closes pages when told.
struct FakeNavigator {
  struct Pushed {
    QString route;
    QVariantMap args;
    std::shared_ptr<QPromise<QVariant>> page;
  };
  std::vector<Pushed> pushed;
  QStringList routes;
  int busyAtPush = -1;
  std::shared_ptr<QPromise<void>> frame;  // the next frame, when held back

  ScreenLaunchers::Hooks hooks() {
    ScreenLaunchers::Hooks h;
    h.hasRoute = [this](const QString& r) { return routes.contains(r); };
    h.push = [this](const QString& r, const QVariantMap& a) {
      busyAtPush = ScreenRegistry::instance().busy();
      auto p = std::make_shared<QPromise<QVariant>>();
      p->start();
      pushed.push_back({r, a, p});
      return p->future();
    };
    h.nextFrame = [this] {
      frame = std::make_shared<QPromise<void>>();
      frame->start();
      return frame->future();
    };
    return h;
  }
  void drawFrame() {
    if (frame) frame->finish();
    QCoreApplication::processEvents();
  }
  void close(std::size_t i, QVariant result = true) {
    pushed.at(i).page->addResult(result);
    pushed.at(i).page->finish();
    QCoreApplication::processEvents();
  }
};

class Launchers : public ::testing::Test {
 protected:
  void SetUp() override {
    ScreenRegistry::instance().resetForTesting();
    ScreenLaunchers::instance().resetForTesting();
    nav.routes = {kAnimalAtlasRoute, kDetailModelsRoute, kHumanQuizRoute, kAnimalQuizRoute, kSpeciesChoiceRoute,
                  kItemPickerRoute, kReminderTimeRoute};
    ScreenLaunchers::setHooks(nav.hooks());
  }
  void TearDown() override {
    ScreenRegistry::instance().resetForTesting();
    ScreenLaunchers::instance().resetForTesting();
    installAppWiring();
  }
  void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
  FakeNavigator nav;
  QObject screen;
};

TEST_F(Launchers, HeavyPagesKeepTheBusyCounterUpUntilTheyClose) {
  auto& reg = ScreenRegistry::instance();
  QFuture<LaunchOutcome> detail = ScreenLaunchers::openDetailModel(&screen, "heart", QString("aorta"));
  EXPECT_EQ(reg.busy(), 1) << "raised before anything waits";
  settle();
  EXPECT_TRUE(nav.pushed.empty()) << "the page waits for the next frame";
  nav.drawFrame();
  ASSERT_TRUE(veltrisa::testing::waitUntil([&] { return nav.pushed.size() == 1; }));
  EXPECT_EQ(nav.pushed[0].route, kDetailModelsRoute);
  EXPECT_EQ(nav.pushed[0].args.value("modelId"), "heart");
  EXPECT_EQ(nav.pushed[0].args.value("structureId"), "aorta");
  EXPECT_EQ(nav.busyAtPush, 1);

  // A second heavy page above it counts too.
  QFuture<LaunchOutcome> animal = ScreenLaunchers::openAnimalAtlasBusy(&screen);
  nav.drawFrame();
  ASSERT_TRUE(veltrisa::testing::waitUntil([&] { return nav.pushed.size() == 2; }));
  EXPECT_EQ(nav.pushed[1].args.value("species"), "dog");
  EXPECT_FALSE(nav.pushed[1].args.contains("pointId"));
  EXPECT_EQ(reg.busy(), 2);
  nav.close(1);
  ASSERT_TRUE(veltrisa::testing::waitFor(animal));
  EXPECT_EQ(reg.busy(), 1);
  nav.close(0, QString("done"));
  ASSERT_TRUE(veltrisa::testing::waitFor(detail));
  EXPECT_EQ(reg.busy(), 0);
  EXPECT_TRUE(detail.result().opened());
  EXPECT_EQ(detail.result().result, "done");
}

TEST_F(Launchers, AMissingPageIsRefusedAndAGoneCallerOpensNothing) {
  auto& reg = ScreenRegistry::instance();
  nav.routes.removeAll(kAnimalAtlasRoute);
  QFuture<LaunchOutcome> refused = ScreenLaunchers::openAnimalAtlasBusy(&screen, "cat", QString("cat.p1"));
  nav.drawFrame();
  ASSERT_TRUE(veltrisa::testing::waitFor(refused));
  EXPECT_EQ(refused.result().status, LaunchOutcome::Status::refused);
  EXPECT_TRUE(nav.pushed.empty());
  EXPECT_EQ(reg.busy(), 0) << "lowered also when the page cannot open";

  auto caller = std::make_unique<QObject>();
  QFuture<LaunchOutcome> gone = ScreenLaunchers::openDetailModel(caller.get(), "teeth");
  caller.reset();
  nav.drawFrame();
  ASSERT_TRUE(veltrisa::testing::waitFor(gone));
  EXPECT_EQ(gone.result().status, LaunchOutcome::Status::gone);
  EXPECT_TRUE(nav.pushed.empty());
  EXPECT_EQ(reg.busy(), 0);
}

TEST_F(Launchers, A3DPageWaitsForTheGapAfterTheLastViewerTeardown) {
  auto& reg = ScreenRegistry::instance();
  std::chrono::milliseconds now = 5'000'000ms;
  reg.setClock([&] { return now; });
  reg.stampViewerRelease();
  now += 600ms;  // 200 ms of the gap are left
  QFuture<LaunchOutcome> quiz =
      ScreenLaunchers::startQuizForItems(&screen, "Shoulder", {{"muscle:deltoid", {}, {}}}, QuizMode::find);
  settle();
  EXPECT_TRUE(nav.pushed.empty()) << "no 3D page inside the gap";
  ASSERT_TRUE(veltrisa::testing::waitUntil([&] { return nav.pushed.size() == 1; }, 3000));
  EXPECT_EQ(nav.pushed[0].route, kHumanQuizRoute);
  EXPECT_EQ(nav.pushed[0].args.value("mode"), "find");
  EXPECT_EQ(nav.pushed[0].args.value("itemKeys").toList(), QVariantList({"muscle:deltoid"}));
  nav.close(0);
  ASSERT_TRUE(veltrisa::testing::waitFor(quiz));
}

TEST_F(Launchers, QuizSpeciesChoice) {
  std::vector<StudyItemRef> items;
  for (int i = 0; i < 10; ++i) items.push_back({QString("muscle:m%1").arg(i), {}, {}});
  items.push_back({"animal:dog.a", "dog", "Dog"});
  // One animal item among ten human ones: the animal quiz with the one animal item only.
  QFuture<LaunchOutcome> one = ScreenLaunchers::startQuizForItems(&screen, "Mixed", items);
  ASSERT_TRUE(veltrisa::testing::waitUntil([&] { return nav.pushed.size() == 1; }));
  EXPECT_EQ(nav.pushed[0].route, kAnimalQuizRoute);
  EXPECT_EQ(nav.pushed[0].args.value("species"), "dog");
  EXPECT_EQ(nav.pushed[0].args.value("itemKeys").toList(), QVariantList({"animal:dog.a"}));
  nav.close(0);
  ASSERT_TRUE(veltrisa::testing::waitFor(one));

  // Two species: a choice in the order of first appearance with the counts; closing it
  // without a choice opens nothing.
  items.push_back({"animal:cat.a", "cat", "Cat"});
  items.push_back({"animal:dog.b", "dog", "Dog"});
  QFuture<LaunchOutcome> dropped = ScreenLaunchers::startQuizForItems(&screen, "Mixed", items);
  ASSERT_TRUE(veltrisa::testing::waitUntil([&] { return nav.pushed.size() == 2; }));
  EXPECT_EQ(nav.pushed[1].route, kSpeciesChoiceRoute);
  const QVariantList options = nav.pushed[1].args.value("options").toList();
  ASSERT_EQ(options.size(), 2);
  EXPECT_EQ(options[0].toMap().value("label"), "Dog (2)");
  EXPECT_EQ(options[1].toMap().value("label"), "Cat (1)");
  nav.close(1, false);
  ASSERT_TRUE(veltrisa::testing::waitFor(dropped));
  EXPECT_EQ(dropped.result().status, LaunchOutcome::Status::dropped);
  EXPECT_EQ(nav.pushed.size(), 2u);

  QFuture<LaunchOutcome> chosen = ScreenLaunchers::startQuizForItems(&screen, "Mixed", items);
  ASSERT_TRUE(veltrisa::testing::waitUntil([&] { return nav.pushed.size() == 3; }));
  nav.close(2, QString("cat"));
  ASSERT_TRUE(veltrisa::testing::waitUntil([&] { return nav.pushed.size() == 4; }));
  EXPECT_EQ(nav.pushed[3].args.value("itemKeys").toList(), QVariantList({"animal:cat.a"}));
  nav.close(3);
  ASSERT_TRUE(veltrisa::testing::waitFor(chosen));
}

struct FakeTracker : AttemptTracking {
  bool attached = false;
  int answers = 0;
  QStringList recorded;
  void attach() override { attached = true; }
  void detach() override { attached = false; }
  bool anyAnswer() const override { return answers > 0; }
  QVariant result() const override { return answers; }
  void recordTo(const QString& id) override { recorded << id; }
};

TEST_F(Launchers, TrackedAttempts) {
  auto tracker = std::make_shared<FakeTracker>();
  auto hooks = nav.hooks();
  hooks.attemptTracker = [&](const std::vector<StudyItemRef>&) { return tracker; };
  ScreenLaunchers::setHooks(hooks);
  const std::vector<StudyItemRef> items{{"muscle:deltoid", {}, {}}};

  // Closed without answering: none, and nothing recorded even with an assignment id.
  auto run = [&](int answers) {
    return [&, answers](std::shared_ptr<AttemptTracking>) {
      EXPECT_TRUE(tracker->attached);
      tracker->answers = answers;
      return QtFuture::makeReadyFuture();
    };
  };
  auto none = ScreenLaunchers::runAssignmentAttempt(items, run(0), QString("a1"));
  ASSERT_TRUE(veltrisa::testing::waitFor(none));
  EXPECT_FALSE(none.result().has_value());
  EXPECT_TRUE(tracker->recorded.isEmpty());
  EXPECT_FALSE(tracker->attached);

  auto some = ScreenLaunchers::runAssignmentAttempt(items, run(2), QString("a1"));
  ASSERT_TRUE(veltrisa::testing::waitFor(some));
  ASSERT_TRUE(some.result().has_value());
  EXPECT_EQ(some.result()->toInt(), 2);
  EXPECT_EQ(tracker->recorded, QStringList({"a1"}));

  auto empty = ScreenLaunchers::runAssignmentAttempt({}, run(3));
  ASSERT_TRUE(veltrisa::testing::waitFor(empty));
  EXPECT_FALSE(empty.result().has_value());
}

TEST_F(Launchers, ComposerOperations) {
  ComposerDraft draft;
  draft.title = "   ";
  draft.items = {"muscle:deltoid"};
  draft.sender = "  Ms Rivera ";
  int created = 0;
  auto hooks = nav.hooks();
  hooks.createAssignment = [&](const ComposerDraft& d) {
    ++created;
    EXPECT_EQ(d.sender, "Ms Rivera");
    return QtFuture::makeReadyFuture();
  };
  ScreenLaunchers::setHooks(hooks);
  ScreenLaunchers::composerCreate(&screen, draft);
  EXPECT_EQ(created, 0) << "a title of blanks does nothing";
  EXPECT_TRUE(ScreenLaunchers::lastSenderName().isEmpty());
  draft.title = " Shoulder ";
  bool closed = false;
  ScreenLaunchers::composerCreate(&screen, draft, [&] { closed = true; });
  EXPECT_EQ(created, 1);
  EXPECT_TRUE(closed);
  EXPECT_EQ(ScreenLaunchers::lastSenderName(), "Ms Rivera");

  // Picking 250 keys keeps the first 200 and drops the course source.
  draft.source = QString("course:c/ch");
  ScreenLaunchers::composerPickItems(&screen, draft);
  ASSERT_TRUE(veltrisa::testing::waitUntil([&] { return nav.pushed.size() == 1; }));
  QStringList picked;
  for (int i = 0; i < 250; ++i) picked << QString("muscle:m%1").arg(i);
  nav.close(0, picked);
  EXPECT_EQ(draft.items.size(), 200);
  EXPECT_EQ(draft.items.front(), "muscle:m0");
  EXPECT_FALSE(draft.source.has_value());

  // The date picker does not exist here: refused, the due date stays.
  ScreenLaunchers::composerPickDueDate(&screen, draft);
  settle();
  EXPECT_EQ(nav.pushed.size(), 1u);
  EXPECT_FALSE(draft.due.has_value());
}

TEST_F(Launchers, ReminderTimes) {
  QTime stored;
  bool on = false;
  int scheduled = 0;
  auto hooks = nav.hooks();
  hooks.reminderTime = [] { return QTime(19, 0); };
  hooks.reminderOn = [&] { return on; };
  hooks.storeReminderTime = [&](QTime t) { stored = t; };
  hooks.enableDailyReminder = [&](QTime) {
    ++scheduled;
    return QtFuture::makeReadyFuture(QString("scheduled"));
  };
  ScreenLaunchers::setHooks(hooks);

  // While the reminder is off the new time is only stored.
  auto off = ScreenLaunchers::pickReminderTime(&screen);
  ASSERT_TRUE(veltrisa::testing::waitUntil([&] { return nav.pushed.size() == 1; }));
  EXPECT_EQ(nav.pushed[0].args.value("initial").toTime(), QTime(19, 0));
  nav.close(0, QTime(7, 30));
  ASSERT_TRUE(veltrisa::testing::waitFor(off));
  EXPECT_EQ(stored, QTime(7, 30));
  EXPECT_EQ(scheduled, 0);

  on = true;
  auto rescheduled = ScreenLaunchers::pickReminderTime(&screen);
  ASSERT_TRUE(veltrisa::testing::waitUntil([&] { return nav.pushed.size() == 2; }));
  nav.close(1, QTime(8, 0));
  ASSERT_TRUE(veltrisa::testing::waitFor(rescheduled));
  EXPECT_EQ(scheduled, 1);

  auto onboarding = ScreenLaunchers::pickReminderTimeOnboarding(&screen);
  ASSERT_TRUE(veltrisa::testing::waitUntil([&] { return nav.pushed.size() == 3; }));
  nav.close(2, QTime(9, 0));
  ASSERT_TRUE(veltrisa::testing::waitFor(onboarding));
  EXPECT_EQ(stored, QTime(9, 0));
  EXPECT_EQ(scheduled, 1) << "the first-start questions only store the time";

  // The first-start switch-on: busy while it waits, the result, then the next step.
  QStringList steps;
  ScreenLaunchers::onReminderEnabledOnboarding(
      &screen, [&](bool b) { steps << (b ? "busy" : "idle"); }, [&](const QString& r) { steps << r; },
      [&] { steps << "next"; });
  ASSERT_TRUE(veltrisa::testing::waitUntil([&] { return steps.contains("next"); }, 3000));
  EXPECT_EQ(steps, QStringList({"busy", "idle", "scheduled", "next"}));

  // Without a packs owner the request completes at once.
  EXPECT_TRUE(ScreenLaunchers::requestPacks({"animal.dog"}).isFinished());
}

}  // namespace
