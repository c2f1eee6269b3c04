// What the learn and progress tabs count over the bundled body: the review summaries, the
// most missed items, the quiz start card's mode and hint, the learn hub's cards, chips and
// topic rows, and the progress dashboard after a month of answers.
#include <gtest/gtest.h>

#include "l10n/qstring_print.h"

#include <QSet>
#include <QSignalSpy>

#include "app/content/animal_content.h"
#include "app/content/body_catalog.h"
#include "app/shell/async.h"
#include "app/shell/language_settings.h"
#include "app/study/learn_hub_state.h"
#include "app/study/progress_dashboard_state.h"
#include "app/study/quiz_start_card_state.h"
#include "app/study/species_quiz_state.h"
#include "app/shell/screen_routes.h"
#include "app/shell/screen_launchers.h"
#include "app/study/study_progress.h"
#include "app/userdata/onboarding_profile.h"
#include "app/userdata/review_store.h"
#include "platform/prefs/preference_store.h"
#include "support/qt_wait.h"

namespace veltrisa {
namespace {

using content::BodyCatalog;

class LearnAndProgress : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_FALSE(async::errorOf(content::loadBodyCatalog())); }
  void SetUp() override {
    ReviewStore::install(new ReviewStore(std::make_shared<prefs::MemoryPreferenceStore>()));
    ReviewStore::clock = [this] { return now_; };
    at(QDate(2026, 3, 2));
    budget_ = ReviewStore::dailyNewBudget;
    ReviewStore::dailyNewBudget = [] { return 5; };
    starter_ = LearnHubState::attemptStarter();
    LearnHubState::attemptStarter() = [this](const QString& title, const std::vector<StudyItem>& items, QuizMode mode,
                                             const std::optional<QStringList>& path) {
      started.push_back({title, keysOf(items), mode, path});
    };
    profile({AppIntent::learn}, DailyGoal::regular);
  }
  void TearDown() override {
    LearnHubState::attemptStarter() = starter_;
    ReviewStore::dailyNewBudget = budget_;
    ReviewStore::clock = systemStampClock;
    profile(std::nullopt, DailyGoal::regular);
  }
  void at(QDate day, QTime time = QTime(12, 0)) { now_ = QDateTime(day, time).toMSecsSinceEpoch(); }
  static void profile(std::optional<AppIntent> intent, DailyGoal goal) {
    OnboardingProfile::instance().update([&](OnboardingProfile& p) {
      p.setIntent(intent);
      p.setGoal(goal);
    });
  }
  static ReviewStore& review() { return ReviewStore::instance(); }
  static const BodyCatalog& body() { return *BodyCatalog::instance(); }
  static const AppLocalizations& en() {
    static const CatalogRef catalog = catalogForLocale(LocaleTag::parse(QStringLiteral("en")));
    return *catalog;
  }
  void putCard(const QString& key, int box, int misses, std::optional<QDate> due = std::nullopt) {
    ReviewCard c;
    c.box = box;
    c.misses = misses;
    c.seen = misses + box;
    c.due = due ? std::optional<QDateTime>(due->startOfDay()) : std::optional<QDateTime>(QDate(2026, 3, 10).startOfDay());
    review().edit().cards.emplace_back(key, c);
  }
  QString firstLandmarkKey() { return landmarkStudyItems(body()).front().key(); }

  struct Started {
    QString title;
    QStringList keys;
    QuizMode mode;
    std::optional<QStringList> path;
  };
  std::vector<Started> started;
  std::int64_t now_ = 0;

 private:
  std::function<int()> budget_;
  LearnHubState::AttemptStarter starter_;
};

TEST_F(LearnAndProgress, ReviewSummaries) {
  const AppLocalizations& l = en();
  struct Case {
    int items, newMuscles;
    const char* text;
  } cases[] = {
      {1, 5, "1 card: what you missed, what is due, and up to 5 new muscles, 3 new bones and 3 new landmarks"},
      {11, 5, "11 cards: what you missed, what is due, and up to 5 new muscles, 3 new bones and 3 new landmarks"},
      {14, 8, "14 cards: what you missed, what is due, and up to 8 new muscles, 3 new bones and 3 new landmarks"},
  };
  for (const auto& c : cases) EXPECT_EQ(reviewSummaryText(l, c.items, c.newMuscles), QString::fromUtf8(c.text));
  EXPECT_EQ(speciesReviewSummaryText(l, 1), QStringLiteral("1 card: what you missed, what is due, and up to 3 new"));
  EXPECT_EQ(speciesReviewSummaryText(l, 6), QStringLiteral("6 cards: what you missed, what is due, and up to 3 new"));
  // Another language says it in its own words and plural forms.
  const CatalogRef ru = catalogForLocale(LocaleTag::parse(QStringLiteral("ru")));
  EXPECT_FALSE(reviewSummaryText(*ru, 2, 5).contains(QStringLiteral("cards")));
  EXPECT_NE(reviewSummaryText(*ru, 2, 5), reviewSummaryText(*ru, 5, 5));
}

TEST_F(LearnAndProgress, MostMissedItemsAreTheThreeWithTheMostMissesInAFixedOrder) {
  const auto& muscles = body().muscles();
  const auto bones = body().bonesOnModel();
  ASSERT_GE(muscles.size(), 3u);
  const QString m0 = QStringLiteral("muscle:") + muscles[0]->id, m1 = QStringLiteral("muscle:") + muscles[1]->id,
                m2 = QStringLiteral("muscle:") + muscles[2]->id, b0 = QStringLiteral("bone:") + bones[0]->id;
  const QString lm = firstLandmarkKey();
  EXPECT_TRUE(mostMissedItems(review(), body()).empty());
  // Cards without misses, of kinds the candidates lack, or unknown never show.
  putCard(m0, 2, 0);
  putCard(QStringLiteral("animal:dog.muscular.x"), 0, 9);
  putCard(QStringLiteral("muscle:no-such-muscle"), 0, 9);
  EXPECT_TRUE(mostMissedItems(review(), body()).empty());

  // Five missed items: stored in an order unlike the candidates' (muscles, bones, landmarks).
  putCard(lm, 0, 5);
  putCard(b0, 0, 5);
  putCard(m2, 0, 1);
  putCard(m1, 0, 5);
  review().edit().cards[0].second.misses = 2;  // m0
  struct Want {
    QString key;
    std::int64_t misses;
  };
  const std::vector<Want> want{{m1, 5}, {b0, 5}, {lm, 5}};
  for (int round = 0; round < 2; ++round) {  // the same answer every time
    const auto missed = mostMissedItems(review(), body());
    ASSERT_EQ(missed.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(missed[i].item.key(), want[i].key) << i;
      EXPECT_EQ(missed[i].misses, want[i].misses) << i;
    }
  }
  EXPECT_EQ(mostMissedItems(review(), body(), 5).back().item.key(), m2);
  EXPECT_EQ(mostMissedItems(review(), body(), 0).size(), 0u);
}

TEST_F(LearnAndProgress, ProgressBarsNeverDivideByZero) {
  EXPECT_EQ(progressFraction(0, 0), 0);
  EXPECT_EQ(progressFraction(3, 0), 0);
  EXPECT_EQ(progressFraction(1, 4), 0.25);
  EXPECT_EQ(progressFraction(5, 4), 1);
  EXPECT_EQ(progressFraction(-1, 4), 0);
}

TEST_F(LearnAndProgress, TheQuizStartCardShowsAnOfferedModeAndItsHint) {
  const AppLocalizations& l = en();
  const std::vector<QuizMode> all{QuizMode::name, QuizMode::find, QuizMode::type};
  const std::vector<QuizMode> animals{QuizMode::name, QuizMode::find};
  EXPECT_EQ(shownQuizMode(QuizMode::type, all), QuizMode::type);
  EXPECT_EQ(shownQuizMode(QuizMode::type, animals), QuizMode::name);
  EXPECT_EQ(shownQuizMode(QuizMode::find, animals), QuizMode::find);
  struct Case {
    QuizMode mode;
    const char* kind;
    QString hint;
  } cases[] = {
      {QuizMode::name, "muscle", l.quizNameItMuscleHint()},   {QuizMode::name, "bone", l.quizNameItBoneHint()},
      {QuizMode::name, "structure", l.quizNameItStructureHint()}, {QuizMode::find, "muscle", l.quizFindItMuscleHint()},
      {QuizMode::find, "bone", l.quizFindItBoneHint()},       {QuizMode::find, "course", l.quizFindItStructureHint()},
      {QuizMode::type, "muscle", l.quizTypeModeHelp()},       {QuizMode::type, "bone", l.quizTypeModeHelp()},
  };
  for (const auto& c : cases) EXPECT_EQ(quizStartHint(l, c.mode, QString::fromUtf8(c.kind)), c.hint) << c.kind;
  // Seven texts: type-it says the same for every kind.
  QSet<QString> hints;
  for (const auto& c : cases) hints.insert(c.hint);
  EXPECT_EQ(hints.size(), 7);

  QuizStartCardState card;
  card.setModes({0, 1});
  card.setMode(int(QuizMode::type));
  card.setKind(QStringLiteral("structure"));
  EXPECT_EQ(card.shownMode(), int(QuizMode::name));
  EXPECT_EQ(card.mode(), int(QuizMode::type));
  EXPECT_EQ(card.labels().size(), 2);
  card.setModes({});  // never without a mode
  EXPECT_EQ(card.modes().size(), 1);
}

TEST_F(LearnAndProgress, TheLearnHubOfANewLearner) {
  LearnHubState hub;
  const int session = hub.reviewCount();
  EXPECT_EQ(session, 5 + 3 + 3);
  EXPECT_EQ(hub.reviewLine(), reviewSummaryText(en(), session, 5));
  EXPECT_FALSE(hub.planBannerShown());
  ASSERT_EQ(hub.chips().size(), 3);
  EXPECT_EQ(hub.chips()[0].toMap()[QStringLiteral("text")].toString(),
            QStringLiteral("0 of %1 known").arg(body().muscles().size()));
  EXPECT_EQ(hub.chips()[1].toMap()[QStringLiteral("text")].toString(),
            QStringLiteral("0 of %1 known").arg(body().bonesOnModel().size()));
  // One row per muscle region, in catalog order.
  ASSERT_EQ(hub.rows()->count(), int(body().regions().size()));
  EXPECT_EQ(hub.rows()->rows()[0].key, body().regions()[0]->id);

  // The review keeps the session's order: what is due first, then new items.
  hub.openReview();
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].keys, keysOf(reviewSessionItems(review(), body())));
  EXPECT_EQ(started[0].title, QStringLiteral("Daily review"));
  EXPECT_EQ(started[0].mode, QuizMode::name);
  EXPECT_FALSE(started[0].path);
}

TEST_F(LearnAndProgress, TheStudyPlanBannerShowsUnlessTheLearnerHasADailyGoal) {
  struct Case {
    std::optional<AppIntent> intent;
    DailyGoal goal;
    bool shown;
  } cases[] = {
      {AppIntent::learn, DailyGoal::regular, false}, {AppIntent::learn, DailyGoal::light, false},
      {AppIntent::learn, DailyGoal::none, true},     {AppIntent::reference, DailyGoal::regular, true},
      {AppIntent::explain, DailyGoal::serious, true}, {std::nullopt, DailyGoal::regular, true},
  };
  LearnHubState hub;
  for (const auto& c : cases) {
    profile(c.intent, c.goal);  // the hub follows the profile
    EXPECT_EQ(hub.planBannerShown(), c.shown) << int(c.goal);
  }
}

TEST_F(LearnAndProgress, AnEmptyReviewSessionSaysSoAndStartsNothing) {
  // Today's budgets are spent and nothing is due.
  review().edit().last = QDate(2026, 3, 2).startOfDay();
  review().edit().newTodayBy = {{QStringLiteral("muscle"), 5}, {QStringLiteral("bone"), 3}, {QStringLiteral("landmark"), 3}};
  review().save();
  LearnHubState hub;
  EXPECT_EQ(hub.reviewCount(), 0);
  EXPECT_EQ(hub.reviewLine(), QStringLiteral("Nothing due. Nice."));
  hub.openReview();
  EXPECT_TRUE(started.empty());
}

TEST_F(LearnAndProgress, TopicRowsStartFreshlyShuffledQuizzes) {
  LearnHubState hub;
  hub.setModeValue(int(QuizMode::find));
  // The region with the most muscles.
  int row = 0;
  for (int i = 0; i < hub.rows()->count(); ++i)
    if (hub.rows()->rows()[std::size_t(i)].total > hub.rows()->rows()[std::size_t(row)].total) row = i;
  const StudyRow region = hub.rows()->rows()[std::size_t(row)];
  ASSERT_GE(region.total, 5);
  const QStringList items = keysOf(hub.rowItems(row));
  QSet<QStringList> orders;
  for (int i = 0; i < 8; ++i) hub.openRow(row);
  ASSERT_EQ(started.size(), 8u);
  for (const Started& s : started) {
    EXPECT_EQ(s.title, region.title);
    EXPECT_EQ(s.mode, QuizMode::find);
    EXPECT_EQ(s.path, (QStringList{QStringLiteral("muscles"), region.key}));
    EXPECT_EQ(QSet<QString>(s.keys.begin(), s.keys.end()), QSet<QString>(items.begin(), items.end()));
    EXPECT_EQ(s.keys.size(), items.size());
    orders.insert(s.keys);
  }
  EXPECT_GT(orders.size(), 1);

  // The bone rows: one per body region, upper, lower, trunk, head and neck.
  started.clear();
  hub.setTopicValue(int(LearnTopic::bones));
  ASSERT_EQ(hub.rows()->count(), 4);
  EXPECT_EQ(hub.rows()->rows()[0].title, QStringLiteral("Upper limb bones"));
  EXPECT_EQ(hub.rows()->rows()[3].key, QStringLiteral("head_neck"));
  hub.openRow(1);
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].path, (QStringList{QStringLiteral("bones"), QStringLiteral("lower_limb")}));
  EXPECT_EQ(started[0].keys.size(), body().bonesOnModelIn(Limb::lower).size());
  hub.openRow(9);  // no such row
  EXPECT_EQ(started.size(), 1u);
}

TEST_F(LearnAndProgress, TheAnimalsTopicWaitsForTheAnimalContent) {
  LearnHubState hub;
  hub.setModeValue(int(QuizMode::type));
  if (!content::AnimalContent::loaded()) {
    EXPECT_EQ(hub.chips()[2].toMap()[QStringLiteral("text")].toString(), QStringLiteral("4 species"));
  }
  hub.setTopicValue(int(LearnTopic::animals));
  EXPECT_EQ(hub.startModes(), (QVariantList{0, 1}));
  EXPECT_EQ(hub.startKind(), QStringLiteral("structure"));
  EXPECT_EQ(hub.mode(), QuizMode::type);  // the stored mode stays
  if (!content::AnimalContent::loaded()) {
    EXPECT_TRUE(hub.rowsLoading());
    EXPECT_EQ(hub.rows()->count(), 0);
  }
  ASSERT_TRUE(testing::waitUntil([&] { return !hub.rowsLoading(); }, 60000));
  const content::AnimalContent* animals = content::AnimalContent::loaded();
  ASSERT_TRUE(animals);
  ASSERT_EQ(hub.rows()->count(), int(animals->species().size()));
  EXPECT_EQ(hub.chips()[2].toMap()[QStringLiteral("text")].toString(),
            en().animalSpeciesCount(int(animals->species().size())));
  const StudyRow& first = hub.rows()->rows()[0];
  EXPECT_EQ(first.subtitle, animals->species()[0].latin);
  // A new learner has the species' new items to review.
  EXPECT_EQ(first.countText, QStringLiteral("3 to review"));
  // A species row opens the species' own quiz page, not a tracked attempt; without that
  // page it opens nothing.
  EXPECT_TRUE(hub.rowsOpen());
  const auto routes = ScreenRoutes::instance().routes();
  std::vector<ScreenRoutes::Route> without;
  for (const auto& r : routes)
    if (r.name != LearnHubState::kSpeciesQuizRoute) without.push_back(r);
  ScreenRoutes::instance().setRoutes(without);
  hub.rebuild();
  EXPECT_FALSE(hub.rowsOpen());
  hub.openRow(0);
  EXPECT_TRUE(started.empty());
  ScreenRoutes::instance().setRoutes(routes);
}

TEST_F(LearnAndProgress, ASpeciesQuizPageOffersItsSystemsAndItsReview) {
  ASSERT_TRUE(testing::waitFor(content::animalContent()));
  const content::AnimalContent* animals = content::AnimalContent::loaded();
  ASSERT_TRUE(animals && !animals->species().empty());
  const content::AnimalSpecies& dog = animals->species()[0];
  struct Opened {
    QString title, species;
    QStringList keys;
    QuizMode mode;
  };
  std::vector<Opened> opened;
  const auto opener = SpeciesQuizState::quizOpener();
  SpeciesQuizState::quizOpener() = [&](const QString& title, const QString& species, const std::vector<StudyItem>& items,
                                       QuizMode mode) { opened.push_back({title, species, keysOf(items), mode}); };
  const auto routes = ScreenRoutes::instance().routes();

  SpeciesQuizState page;
  page.setSpecies(dog.id);
  page.setModeValue(int(QuizMode::type));  // from a learn tab in type mode
  EXPECT_EQ(page.title(), dog.name);
  EXPECT_EQ(page.reviewTitle(), dog.name + QStringLiteral(" review"));
  EXPECT_EQ(page.reviewCount(), 3);  // a new learner: the day's 3 new structures
  EXPECT_EQ(page.reviewLine(), QStringLiteral("3 cards: what you missed, what is due, and up to 3 new"));
  // The systems in their fixed order, only those the species has.
  QStringList slugs;
  for (const StudyRow& r : page.rows()->rows()) slugs << r.key;
  QStringList want;
  for (const QString& slug : SpeciesQuizState::systemSlugs())
    for (const auto& sys : dog.systems)
      if (sys.slug == slug && !want.contains(slug)) want << slug;
  EXPECT_EQ(slugs, want);
  ASSERT_FALSE(slugs.isEmpty());
  EXPECT_EQ(page.rowQuizTitle(0), dog.name + QStringLiteral(": ") + page.rows()->rows()[0].title.toLower());

  // Without the animal quiz page nothing opens.
  std::vector<ScreenRoutes::Route> without;
  for (const auto& r : routes)
    if (r.name != kAnimalQuizRoute) without.push_back(r);
  ScreenRoutes::instance().setRoutes(without);
  EXPECT_FALSE(page.quizOpens());
  page.openReview();
  page.openRow(0);
  EXPECT_TRUE(opened.empty());

  // With it: the review in session order, a system freshly shuffled, type asked as name.
  without.push_back({kAnimalQuizRoute, QStringLiteral("PlaceholderPage")});
  ScreenRoutes::instance().setRoutes(without);
  page.openReview();
  page.openRow(0);
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0].keys, keysOf(page.sessionItems()));
  EXPECT_EQ(opened[0].title, page.reviewTitle());
  EXPECT_EQ(opened[1].title, page.rowQuizTitle(0));
  EXPECT_EQ(opened[1].species, dog.id);
  const QStringList system = keysOf(page.rowItems(0));
  EXPECT_EQ(QSet<QString>(opened[1].keys.begin(), opened[1].keys.end()), QSet<QString>(system.begin(), system.end()));
  for (const Opened& o : opened) EXPECT_EQ(o.mode, QuizMode::name);
  page.setModeValue(int(QuizMode::find));
  page.openRow(0);
  EXPECT_EQ(opened.back().mode, QuizMode::find);
  page.openRow(7);  // no such row
  EXPECT_EQ(opened.size(), 3u);

  // Another language keeps the system label's own spelling.
  ASSERT_TRUE(testing::waitFor(LanguageSettings::instance().choose(QString("de"))));
  const QString rowTitle = page.rows()->rows()[0].title;
  EXPECT_TRUE(page.rowQuizTitle(0).endsWith(QStringLiteral(": ") + rowTitle));
  ASSERT_TRUE(testing::waitFor(LanguageSettings::instance().choose(std::nullopt)));

  ScreenRoutes::instance().setRoutes(routes);
  SpeciesQuizState::quizOpener() = opener;
}

TEST_F(LearnAndProgress, TheDashboardAfterAMonthOfAnswers) {
  ProgressDashboardState dash;
  EXPECT_EQ(dash.streak(), 0);
  EXPECT_EQ(dash.knownCount(), 0);
  EXPECT_EQ(dash.dueTomorrow(), 0);
  EXPECT_EQ(dash.missed()->count(), 0);
  EXPECT_EQ(dash.boneRows()->count(), 4);
  EXPECT_EQ(dash.muscleRows()->count(), int(body().regions().size()));

  // Thirty days of the daily review, from 1 March 2026 (across the change to summer time on
  // 29 March), answering every item right except the first new muscle of each day.
  QSignalSpy changes(&dash, &ProgressDashboardState::changed);
  for (int d = 0; d < 30; ++d) {
    at(QDate(2026, 3, 1).addDays(d), QTime(7, 45));
    const auto items = reviewSessionItems(review(), body());
    bool missedOne = false;
    for (const StudyItem& i : items) {
      const bool wrong = !missedOne && i.kind() == StudyKind::muscle && !review().card(i.key());
      missedOne = missedOne || wrong;
      review().recordAnswer(i.key(), !wrong);
    }
  }
  EXPECT_GT(changes.count(), 30);
  at(QDate(2026, 3, 30), QTime(22, 0));
  dash.rebuild();
  EXPECT_EQ(dash.streak(), 30);
  EXPECT_EQ(dash.knownCount(), review().knownCount());
  EXPECT_GT(dash.knownCount(), 0);
  EXPECT_EQ(dash.dueTomorrow(), review().countDueOn(QDate(2026, 3, 31).startOfDay()));
  int knownInRows = 0;
  for (const StudyRow& r : dash.muscleRows()->rows()) {
    EXPECT_LE(r.done, r.total);
    EXPECT_EQ(r.countText, QStringLiteral("%1 of %2 known").arg(r.done).arg(r.total));
    knownInRows += r.done;
  }
  for (const StudyRow& r : dash.boneRows()->rows()) knownInRows += r.done;
  EXPECT_GT(knownInRows, 0);
  EXPECT_LE(knownInRows, dash.knownCount());  // landmarks are known but in no row
  ASSERT_EQ(dash.missed()->count(), 3);
  const auto missed = mostMissedItems(review(), body());
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(dash.missed()->rows()[std::size_t(i)].key, missed[std::size_t(i)].item.key());
    EXPECT_EQ(dash.missed()->rows()[std::size_t(i)].countText, en().reviewMissCount(int(missed[std::size_t(i)].misses)));
  }
  // Two days without answers: the streak reads 0, the stored one stays.
  at(QDate(2026, 4, 1), QTime(8, 0));
  dash.rebuild();
  EXPECT_EQ(dash.streak(), 0);
  EXPECT_EQ(review().data().streak, 30);
}

}  // namespace
}  // namespace veltrisa
