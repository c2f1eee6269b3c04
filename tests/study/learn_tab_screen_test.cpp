// The quiz screens reached as a learner reaches them in the app: the learn tab shows today's
// review and leads to the set-up, the set-up starts a quiz, and closing goes back step by
// step; the review card starts the daily review. The progress tab for a new learner and for
// one with a month of answers.
#include <gtest/gtest.h>

#include "l10n/qstring_print.h"

#include <QQuickView>
#include <QTest>
#include <algorithm>
#include <functional>

#include "app/content/animal_content.h"
#include "app/content/body_catalog.h"
#include "app/shell/async.h"
#include "app/shell/language_settings.h"
#include "app/study/human_quiz_state.h"
#include "app/study/learn_hub_state.h"
#include "app/study/progress_dashboard_state.h"
#include "app/study/quiz_attempt.h"
#include "app/study/species_quiz_state.h"
#include "app/userdata/onboarding_profile.h"
#include "app/userdata/review_store.h"
#include "app/viewer/render_idle_controller.h"
#include "app/wiring/scene_catalog_setup.h"
#include "platform/prefs/preference_store.h"
#include "support/qt_wait.h"
#include "support/screen.h"

namespace veltrisa {
namespace {

// Lets every layout above the item place its children now, as the next frame would, and
// scrolls a list that holds it so that it is on screen.
void placeLayouts(QQuickItem* item) {
  std::vector<QQuickItem*> chain;
  for (QQuickItem* i = item; i; i = i->parentItem()) chain.push_back(i);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->ensurePolished();
  for (QQuickItem* i = item ? item->parentItem() : nullptr; i; i = i->parentItem()) {
    if (!i->inherits("QQuickFlickable")) continue;
    auto* content = i->property("contentItem").value<QQuickItem*>();
    if (!content) break;
    const double y = item->mapToItem(content, QPointF(0, 0)).y();
    const double maxY = std::max(0.0, i->property("contentHeight").toDouble() - i->height());
    i->setProperty("contentY", std::clamp(y - i->height() / 3, 0.0, maxY));
    break;
  }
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
  void clickOn(QQuickItem* i) {
    ASSERT_TRUE(i && i->isVisible());
    placeLayouts(i);
    QTest::mouseClick(&view, Qt::LeftButton, {}, i->mapToScene(QPointF(i->width() / 2, i->height() / 2)).toPoint());
  }
  int depth() { return item(QStringLiteral("rootNavigator"))->property("depth").toInt(); }
  QString text(const QString& name) {
    QQuickItem* i = item(name);
    return i ? i->property("text").toString() : QStringLiteral("(none)");
  }
  // Thirty days of the daily review up to today, every item right but the first new muscle
  // of each day.
  void monthOfAnswers() {
    const auto* body = content::BodyCatalog::instance();
    const QDate today = QDate::currentDate();
    auto clock = ReviewStore::clock;
    for (int d = 29; d >= 0; --d) {
      const std::int64_t at = QDateTime(today.addDays(-d), QTime(7, 45)).toMSecsSinceEpoch();
      ReviewStore::clock = [at] { return at; };
      bool missedOne = false;
      for (const StudyItem& i : reviewSessionItems(ReviewStore::instance(), *body)) {
        const bool wrong = !missedOne && i.kind() == StudyKind::muscle && !ReviewStore::instance().card(i.key());
        missedOne = missedOne || wrong;
        ReviewStore::instance().recordAnswer(i.key(), !wrong);
      }
    }
    ReviewStore::clock = clock;
  }
  QQuickView view;
};

TEST_F(LearnTabScreen, FromTheLearnTabToAQuizAndBack) {
  ASSERT_TRUE(testing::waitUntil([&] { return item(QStringLiteral("tab-learn")) != nullptr; }));
  click(QStringLiteral("tab-learn"));
  ASSERT_TRUE(testing::waitUntil([&] { return shows(QStringLiteral("learnHubPage")); }));
  // A new learner: 5 new muscles (the regular goal), 3 bones and 3 landmarks.
  EXPECT_EQ(text(QStringLiteral("learn_review_line")),
            QStringLiteral("11 cards: what you missed, what is due, and up to 5 new muscles, 3 new bones and 3 new "
                           "landmarks"));
  EXPECT_TRUE(shows(QStringLiteral("learn_review_play")));
  EXPECT_FALSE(shows(QStringLiteral("learn_plan")));
  EXPECT_TRUE(shows(QStringLiteral("learn_conditions")));
  EXPECT_TRUE(shows(QStringLiteral("currentCourseCard")));
  EXPECT_TRUE(shows(QStringLiteral("assignmentsSection")));
  view.grabWindow().save(testing::screenshotPath(QStringLiteral("learn_tab_en.png")));

  click(QStringLiteral("learn_custom_quiz"));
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

  // The daily review: the review list in the hub's mode, name.
  click(QStringLiteral("learn_review"));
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
  EXPECT_TRUE(text(QStringLiteral("learn_review_line")).startsWith(QStringLiteral("10 cards: ")));
}

TEST_F(LearnTabScreen, TopicChipsSwitchTheRowsAndTheStartCard) {
  ASSERT_TRUE(testing::waitUntil([&] { return item(QStringLiteral("tab-learn")) != nullptr; }));
  click(QStringLiteral("tab-learn"));
  ASSERT_TRUE(testing::waitUntil([&] { return shows(QStringLiteral("learnHubPage")); }));
  auto* hub = item(QStringLiteral("learnHubPage"))->findChild<LearnHubState*>();
  ASSERT_NE(hub, nullptr);
  const auto* body = content::BodyCatalog::instance();
  EXPECT_TRUE(shows(QStringLiteral("topicRow_") + body->regions()[0]->id));
  EXPECT_EQ(text(QStringLiteral("quizStartHint")), QStringLiteral("A muscle lights up on the model; pick its name."));
  // Type it, then the bones chip: four body-region rows, still typing.
  clickOn(testing::findItem(item(QStringLiteral("learn_start")), QStringLiteral("segment-1")));  // find it
  EXPECT_EQ(hub->mode(), QuizMode::find);
  EXPECT_EQ(text(QStringLiteral("quizStartHint")), QStringLiteral("You get a name; tap that muscle on the model."));
  hub->setModeValue(int(QuizMode::type));
  click(QStringLiteral("topic_1"));
  ASSERT_TRUE(testing::waitUntil([&] { return shows(QStringLiteral("topicRow_head_neck")); }));
  EXPECT_EQ(hub->mode(), QuizMode::type);
  // The animals chip offers name and find only: type is shown as name, and kept.
  click(QStringLiteral("topic_2"));
  EXPECT_EQ(hub->topic(), LearnTopic::animals);
  EXPECT_EQ(text(QStringLiteral("quizStartHint")), QStringLiteral("A structure lights up on the model; pick its name."));
  EXPECT_EQ(hub->mode(), QuizMode::type);
  ASSERT_TRUE(testing::waitUntil([&] { return !hub->rowsLoading(); }, 60000));
  const auto* animals = content::AnimalContent::loaded();
  ASSERT_TRUE(animals && !animals->species().empty());
  const QString species = animals->species()[0].id;
  EXPECT_TRUE(shows(QStringLiteral("topicRow_") + species));
  view.grabWindow().save(testing::screenshotPath(QStringLiteral("learn_tab_animals_en.png")));
  // The species page starts in the hub's mode as far as it offers it: name for type.
  click(QStringLiteral("topicRow_") + species);
  ASSERT_TRUE(testing::waitUntil([&] { return shows(QStringLiteral("speciesQuizPage")); }));
  EXPECT_EQ(depth(), 2);
  auto* page = item(QStringLiteral("speciesQuizPage"))->findChild<SpeciesQuizState*>();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->species(), species);
  EXPECT_EQ(page->mode(), QuizMode::type);
  EXPECT_EQ(text(QStringLiteral("quizStartHint")), QStringLiteral("A structure lights up on the model; pick its name."));
  EXPECT_EQ(text(QStringLiteral("species_review_line")),
            QStringLiteral("3 cards: what you missed, what is due, and up to 3 new"));
  ASSERT_TRUE(testing::waitUntil([&] { return !item(QStringLiteral("rootNavigator"))->property("busy").toBool(); }));
  QTest::qWait(200);
  view.grabWindow().save(testing::screenshotPath(QStringLiteral("species_quiz_en.png")));
  click(QStringLiteral("coursebar_back"));
  ASSERT_TRUE(testing::waitUntil([&] { return depth() == 1; }));
}

TEST_F(LearnTabScreen, TheProgressTabOfANewLearner) {
  ASSERT_TRUE(testing::waitUntil([&] { return item(QStringLiteral("tab-progress")) != nullptr; }));
  click(QStringLiteral("tab-progress"));
  ASSERT_TRUE(testing::waitUntil([&] { return shows(QStringLiteral("progressPage")); }));
  for (const char* stat : {"stat_streak", "stat_known", "stat_tomorrow"})
    EXPECT_EQ(testing::findItem(item(QString::fromUtf8(stat)), QStringLiteral("statValue"))->property("text").toString(),
              QStringLiteral("0"))
        << stat;
  EXPECT_TRUE(shows(QStringLiteral("missed_none")));
  EXPECT_FALSE(shows(QStringLiteral("missed_practise")));
  EXPECT_TRUE(shows(QStringLiteral("progress_upper_limb")));
  view.grabWindow().save(testing::screenshotPath(QStringLiteral("progress_tab_new_en.png")));
}

TEST_F(LearnTabScreen, TheProgressTabAfterAMonthOfAnswers) {
  monthOfAnswers();
  ASSERT_TRUE(testing::waitUntil([&] { return item(QStringLiteral("tab-progress")) != nullptr; }));
  click(QStringLiteral("tab-progress"));
  ASSERT_TRUE(testing::waitUntil([&] { return shows(QStringLiteral("progressPage")); }));
  const ReviewStore& store = ReviewStore::instance();
  auto stat = [&](const char* name) {
    return testing::findItem(item(QString::fromUtf8(name)), QStringLiteral("statValue"))->property("text").toString();
  };
  EXPECT_EQ(stat("stat_streak"), QStringLiteral("30"));
  EXPECT_EQ(stat("stat_known"), QString::number(store.knownCount()));
  EXPECT_EQ(stat("stat_tomorrow"), QString::number(store.countDueOn(store.todayDate().addDays(1).startOfDay())));
  EXPECT_FALSE(shows(QStringLiteral("missed_none")));
  ASSERT_TRUE(shows(QStringLiteral("missed_practise")));
  EXPECT_EQ(item(QStringLiteral("missed_practise"))->property("text").toString(), QStringLiteral("Drill these 3 now"));
  testing::waitUntil([&] { return shows(QStringLiteral("progress_animals")); }, 30000);
  view.grabWindow().save(testing::screenshotPath(QStringLiteral("progress_tab_month_en.png")));

  // The drill: the three items in their listed order, in name mode, as a plain page.
  auto* dash = item(QStringLiteral("progressPage"))->findChild<ProgressDashboardState*>();
  ASSERT_NE(dash, nullptr);
  QStringList listed;
  for (const StudyRow& r : dash->missed()->rows()) listed << r.key;
  click(QStringLiteral("missed_practise"));
  ASSERT_TRUE(testing::waitUntil([&] { return shows(QStringLiteral("humanQuizPage")); }));
  auto* quiz = item(QStringLiteral("humanQuizPage"))->findChild<HumanQuizState*>();
  ASSERT_NE(quiz, nullptr);
  EXPECT_EQ(quiz->itemKeys(), listed);
  EXPECT_EQ(quiz->mode(), QuizMode::name);
  EXPECT_EQ(quiz->title(), QStringLiteral("Trouble spots"));
  click(QStringLiteral("quizClose"));
  ASSERT_TRUE(testing::waitUntil([&] { return depth() == 1; }));
  // A missed muscle opens its page.
  click(QStringLiteral("missed_0"));
  ASSERT_TRUE(testing::waitUntil([&] { return depth() == 2; }));
}

TEST_F(LearnTabScreen, BothTabsStayReadableInEveryScriptAndWidth) {
  monthOfAnswers();
  ASSERT_TRUE(testing::waitFor(content::animalContent()));
  struct Case {
    const char* language;
    QSize size;
  } cases[] = {
      {"de", {900, 600}}, {"ru", {900, 600}}, {"ar", {900, 600}}, {"ja", {900, 600}}, {"en", {1400, 900}},
      {"ar", {1400, 900}},
  };
  for (const auto& c : cases) {
    const QString lang = QString::fromLatin1(c.language);
    ASSERT_TRUE(testing::waitFor(LanguageSettings::instance().choose(lang)));
    view.resize(c.size);
    const QString size = QStringLiteral("%1x%2").arg(c.size.width()).arg(c.size.height());
    for (const char* tab : {"learn", "progress"}) {
      ASSERT_TRUE(testing::waitUntil([&] { return item(QStringLiteral("tab-") + tab) != nullptr; }));
      click(QStringLiteral("tab-") + tab);
      const QString pageName = QString::fromLatin1(tab) == QLatin1String("learn") ? QStringLiteral("learnHubPage")
                                                                                   : QStringLiteral("progressPage");
      ASSERT_TRUE(testing::waitUntil([&] { return shows(pageName); })) << c.language;
      QTest::qWait(50);
      QQuickItem* page = item(pageName);
      // Never wider than 720 plus the page's margins, and centred.
      QQuickItem* list = testing::findItem(page, QString::fromLatin1(tab) + QStringLiteral("_list"));
      ASSERT_TRUE(list);
      auto* content = list->property("contentItem").value<QQuickItem*>();
      ASSERT_TRUE(content && !content->childItems().isEmpty());
      QQuickItem* column = content->childItems().front();
      EXPECT_LE(column->width(), 680.0 + 0.5) << c.language;
      EXPECT_NEAR(column->x() + column->width() / 2, page->width() / 2, 1.0) << c.language;
      view.grabWindow().save(testing::screenshotPath(QStringLiteral("%1_tab_%2_%3.png").arg(tab, lang, size)));
      list->setProperty("contentY", std::max(0.0, list->property("contentHeight").toDouble() - list->height()));
      QTest::qWait(30);
      view.grabWindow().save(testing::screenshotPath(QStringLiteral("%1_tab_%2_%3_end.png").arg(tab, lang, size)));
      list->setProperty("contentY", 0);
    }
    // The stat labels wrap inside their cards; the bars fill from the reading side.
    for (const char* stat : {"stat_streak", "stat_known", "stat_tomorrow"}) {
      QQuickItem* card = item(QString::fromUtf8(stat));
      QQuickItem* label = testing::findItem(card, QStringLiteral("statLabel"));
      EXPECT_LE(label->property("contentWidth").toDouble(), label->width() + 0.5) << c.language << " " << stat;
      EXPECT_LE(label->mapToItem(card, QPointF(label->width(), 0)).x(), card->width()) << c.language << " " << stat;
    }
    QQuickItem* bars = item(QStringLiteral("progress_muscles"));
    // A bar that is partly filled.
    QQuickItem* fill = nullptr;
    std::function<void(QQuickItem*)> look = [&](QQuickItem* i) {
      if (i->objectName() == QLatin1String("progressFill") && i->width() > 1 && i->width() < i->parentItem()->width() - 1)
        fill = i;
      for (QQuickItem* child : i->childItems()) look(child);
    };
    look(bars);
    ASSERT_TRUE(fill) << c.language;
    // Done-of-total lines stay on one line beside their labels.
    std::function<void(QQuickItem*)> counts = [&](QQuickItem* i) {
      if (i->objectName() == QLatin1String("progressCount") && i->isVisible()) {
        EXPECT_EQ(i->property("lineCount").toInt(), 1) << c.language << " " << i->property("text").toString().toStdString();
      }
      for (QQuickItem* child : i->childItems()) counts(child);
    };
    counts(item(QStringLiteral("progressPage")));
    const double track = fill->parentItem()->width();
    if (lang == QLatin1String("ar"))
      EXPECT_NEAR(fill->x() + fill->width(), track, 0.5);
    else
      EXPECT_NEAR(fill->x(), 0, 0.5);
  }
  ASSERT_TRUE(testing::waitFor(LanguageSettings::instance().choose(std::nullopt)));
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
