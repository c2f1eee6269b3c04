// The road of one assignment through real links: the teacher composes it, the learner
// opens its link (after a restart), plays it as a tracked attempt and sends the result
// link back; the teacher opens that and reads the figures of the assignment. And every
// payload the readers refuse leaves both stores as they were.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QUrl>

#include "app/assignments/assignment_composer_state.h"
#include "app/assignments/assignment_pages_state.h"
#include "app/assignments/assignment_rules.h"
#include "app/content/body_catalog.h"
#include "app/shell/app_localizations.h"
#include "app/shell/link_payload.h"
#include "app/shell/records.h"
#include "app/shell/screen_launchers.h"
#include "app/userdata/review_store.h"
#include "app/wiring/app_wiring.h"
#include "userdata/prefs_fixture.h"

namespace veltrisa {
namespace {

class AssignmentRoundTrip : public testing::PrefsTest {
 protected:
  void SetUp() override {
    PrefsTest::SetUp();
    ASSERT_TRUE(testing::waitFor(content::loadBodyCatalog()));
    ReviewStore::install(new ReviewStore());
    ScreenLaunchers::Hooks hooks = ScreenLaunchers::hooks();
    hooks.push = [this](const QString& route, const QVariantMap& args) {
      pushed.push_back({route, args});
      if (route == kHumanQuizRoute && onQuiz) onQuiz();
      return QtFuture::makeReadyFuture(QVariant(false));
    };
    ScreenLaunchers::setHooks(hooks);
  }
  void TearDown() override {
    ScreenLaunchers::instance().resetForTesting();
    installAppWiring();
    PrefsTest::TearDown();
  }
  // One device: its own preferences, its stores loaded from them (a fresh start).
  void startDevice(const std::shared_ptr<prefs::MemoryPreferenceStore>& device) {
    prefs::install(device);
    load(&loadAssignmentStore);
    load(&loadResultsStore);
  }
  QVariantMap lastPush(const QString& route) const {
    for (auto it = pushed.rbegin(); it != pushed.rend(); ++it)
      if (it->first == route) return it->second;
    return {};
  }
  static ojson payloadOf(const QString& link) {
    const QUrl url(link);
    EXPECT_TRUE(url.isValid());
    return decodeSharePayload(url.fragment(QUrl::FullyDecoded));
  }
  std::vector<std::pair<QString, QVariantMap>> pushed;
  std::function<void()> onQuiz;
};

TEST_F(AssignmentRoundTrip, ComposeOpenPlaySendAndRead) {
  auto teacher = std::make_shared<prefs::MemoryPreferenceStore>();
  auto learner = std::make_shared<prefs::MemoryPreferenceStore>();
  const content::BodyCatalog* body = content::BodyCatalog::instance();
  ASSERT_TRUE(body);
  QStringList keys;
  for (const auto& m : body->muscles())
    if (!m->parts.empty() && keys.size() < 3) keys << QStringLiteral("muscle:") + m->id;
  ASSERT_EQ(keys.size(), 3);

  // The teacher composes: a repeated key is dropped, as the learner's reader drops it.
  startDevice(teacher);
  AssignmentComposerState composer;
  composer.setItems(keys + QStringList{keys[0]});
  EXPECT_EQ(composer.itemCount(), 3);
  composer.setTitle(QStringLiteral("  Shoulder, week 3 "));
  composer.setSender(QStringLiteral("Ms Ode"));
  composer.setMode(QStringLiteral("find"));
  EXPECT_TRUE(composer.canCreate());
  composer.create();
  ASSERT_EQ(AssignmentStore::instance().sent().size(), 1);
  const Assignment sent = AssignmentStore::instance().sent().first();
  EXPECT_EQ(sent.title, QStringLiteral("Shoulder, week 3"));
  EXPECT_EQ(sent.items, keys);
  const QString link = lastPush(kAssignmentShareRoute).value(QStringLiteral("link")).toString();
  ASSERT_TRUE(link.startsWith(QStringLiteral("https://"))) << link.toStdString();
  EXPECT_TRUE(link.contains(QStringLiteral("/a/#1.")));
  // The next composer of this run starts with the same sender name.
  EXPECT_EQ(AssignmentComposerState().sender(), QStringLiteral("Ms Ode"));

  // The learner opens the link, then starts the app again: the assignment is still there.
  startDevice(learner);
  EXPECT_EQ(openAssignmentLinkObject(payloadOf(link)), QStringLiteral("assignment ") + sent.id);
  startDevice(learner);
  ASSERT_TRUE(AssignmentStore::instance().receivedById(sent.id));
  EXPECT_EQ(AssignmentStore::instance().receivedById(sent.id)->assignment.from, QStringLiteral("Ms Ode"));
  // A second open keeps one entry.
  openAssignmentLinkObject(payloadOf(link));
  EXPECT_EQ(AssignmentStore::instance().received().size(), 1);

  // Playing: the quiz answers two right and one wrong.
  ReceivedAssignmentState page;
  page.setAssignmentId(sent.id);
  ASSERT_TRUE(page.canPlay());
  EXPECT_EQ(page.missingCount(), 0);
  onQuiz = [&] {
    ReviewStore::instance().recordAnswer(keys[0], true);
    ReviewStore::instance().recordAnswer(keys[1], false);
    ReviewStore::instance().recordAnswer(keys[2], true);
  };
  QSignalSpy offered(&page, &ReceivedAssignmentState::sendOffered);
  page.play();
  ASSERT_TRUE(testing::waitUntil([&] { return offered.count() == 1; }));
  const QVariantMap human = lastPush(kHumanQuizRoute);
  EXPECT_EQ(human.value(QStringLiteral("mode")).toString(), QStringLiteral("find"));
  ASSERT_EQ(AssignmentStore::instance().receivedById(sent.id)->attempts.size(), 1);
  EXPECT_TRUE(page.hasAttempt());
  EXPECT_EQ(page.itemRows().rows()[1].second, ResultItemState::wrong);

  page.sendResults(QStringLiteral(" Sam "));
  EXPECT_EQ(lastLearnerName(), QStringLiteral("Sam"));
  const QVariantMap share = lastPush(kAssignmentShareRoute);
  const QString back = share.value(QStringLiteral("link")).toString();
  EXPECT_TRUE(back.contains(QStringLiteral("/r/#1.")));
  EXPECT_TRUE(share.value(QStringLiteral("shareText")).toString().endsWith(back));

  // The teacher opens the result and reads the assignment's figures.
  startDevice(teacher);
  EXPECT_EQ(openResultsLinkObject(payloadOf(back)), QStringLiteral("results"));
  EXPECT_EQ(openResultsLinkObject(payloadOf(back)), QStringLiteral("results"));  // the same record
  ASSERT_EQ(ResultsStore::instance().results().size(), 1);
  const AssignmentResult& got = ResultsStore::instance().results().first()->result;
  EXPECT_EQ(got.name, QStringLiteral("Sam"));
  EXPECT_EQ(got.items, keys);
  EXPECT_EQ(got.answers, (QList<bool>{true, false, true}));
  startDevice(teacher);
  AssignmentResultsState figures;
  figures.setAssignmentId(sent.id);
  EXPECT_TRUE(figures.exists());
  EXPECT_EQ(figures.resultCount(), 1);
  EXPECT_EQ(figures.average(), 67);
  ResultViewState one;
  one.setSerial(ResultsStore::instance().results().first()->serial);
  EXPECT_EQ(one.note(), catalogOf()->resultsFromThisDevice());
  EXPECT_EQ(one.percent(), 67);
}

TEST_F(AssignmentRoundTrip, RefusedPayloadsStoreNothing) {
  startDevice(std::make_shared<prefs::MemoryPreferenceStore>());
  QSignalSpy assignments(&AssignmentStore::instance(), &AssignmentStore::changed);
  QSignalSpy results(&ResultsStore::instance(), &ResultsStore::changed);
  const char* bad[] = {R"({})", R"({"id":"x","t":"T","i":["nope"]})", R"({"id":"x","t":"","i":["muscle:a"]})",
                       R"({"i":["muscle:a"],"k":"2"})", R"({"i":["muscle:a"]})"};
  for (const char* text : bad) {
    const ojson o = ojson::parse(text);
    // Each payload goes through a real link first.
    const ojson decoded = decodeSharePayload(encodeSharePayload(o));
    for (auto opener : {&openAssignmentLinkObject, &openResultsLinkObject}) {
      try {
        opener(decoded);
        ADD_FAILURE() << "opened " << text;
      } catch (const PayloadException& e) {
        EXPECT_EQ(e.record().problem, PayloadProblem::malformed) << text;
      }
    }
  }
  EXPECT_EQ(assignments.count(), 0);
  EXPECT_EQ(results.count(), 0);
  EXPECT_TRUE(AssignmentStore::instance().received().isEmpty());
  EXPECT_TRUE(ResultsStore::instance().results().isEmpty());
  EXPECT_FALSE(store->contains(kAssignmentStoreKey));
}

}  // namespace
}  // namespace veltrisa
