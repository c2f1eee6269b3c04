// The quiz screens reached as a learner reaches them in the app: the learn tab shows today's
// review and leads to the set-up, the set-up starts a quiz, and closing goes back step by
// step; the review card starts the daily review.
#include <gtest/gtest.h>

#include "l10n/qstring_print.h"

#include <QQuickView>
#include <QTest>

#include "app/content/body_catalog.h"
#include "app/shell/async.h"
#include "app/shell/language_settings.h"
#include "app/study/human_quiz_state.h"
#include "app/study/quiz_attempt.h"
#include "app/userdata/onboarding_profile.h"
#include "app/userdata/review_store.h"
#include "app/viewer/render_idle_controller.h"
#include "app/wiring/scene_catalog_setup.h"
#include "platform/prefs/preference_store.h"
#include "support/qt_wait.h"
#include "support/screen.h"

namespace veltrisa {
namespace {

// Lets every layout above the item place its children now, as the next frame would.
void placeLayouts(QQuickItem* item) {
  std::vector<QQuickItem*> chain;
  for (QQuickItem* i = item; i; i = i->parentItem()) chain.push_back(i);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->ensurePolished();
}

class LearnTabScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(async::errorOf(content::loadBodyCatalog()));
    installAtlasViewerEnvironment();
    RenderIdleController::instance().resetForTesting();
    RenderIdleController::instance().setActionsForTesting([] {}, [] {});
    ReviewStore::install(new ReviewStore(std::make_shared<prefs::MemoryPreferenceStore>()));
    OnboardingProfile::instance().update([](OnboardingProfile& p) {
      p.setIntent(AppIntent::learn);
      p.setGoal(DailyGoal::regular);
    });
    ASSERT_TRUE(testing::showScreen(view, QUrl(QStringLiteral("qrc:/Veltrisa/App/AppRoot.qml")), {900, 600}));
  }
  void TearDown() override {
    OnboardingProfile::instance().update([](OnboardingProfile& p) { p.setIntent(std::nullopt); });
  }
  QQuickItem* item(const QString& name) { return testing::findItem(view.rootObject(), name); }
  bool shows(const QString& name) {
    QQuickItem* i = item(name);
    return i && i->isVisible();
  }
  void click(const QString& name) {
    ASSERT_TRUE(testing::waitUntil([&] { return !item(QStringLiteral("rootNavigator"))->property("busy").toBool(); }));
    QTest::qWait(30);
    QQuickItem* i = item(name);
    placeLayouts(i);
    ASSERT_TRUE(i && i->isVisible()) << name.toStdString();
    QTest::mouseClick(&view, Qt::LeftButton, {}, i->mapToScene(QPointF(i->width() / 2, i->height() / 2)).toPoint());
  }
  int depth() { return item(QStringLiteral("rootNavigator"))->property("depth").toInt(); }
  QQuickView view;
};

TEST_F(LearnTabScreen, FromTheLearnTabToAQuizAndBack) {
  ASSERT_TRUE(testing::waitUntil([&] { return item(QStringLiteral("tab-learn")) != nullptr; }));
  click(QStringLiteral("tab-learn"));
  ASSERT_TRUE(testing::waitUntil([&] { return shows(QStringLiteral("learnStartPage")); }));
  // A new learner: 5 new muscles (the regular goal), 3 bones and 3 landmarks.
  EXPECT_EQ(item(QStringLiteral("reviewTodayCount"))->property("text").toString(), QStringLiteral("11 to review"));
  EXPECT_EQ(item(QStringLiteral("reviewTodayMinutes"))->property("text").toString(), QStringLiteral("About 5 min"));
  view.grabWindow().save(testing::screenshotPath(QStringLiteral("learn_tab_en.png")));

  click(QStringLiteral("learnQuizSetup"));
  ASSERT_TRUE(testing::waitUntil([&] { return shows(QStringLiteral("quizSetupPage")); }));
  EXPECT_EQ(depth(), 2);
  click(QStringLiteral("quizSetupStart"));
  ASSERT_TRUE(testing::waitUntil([&] { return shows(QStringLiteral("humanQuizPage")); }));
  EXPECT_EQ(depth(), 3);
  auto* quiz = item(QStringLiteral("humanQuizPage"))->findChild<HumanQuizState*>();
  ASSERT_NE(quiz, nullptr);
  EXPECT_EQ(quiz->count(), 10);
  EXPECT_EQ(quiz->mode(), QuizMode::type);
  click(QStringLiteral("quizClose"));
  ASSERT_TRUE(testing::waitUntil([&] { return depth() == 2; }));
  click(QStringLiteral("quizSetupClose"));
  ASSERT_TRUE(testing::waitUntil([&] { return depth() == 1; }));

  // The daily review: the review list in name mode.
  click(QStringLiteral("reviewTodayStart"));
  ASSERT_TRUE(testing::waitUntil([&] { return shows(QStringLiteral("humanQuizPage")); }));
  quiz = item(QStringLiteral("humanQuizPage"))->findChild<HumanQuizState*>();
  ASSERT_NE(quiz, nullptr);
  EXPECT_EQ(quiz->count(), 11);
  EXPECT_EQ(quiz->mode(), QuizMode::name);
  EXPECT_EQ(quiz->title(), QStringLiteral("Daily review"));
  ASSERT_TRUE(testing::waitUntil([&] { return quiz->controller() && !quiz->loading(); }, 120000));
  quiz->choose(0);
  EXPECT_EQ(ReviewStore::instance().cardCount(), 1u);
  click(QStringLiteral("quizClose"));
  ASSERT_TRUE(testing::waitUntil([&] { return depth() == 1; }));
  // The card follows the store: one muscle of the day's budget is spent.
  EXPECT_EQ(item(QStringLiteral("reviewTodayCount"))->property("text").toString(), QStringLiteral("10 to review"));
}

TEST_F(LearnTabScreen, AnAttemptShowsItsHumanPageAndEndsWhenItCloses) {
  QuizRandom r(4);
  const auto items = quizItemsFor(QuizKind::bones, Limb::lower, 3, r);
  QFuture<QVariant> attempt = startQuizAttempt(std::nullopt, items, QStringLiteral("Topic review"));
  ASSERT_TRUE(testing::waitUntil([&] { return shows(QStringLiteral("humanQuizPage")); }));
  auto* quiz = item(QStringLiteral("humanQuizPage"))->findChild<HumanQuizState*>();
  ASSERT_NE(quiz, nullptr);
  EXPECT_EQ(quiz->title(), QStringLiteral("Topic review"));
  EXPECT_EQ(quiz->count(), 3);
  EXPECT_EQ(quiz->mode(), QuizMode::name);
  EXPECT_FALSE(attempt.isFinished());
  click(QStringLiteral("quizClose"));
  ASSERT_TRUE(testing::waitFor(attempt));
  EXPECT_EQ(depth(), 1);
}

}  // namespace
}  // namespace veltrisa
