// The course store, the course item rules and the course picker's order.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/content/course_catalog.h"
#include "app/courses/course_items.h"
#include "app/courses/course_pages_state.h"
#include "app/courses/course_store.h"
#include "app/userdata/onboarding_profile.h"
#include "app/userdata/review_store.h"
#include "platform/prefs/preference_store.h"

namespace veltrisa {
namespace {

using content::CourseCatalog;

// A small catalog of its own, published for the length of one test.
class CoursesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = CourseCatalog::instance();
    CourseStore::install(new CourseStore());
    ReviewStore::install(new ReviewStore());
  }
  void TearDown() override { CourseCatalog::publish(previous_); }
  void publish(const char* json) {
    catalog_ = CourseCatalog::read(content::Json::parse(json));
    CourseCatalog::publish(catalog_.get());
  }
  void setBox(const QString& key, int box) {
    ReviewCard c;
    c.box = box;
    ReviewStore::instance().edit().cards.emplace_back(key, c);
  }
  const CourseCatalog* previous_ = nullptr;
  std::unique_ptr<CourseCatalog> catalog_;
};

TEST_F(CoursesTest, ItemReferencesFollowTheKindNames) {
  struct Case { const char* key; bool parses; const char* id; };
  const Case cases[] = {
      {"muscle:", true, ""},        {"Muscle:x", false, ""},        {"muscles:x", false, ""},
      {"structure:a:b", true, "a:b"}, {"nokind", false, ""},         {"landmark:femur/Head", true, "femur/Head"},
  };
  for (const Case& c : cases) {
    const auto ref = courseItemRef(QString::fromUtf8(c.key));
    EXPECT_EQ(ref.has_value(), c.parses) << c.key;
    if (ref) {
      EXPECT_EQ(ref->id, QString::fromUtf8(c.id)) << c.key;
    }
  }
}

TEST_F(CoursesTest, ProgressCountsReviewBoxesAndOpenedItems) {
  setBox(QStringLiteral("muscle:a"), 3);
  setBox(QStringLiteral("muscle:b"), 2);
  setBox(QStringLiteral("bone:c"), 5);
  CourseStore::instance().markOpened(QStringLiteral("structure:s"));
  struct Case { QStringList keys; int done, total; bool complete; };
  const Case cases[] = {
      {{"muscle:a", "muscle:b"}, 1, 2, false},
      {{"muscle:a", "bone:c"}, 2, 2, true},
      {{"muscle:missing"}, 0, 1, false},                     // a missing card is box 0
      {{"structure:s", "structure:t"}, 1, 2, false},         // others count once opened
      {{"muscle:a", "bogus", "Muscle:a"}, 1, 1, true},       // keys that do not parse are not counted
      {{}, 0, 0, false},                                     // nothing countable is never complete
      {{"animal:dog.x"}, 0, 1, false},                       // not quizzable without the animal content
  };
  for (const Case& c : cases) {
    const CourseProgress p = courseProgressOf(c.keys);
    EXPECT_EQ(p.done, c.done) << c.keys.join(',').toStdString();
    EXPECT_EQ(p.total, c.total) << c.keys.join(',').toStdString();
    EXPECT_EQ(p.complete(), c.complete) << c.keys.join(',').toStdString();
  }
  struct Pct { int done, total, percent; };
  for (const Pct& c : {Pct{1, 3, 33}, Pct{2, 3, 67}, Pct{1, 8, 13}, Pct{0, 0, 0}, Pct{1, 2, 50}})
    EXPECT_EQ((CourseProgress{c.done, c.total}.percent()), c.percent) << c.done << "/" << c.total;
}

TEST_F(CoursesTest, UnitQuizKeysKeepQuizzableItemsOnce) {
  publish(R"({"courses":[{"id":"c","title":"C","mappedTo":"M","units":[
    {"id":"u","title":"U","topics":[
      {"id":"t1","title":"T1","items":["muscle:a","movement:m","bone:b","landmark:nobone/Head"]},
      {"id":"t2","title":"T2","items":["muscle:a","structure:s","animal:dog.x","Bone:z","detail:d"]}]}]}]})");
  const auto& unit = *CourseCatalog::current().courses().front()->chapters.front();
  EXPECT_EQ(unit.items(), (QStringList{"muscle:a", "movement:m", "bone:b", "landmark:nobone/Head", "structure:s",
                                       "animal:dog.x", "Bone:z", "detail:d"}));
  EXPECT_EQ(chapterQuizKeys(unit), (QStringList{"muscle:a", "bone:b"}));
}

TEST_F(CoursesTest, QuizModesFollowTheItems) {
  auto modes = [](std::vector<const char*> keys) {
    std::vector<StudyItemRef> items;
    for (const char* k : keys) items.push_back({QString::fromUtf8(k), {}, {}});
    return quizModesFor(items);
  };
  EXPECT_EQ(modes({"landmark:femur/head", "landmark:femur/neck"}), (std::vector<QuizMode>{QuizMode::name, QuizMode::type}));
  EXPECT_EQ(modes({"muscle:a", "animal:dog.x"}), (std::vector<QuizMode>{QuizMode::name, QuizMode::find}));
  EXPECT_EQ(modes({"muscle:a", "landmark:femur/head"}),
            (std::vector<QuizMode>{QuizMode::name, QuizMode::find, QuizMode::type}));
  EXPECT_EQ(modes({}), (std::vector<QuizMode>{QuizMode::name, QuizMode::find, QuizMode::type}));
}

TEST_F(CoursesTest, StoreRoundTripKeepsTheStoredTextByteForByte) {
  for (const char* text : {R"({"course":"medicine","opened":["structure:heart","muscle:deltoid"]})",
                           R"({"opened":["a"],"course":null})",
                           R"({"course":"x","opened":[],"later":{"k":1}})"}) {
    CourseStore store;
    EXPECT_FALSE(store.restore(QString::fromUtf8(text)).has_value()) << text;
    EXPECT_EQ(store.storedText().toStdString(), std::string(text));
  }
  CourseStore empty;
  empty.setCourse(std::nullopt);
  EXPECT_EQ(empty.storedText(), QStringLiteral(R"({"course":null,"opened":[]})"));
}

TEST_F(CoursesTest, StoreSavesOnlyWhatChangedAndKeepsWhatItCannotRead) {
  auto prefs = std::make_shared<prefs::MemoryPreferenceStore>();
  CourseStore store(prefs);
  QSignalSpy spy(&store, &CourseStore::changed);
  store.markOpened(QStringLiteral("structure:heart"));
  store.markOpened(QStringLiteral("structure:heart"));
  EXPECT_EQ(spy.count(), 1);
  store.setCourse(QStringLiteral("medicine"));
  EXPECT_EQ(prefs->getString(kCourseStoreKey).value_or(QString()),
            QStringLiteral(R"({"course":"medicine","opened":["structure:heart"]})"));

  CourseStore partial;
  EXPECT_TRUE(partial.restore(QStringLiteral(R"({"course":"x","opened":"oops"})")).has_value());
  EXPECT_EQ(partial.course(), std::optional<QString>(QStringLiteral("x")));
  EXPECT_TRUE(partial.opened().isEmpty());
  EXPECT_TRUE(partial.restore(QStringLiteral("not json")).has_value());
}

TEST_F(CoursesTest, SuggestedHeadingHoldsOnlyRecommendedCourses) {
  // "medicine" is recommended for physiotherapists but "mblex" is missing here.
  publish(R"({"courses":[
    {"id":"other","title":"Other","mappedTo":"M","units":[]},
    {"id":"medicine","title":"Medicine","mappedTo":"M","units":[]},
    {"id":"third","title":"Third","mappedTo":"M","units":[]}]})");
  auto titlesFor = [](std::optional<LearnerRole> role) {
    OnboardingProfile::instance().update([role](OnboardingProfile& p) { p.setRole(role); });
    CoursePickerModel picker;
    QStringList out;
    for (const auto& r : picker.rows()) out << r.kind + QLatin1Char(':') + (r.kind == "course" ? r.courseId : r.title);
    return out;
  };
  EXPECT_EQ(titlesFor(LearnerRole::physio),
            (QStringList{"heading:SUGGESTED FOR YOU", "course:medicine", "heading:OTHER COURSES", "course:other",
                         "course:third", "none:No course"}));
  EXPECT_EQ(titlesFor(LearnerRole::curious), (QStringList{"course:other", "course:medicine", "course:third", "none:No course"}));
}

}  // namespace
}  // namespace veltrisa
