// The bridge to the platform's classroom activities against a stand-in channel: silent by
// default, the published tree, the items of an opened activity, the reports of a tracked
// run and the opened-activity intake.
#include <gtest/gtest.h>

#include "app/content/animal_content.h"
#include "app/content/body_catalog.h"
#include "app/content/course_catalog.h"
#include "app/courses/classkit_bridge.h"
#include "app/courses/course_store.h"
#include "app/shell/screen_launchers.h"
#include "app/userdata/review_store.h"
#include "app/wiring/app_wiring.h"
#include "platform/engine/method_channel.h"
#include "support/qt_wait.h"

namespace veltrisa {
namespace {

using content::CourseCatalog;

// The platform's side of the channel: records every call and answers from a table.
struct StandInChannel {
  engine::Messenger toHost;
  engine::Messenger fromHost;
  std::vector<engine::MethodCall> calls;
  QHash<QString, engine::MethodReply> answers;
  StandInChannel() {
    toHost.setHandler(kClassKitChannel, [this](const engine::MethodCall& call, engine::ReplyCallback reply) {
      calls.push_back(call);
      reply(answers.value(call.method, engine::MethodReply::success({})));
    });
  }
  QStringList methods() const {
    QStringList out;
    for (const auto& c : calls) out << c.method;
    return out;
  }
  const engine::MethodCall* last(const QString& method) const {
    for (auto it = calls.rbegin(); it != calls.rend(); ++it)
      if (it->method == method) return &*it;
    return nullptr;
  }
};

class ClassKit : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testing::waitFor(content::loadBodyCatalog()));
    ASSERT_TRUE(testing::waitFor(content::loadCourseCatalog()));
    shipped_ = CourseCatalog::instance();
    CourseStore::install(new CourseStore());
    ReviewStore::install(new ReviewStore());
    channel.answers.insert(QStringLiteral("available"), engine::MethodReply::success(true));
    channel.answers.insert(QStringLiteral("takeOpened"), engine::MethodReply::success(QVariant()));
    channel.answers.insert(QStringLiteral("publish"), engine::MethodReply::success(true));
  }
  void TearDown() override {
    ClassKitBridge::supported() = [] { return false; };
    CourseCatalog::publish(shipped_);
    ScreenLaunchers::instance().resetForTesting();
    installAppWiring();
  }
  void publish(const char* json) {
    catalog_ = CourseCatalog::read(content::Json::parse(json));
    CourseCatalog::publish(catalog_.get());
  }
  static void settle() {
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  }
  StandInChannel channel;
  const CourseCatalog* shipped_ = nullptr;
  std::unique_ptr<CourseCatalog> catalog_;
};

TEST_F(ClassKit, WithTheDefaultPredicateNothingIsEverSent) {
  ClassKitBridge bridge(channel.toHost, channel.fromHost);
  auto init = bridge.init();
  ASSERT_TRUE(testing::waitFor(init));
  EXPECT_FALSE(init.result());
  auto publishing = bridge.publish(classKitNodes());
  auto starting = bridge.start({"courses", "upper-limb", "shoulder"});
  auto finishing = bridge.finish({"courses", "upper-limb", "shoulder"}, 4, 3);
  ASSERT_TRUE(testing::waitFor(publishing));
  ASSERT_TRUE(testing::waitFor(starting));
  ASSERT_TRUE(testing::waitFor(finishing));
  EXPECT_FALSE(publishing.result());
  settle();
  EXPECT_TRUE(channel.calls.empty()) << channel.methods().join(',').toStdString();
  EXPECT_FALSE(bridge.available().has_value());
  // No handler listens for the platform's calls either.
  EXPECT_FALSE(channel.fromHost.hasHandler(kClassKitChannel));
}

TEST_F(ClassKit, AvailabilityIsAskedOnceAndAFailureCountsAsNotAvailable) {
  ClassKitBridge::supported() = [] { return true; };
  struct Case {
    const char* name;
    engine::MethodReply available;
    bool expected;
  };
  const Case cases[] = {
      {"true", engine::MethodReply::success(true), true},
      {"null", engine::MethodReply::success(QVariant()), false},
      {"platform error", engine::MethodReply::error(QStringLiteral("E")), false},
      {"missing", engine::MethodReply::notImplemented(), false},
  };
  for (const Case& c : cases) {
    channel.calls.clear();
    channel.answers.insert(QStringLiteral("available"), c.available);
    ClassKitBridge bridge(channel.toHost, channel.fromHost);
    auto first = bridge.init();
    ASSERT_TRUE(testing::waitFor(first)) << c.name;
    EXPECT_EQ(first.result(), c.expected) << c.name;
    auto again = bridge.init();
    ASSERT_TRUE(testing::waitFor(again)) << c.name;
    EXPECT_EQ(again.result(), c.expected) << c.name;
    const QStringList expectedCalls = c.expected ? QStringList{"available", "takeOpened"} : QStringList{"available"};
    EXPECT_EQ(channel.methods(), expectedCalls) << c.name;
    // Not available: a report completes without a call.
    channel.calls.clear();
    auto f = bridge.start({"bones"});
    ASSERT_TRUE(testing::waitFor(f)) << c.name;
    settle();
    EXPECT_EQ(channel.calls.size(), c.expected ? 1u : 0u) << c.name;
  }
}

TEST_F(ClassKit, ReportsCarryThePathAndAClampedFraction) {
  ClassKitBridge::supported() = [] { return true; };
  ClassKitBridge bridge(channel.toHost, channel.fromHost);
  const QStringList path{"courses", "upper-limb", "shoulder"};
  struct Case { double given, sent; };
  for (const Case c : {Case{1.25, 1.0}, Case{-0.5, 0.0}, Case{0.4, 0.4}}) {
    auto f = bridge.progress(path, c.given);
    ASSERT_TRUE(testing::waitFor(f));
    const auto* call = channel.last(QStringLiteral("progress"));
    ASSERT_NE(call, nullptr);
    EXPECT_DOUBLE_EQ(call->arguments.toMap().value("fraction").toDouble(), c.sent) << c.given;
    EXPECT_EQ(call->arguments.toMap().value("path").toStringList(), path);
  }
  bridge.reportProgress(path)(1, 4);
  ASSERT_TRUE(testing::waitUntil([&] {
    const auto* call = channel.last(QStringLiteral("progress"));
    return call && call->arguments.toMap().value("fraction").toDouble() == 0.25;
  }));
  // A platform error of a report is swallowed.
  channel.answers.insert(QStringLiteral("finish"), engine::MethodReply::error(QStringLiteral("E")));
  auto finished = bridge.finish(path, 4, 3);
  ASSERT_TRUE(testing::waitFor(finished));
  const QVariantMap args = channel.last(QStringLiteral("finish"))->arguments.toMap();
  EXPECT_EQ(args.value("score").toInt(), 3);
  EXPECT_EQ(args.value("maxScore").toInt(), 4);
}

TEST_F(ClassKit, OpenedActivitiesArriveFromTheLaunchAndFromTheChannel) {
  ClassKitBridge::supported() = [] { return true; };
  channel.answers.insert(QStringLiteral("takeOpened"), engine::MethodReply::success(QStringList{"muscles", "shoulder"}));
  ClassKitBridge bridge(channel.toHost, channel.fromHost);
  ASSERT_TRUE(testing::waitFor(bridge.init()));
  ASSERT_TRUE(bridge.openedPath());
  EXPECT_EQ(*bridge.openedPath(), QStringList({"muscles", "shoulder"}));
  EXPECT_EQ(bridge.takeOpenedPath(), QStringList({"muscles", "shoulder"}));
  EXPECT_FALSE(bridge.openedPath());

  engine::MethodChannel platform(kClassKitChannel, channel.fromHost);
  struct Case {
    const char* name;
    QString method;
    QVariant arguments;
    std::optional<QStringList> opened;
  };
  const Case cases[] = {
      {"a list", "opened", QVariantMap{{"path", QVariantList{"bones", "upper_limb"}}}, QStringList{"bones", "upper_limb"}},
      {"not a list", "opened", QVariantMap{{"path", "bones"}}, std::nullopt},
      {"no path", "opened", QVariantMap{}, std::nullopt},
      {"another call", "launched", QVariantMap{{"path", QVariantList{"bones"}}}, std::nullopt},
  };
  for (const Case& c : cases) {
    bridge.setOpenedPath(std::nullopt);
    bool answered = false;
    platform.invokeMethod(c.method, c.arguments, [&](engine::MethodReply) { answered = true; });
    ASSERT_TRUE(testing::waitUntil([&] { return answered; })) << c.name;
    EXPECT_EQ(bridge.openedPath(), c.opened) << c.name;
  }
}

TEST_F(ClassKit, TheTreeListsChaptersRegionsAndCoursesWithTheirQuizUnits) {
  publish(R"({"courses": [
    {"id": "c1", "title": "Course one", "mappedTo": "x", "units": [
      {"id": "three", "title": "Three", "topics": [{"id": "t", "title": "t",
        "items": ["muscle:trapezius", "muscle:levator_scapulae", "muscle:rhomboid_major", "structure:none"]}]},
      {"id": "two", "title": "Two", "topics": [{"id": "t", "title": "t", "items": ["muscle:trapezius", "muscle:rhomboid_minor"]}]}]},
    {"id": "pending", "title": "Pending", "mappedTo": "x", "review": "pending", "units": []},
    {"id": "dogs", "title": "Dogs", "mappedTo": "x", "species": ["dog"], "units": []},
    {"id": "c2", "title": "Course two", "mappedTo": "x", "units": []}]})");
  const auto nodes = classKitNodes();
  const content::BodyCatalog* body = content::BodyCatalog::instance();
  ASSERT_NE(body, nullptr);
  ASSERT_FALSE(nodes.empty());
  EXPECT_EQ(nodes[0], (CourseTreeNode{{"muscles"}, "Muscles", "chapter", 0}));
  std::size_t i = 1;
  for (std::size_t j = 0; j < body->regions().size(); ++j, ++i) {
    ASSERT_LT(i, nodes.size());
    EXPECT_EQ(nodes[i].path, QStringList({"muscles", body->regions()[j]->id}));
    EXPECT_EQ(nodes[i].type, "quiz");
    EXPECT_EQ(nodes[i].order, int(j));
  }
  ASSERT_LT(i, nodes.size());
  EXPECT_EQ(nodes[i], (CourseTreeNode{{"bones"}, "Bones", "chapter", 1}));
  ++i;
  // Each body part with bones on the model; a part without leaves its order number unused.
  int expectedOrder = 0;
  for (Limb limb : {Limb::upper, Limb::lower, Limb::trunk, Limb::headNeck}) {
    if (!body->bonesOnModelIn(limb).empty()) {
      ASSERT_LT(i, nodes.size());
      EXPECT_EQ(nodes[i].path, QStringList({"bones", limbKey(limb)}));
      EXPECT_EQ(nodes[i].order, expectedOrder);
      ++i;
    }
    ++expectedOrder;
  }
  // The courses: the pending one is left out, the dog course waits for the animal content;
  // only the unit with three quiz items gets a quiz node.
  std::vector<CourseTreeNode> courses(nodes.begin() + std::ptrdiff_t(i), nodes.end());
  std::vector<CourseTreeNode> expected{{{"courses", "c1"}, "Course one", "course", 3},
                                       {{"courses", "c1", "three"}, "Three", "quiz", 0}};
  if (content::AnimalContent::loaded()) expected.push_back({{"courses", "dogs"}, "Dogs", "course", 4});
  expected.push_back({{"courses", "c2"}, "Course two", "course", content::AnimalContent::loaded() ? 5 : 4});
  EXPECT_EQ(courses, expected);
  EXPECT_EQ(coursesNeedAnimalContent(), !content::AnimalContent::loaded());
  // The node's JSON form, as the platform receives it.
  EXPECT_EQ(expected[1].toJson(), (QVariantMap{{"path", QStringList{"courses", "c1", "three"}},
                                               {"title", "Three"}, {"type", "quiz"}, {"order", 0}}));
}

TEST_F(ClassKit, APathGivesItsItemsAndAnUnknownOneNone) {
  const content::BodyCatalog* body = content::BodyCatalog::instance();
  ASSERT_NE(body, nullptr);
  const auto shoulder = classKitPathItems({"muscles", "shoulder"});
  ASSERT_TRUE(shoulder);
  EXPECT_EQ(shoulder->size(), body->musclesOfRegion("shoulder").size());
  EXPECT_FALSE(shoulder->empty());
  EXPECT_TRUE(shoulder->front().key.startsWith("muscle:"));
  const auto upper = classKitPathItems({"bones", "upper_limb"});
  ASSERT_TRUE(upper);
  EXPECT_EQ(upper->size(), body->bonesOnModelIn(Limb::upper).size());
  const auto unit = classKitPathItems({"courses", "upper-limb", CourseCatalog::current().byId(QStringLiteral("upper-limb"))->chapters.front()->id});
  ASSERT_TRUE(unit);
  EXPECT_FALSE(unit->empty());
  for (const QStringList& path : {QStringList{"muscles", "nowhere"}, QStringList{"bones", "tail"}, QStringList{"courses", "nope", "u"},
                                  QStringList{"courses", "upper-limb", "nope"}, QStringList{"courses", "upper-limb"},
                                  QStringList{}, QStringList{"muscles"}})
    EXPECT_FALSE(classKitPathItems(path)) << path.join('/').toStdString();
}

struct ScoringTracker : AttemptTracking {
  std::function<void(int, int)> onProgress;
  int correct = 0;
  bool answered = false;
  void attach() override {}
  void detach() override {}
  bool anyAnswer() const override { return answered; }
  QVariant result() const override { return correct; }
  void recordTo(const QString&) override {}
  void setOnProgress(std::function<void(int, int)> f) override { onProgress = std::move(f); }
  int correctCount() const override { return correct; }
};

TEST_F(ClassKit, ATrackedRunWithAPathReportsStartProgressAndFinish) {
  ClassKitBridge::supported() = [] { return true; };
  ClassKitBridge bridge(channel.toHost, channel.fromHost);
  auto tracker = std::make_shared<ScoringTracker>();
  ScreenLaunchers::Hooks hooks = ScreenLaunchers::hooks();
  hooks.attemptTracker = [&](const std::vector<StudyItemRef>&) { return tracker; };
  hooks.activityReports.start = [&](const QStringList& p) { return bridge.start(p); };
  hooks.activityReports.progress = [&](const QStringList& p) { return bridge.reportProgress(p); };
  hooks.activityReports.finish = [&](const QStringList& p, int max, int score) { return bridge.finish(p, max, score); };
  ScreenLaunchers::setHooks(hooks);
  const QStringList path{"courses", "upper-limb", "shoulder"};
  // Four distinct items, one of them twice.
  const std::vector<StudyItemRef> items{{"muscle:a", {}, {}}, {"muscle:b", {}, {}}, {"muscle:c", {}, {}},
                                        {"muscle:d", {}, {}}, {"muscle:a", {}, {}}};
  QStringList seenAtRun;
  auto run = ScreenLaunchers::runAssignmentAttempt(
      items,
      [&](std::shared_ptr<AttemptTracking>) {
        seenAtRun = channel.methods();
        tracker->answered = true;
        tracker->correct = 3;
        tracker->onProgress(1, 4);
        return QtFuture::makeReadyFuture();
      },
      std::nullopt, path);
  ASSERT_TRUE(testing::waitFor(run));
  ASSERT_TRUE(testing::waitUntil([&] { return channel.last(QStringLiteral("progress")) != nullptr; }));
  EXPECT_TRUE(seenAtRun.contains("start"));
  EXPECT_DOUBLE_EQ(channel.last(QStringLiteral("progress"))->arguments.toMap().value("fraction").toDouble(), 0.25);
  const QVariantMap finish = channel.last(QStringLiteral("finish"))->arguments.toMap();
  EXPECT_EQ(finish.value("maxScore").toInt(), 4);
  EXPECT_EQ(finish.value("score").toInt(), 3);
  EXPECT_EQ(finish.value("path").toStringList(), path);

  // Without a path nothing is reported.
  channel.calls.clear();
  auto plain = ScreenLaunchers::runAssignmentAttempt(items, [](std::shared_ptr<AttemptTracking>) { return QtFuture::makeReadyFuture(); });
  ASSERT_TRUE(testing::waitFor(plain));
  settle();
  EXPECT_TRUE(channel.calls.empty());
}

TEST_F(ClassKit, AnOpenedActivityStartsItsQuizOnceTheNavigatorIsThere) {
  bool shown = false;
  int learnTabs = 0;
  std::vector<std::tuple<QStringList, std::vector<StudyItemRef>, QString>> started;
  setClassKitIntake({[&] { return shown; }, [&] { ++learnTabs; },
                     [&](const QStringList& p, const std::vector<StudyItemRef>& items, const QString& title) {
                       started.emplace_back(p, items, title);
                     }});
  installClassKitOpenedListener();
  ClassKitBridge& bridge = ClassKitBridge::instance();
  // Before the navigator exists the path waits.
  bridge.setOpenedPath(QStringList{"muscles", "shoulder"});
  settle();
  EXPECT_TRUE(started.empty());
  EXPECT_TRUE(bridge.openedPath());
  // The next change, with the navigator shown, takes it.
  shown = true;
  bridge.setOpenedPath(QStringList{"muscles", "shoulder"});
  ASSERT_TRUE(testing::waitUntil([&] { return !started.empty(); }));
  EXPECT_FALSE(bridge.openedPath());
  EXPECT_EQ(learnTabs, 1);
  const auto& [path, items, title] = started.front();
  EXPECT_EQ(path, QStringList({"muscles", "shoulder"}));
  EXPECT_EQ(items.size(), content::BodyCatalog::instance()->musclesOfRegion("shoulder").size());
  EXPECT_FALSE(title.isEmpty());
  // A path that names nothing starts nothing.
  bridge.setOpenedPath(QStringList{"courses", "nope", "u"});
  settle();
  EXPECT_EQ(started.size(), 1u);
  setClassKitIntake({});
}

}  // namespace
}  // namespace veltrisa
