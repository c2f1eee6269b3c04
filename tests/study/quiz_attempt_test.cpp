// A tracked attempt's pages: the human page first, then one animal page per species in the
// content's order, only once every distinct human item has an answer.
#include <gtest/gtest.h>

#include "l10n/qstring_print.h"

#include <QSet>

#include "app/content/animal_content.h"
#include "app/content/body_catalog.h"
#include "app/shell/async.h"
#include "app/shell/screen_launchers.h"
#include "app/study/quiz_attempt.h"
#include "support/qt_wait.h"

namespace veltrisa {
namespace {

class QuizAttempt : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_FALSE(async::errorOf(content::loadBodyCatalog()));
    ASSERT_TRUE(testing::waitFor(content::animalContent(), 60000));
    ASSERT_TRUE(content::AnimalContent::loaded());
  }
  void SetUp() override {
    pages.animalContent = [] { return content::animalContent(); };
    pages.pushHuman = [this](const QString& title, const std::vector<StudyItem>& items, QuizMode mode) {
      shown << QStringLiteral("human %1 %2 %3").arg(title).arg(items.size()).arg(int(mode));
      for (const StudyItem& i : items)
        if (answersOnHumanPage < 0 || answered.size() < answersOnHumanPage) answered.insert(i.key());
      return async::ready();
    };
    pages.pushAnimal = [this](const QString&, const QString& species, const std::vector<StudyItem>& items, QuizMode mode) {
      shown << QStringLiteral("%1 %2 %3").arg(species).arg(items.size()).arg(int(mode));
      if (species != leaveEarlyOn)
        for (const StudyItem& i : items) answered.insert(i.key());
      return async::ready();
    };
  }
  // The first structures of two species, in the content's species order.
  static std::pair<std::vector<StudyItem>, std::vector<StudyItem>> twoSpecies() {
    const auto* a = content::AnimalContent::loaded();
    std::vector<StudyItem> first, second;
    for (const auto& s : a->structures()) {
      if (s.species == a->species()[0].id && first.size() < 2) first.push_back(StudyItem::animal(s));
      if (s.species == a->species()[1].id && second.size() < 2) second.push_back(StudyItem::animal(s));
    }
    return {first, second};
  }
  static StudyItem muscle(int i) { return StudyItem::muscle(*content::BodyCatalog::instance()->muscles()[std::size_t(i)]); }
  void run(std::vector<StudyItem> items, QuizMode mode = QuizMode::name) {
    auto f = runQuizAttemptPages([this] { return answered; }, std::move(items), QStringLiteral("T"), mode, pages);
    ASSERT_TRUE(testing::waitFor(f, 60000));
  }

  QuizAttemptPages pages;
  QStringList shown;
  QSet<QString> answered;
  int answersOnHumanPage = -1;
  QString leaveEarlyOn;
};

TEST_F(QuizAttempt, AHumanListWithARepeatedItemStillReachesTheAnimals) {
  const auto [dogs, others] = twoSpecies();
  const auto* a = content::AnimalContent::loaded();
  // The same muscle twice: two distinct keys, three items.
  run({muscle(0), dogs[0], muscle(1), muscle(0)});
  EXPECT_EQ(shown, (QStringList{"human T 3 0", QStringLiteral("%1 1 0").arg(a->species()[0].id)}));
}

TEST_F(QuizAttempt, LeavingTheHumanPageEarlyShowsNoAnimalPage) {
  const auto [dogs, others] = twoSpecies();
  answersOnHumanPage = 1;
  run({muscle(0), muscle(1), dogs[0]});
  EXPECT_EQ(shown, QStringList{"human T 2 0"});
}

TEST_F(QuizAttempt, SpeciesRunInTheContentsOrderAndTypeBecomesName) {
  const auto [first, second] = twoSpecies();
  const auto* a = content::AnimalContent::loaded();
  run({second[0], first[0], second[1]}, QuizMode::type);
  EXPECT_EQ(shown, (QStringList{QStringLiteral("%1 1 0").arg(a->species()[0].id),
                                QStringLiteral("%1 2 0").arg(a->species()[1].id)}));
  shown.clear();
  answered.clear();
  run({second[0], first[0]}, QuizMode::find);
  EXPECT_EQ(shown, (QStringList{QStringLiteral("%1 1 1").arg(a->species()[0].id),
                                QStringLiteral("%1 1 1").arg(a->species()[1].id)}));
}

TEST_F(QuizAttempt, AnimalItemsOfASpeciesAndTheirReviewList) {
  const auto* a = content::AnimalContent::loaded();
  const QString species = a->species()[0].id;
  const auto items = animalStudyItems(*a, species);
  ASSERT_FALSE(items.empty());
  for (const StudyItem& i : items) {
    EXPECT_EQ(i.animalRecord()->species, species);
    EXPECT_TRUE(i.animalRecord()->shown);
    EXPECT_FALSE(i.animalRecord()->meshes.isEmpty());
    EXPECT_TRUE(QStringList({"muscular", "visceral", "skeletal"}).contains(animalSystemGroup(*i.animalRecord())));
    EXPECT_EQ(i.reviewGroup(), QStringLiteral("animal:") + species);
  }
  for (const StudyItem& i : animalStudyItems(*a, species, QStringLiteral("skeletal")))
    EXPECT_EQ(animalSystemGroup(*i.animalRecord()), QStringLiteral("skeletal"));
  // A fresh store admits three new structures of the species a day.
  ReviewStore fresh;
  EXPECT_EQ(animalSessionItems(fresh, *a, species).size(), std::min<std::size_t>(3, items.size()));
}

TEST_F(QuizAttempt, LeavingASpeciesEarlyEndsTheRun) {
  const auto [first, second] = twoSpecies();
  const auto* a = content::AnimalContent::loaded();
  leaveEarlyOn = a->species()[0].id;
  run({first[0], second[0]});
  EXPECT_EQ(shown, QStringList{QStringLiteral("%1 1 0").arg(a->species()[0].id)});
}

TEST_F(QuizAttempt, WithoutARunnerTheAnswersOfThePagesAreTracked) {
  // No attempt runner wired: the pages run with a tracker of their own answers.
  const ScreenLaunchers::Hooks wired = ScreenLaunchers::hooks();
  ScreenLaunchers::Hooks unwired = wired;
  unwired.attemptTracker = nullptr;
  ScreenLaunchers::setHooks(unwired);
  QuizAttemptPages& global = QuizAttemptPages::instance();
  const QuizAttemptPages saved = global;
  QStringList humanShown;
  global.pushHuman = [&](const QString&, const std::vector<StudyItem>& items, QuizMode) {
    humanShown << QString::number(items.size());
    for (const StudyItem& i : items) ReviewStore::instance().recordAnswer(i.key(), true);
    return async::ready();
  };
  QStringList animalShown;
  global.pushAnimal = [&](const QString&, const QString& species, const std::vector<StudyItem>&, QuizMode) {
    animalShown << species;
    return async::ready();
  };
  const auto [first, second] = twoSpecies();
  auto f = startQuizAttempt(std::nullopt, {muscle(0), muscle(0), first[0]}, QStringLiteral("T"));
  ASSERT_TRUE(testing::waitFor(f, 60000));
  EXPECT_FALSE(f.result().isValid());
  EXPECT_EQ(humanShown, QStringList{"2"});
  EXPECT_EQ(animalShown.size(), 1);
  EXPECT_EQ(ReviewStore::answerListenerCount(), 0u) << "the tracker goes with the attempt";
  // An empty list runs nothing.
  auto none = startQuizAttempt(std::nullopt, {}, QStringLiteral("T"));
  EXPECT_TRUE(none.isFinished());
  global = saved;
  ScreenLaunchers::setHooks(wired);
}

}  // namespace
}  // namespace veltrisa
