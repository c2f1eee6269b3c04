// Study items on the bundled body: keys and equality, the per-item facts the quiz asks for,
// the landmark items, the quiz selections and options, and the set-up's choices.
#include <gtest/gtest.h>

#include "l10n/qstring_print.h"

#include <QSet>

#include "app/shell/content_i18n.h"
#include "app/content/body_catalog.h"
#include "app/shell/async.h"
#include "app/study/human_quiz_state.h"
#include "app/study/quiz_items.h"
#include "app/study/quiz_setup_state.h"
#include "app/study/review_today_state.h"
#include "app/study/study_item.h"

namespace veltrisa {
namespace {

class StudyItems : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_FALSE(async::errorOf(content::loadBodyCatalog())); }
  static const content::BodyCatalog& body() { return *content::BodyCatalog::instance(); }
  static StudyItem muscle(const char* id) { return StudyItem::muscle(*body().muscleById(QString::fromUtf8(id))); }
  static StudyItem bone(const char* id) { return StudyItem::bone(*body().boneById(QString::fromUtf8(id))); }
};

TEST_F(StudyItems, KeysAndEquality) {
  EXPECT_EQ(muscle("trapezius").key(), QStringLiteral("muscle:trapezius"));
  EXPECT_EQ(muscle("trapezius"), muscle("trapezius"));
  EXPECT_EQ(qHash(muscle("trapezius")), qHash(muscle("trapezius")));
  EXPECT_EQ(bone("clavicle").key(), QStringLiteral("bone:clavicle"));
  // A muscle and a bone of the same id differ.
  content::Muscle m;
  m.id = QStringLiteral("clavicle");
  EXPECT_NE(StudyItem::muscle(m), bone("clavicle"));
  QSet<StudyItem> set{muscle("trapezius"), muscle("trapezius"), bone("clavicle")};
  EXPECT_EQ(set.size(), 2);
  EXPECT_EQ(muscle("trapezius").reviewGroup(), QStringLiteral("muscle"));
}

TEST_F(StudyItems, LandmarkSlugs) {
  struct Case {
    const char* name;
    const char* slug;
  } cases[] = {
      {"  Greater Tubercle (of the Humerus) ", "greater-tubercle-of-the-humerus"},
      {"Head", "head"},
      {"C7 spinous process", "c7-spinous-process"},
      {"--Medial  epicondyle--", "medial-epicondyle"},
      {"Tête (médiale)", "t-te-m-diale"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(landmarkSlug(QString::fromUtf8(c.name)), QString::fromUtf8(c.slug)) << c.name;
}

TEST_F(StudyItems, ItemFacts) {
  const StudyItem trap = muscle("trapezius");
  EXPECT_EQ(trap.limb(), Limb::upper);
  EXPECT_EQ(trap.viewDir(), body().muscleById(QStringLiteral("trapezius"))->view);
  EXPECT_EQ(trap.peelLevel(), body().muscleById(QStringLiteral("trapezius"))->minLayer() - 1);
  EXPECT_EQ(trap.highlightParts(Limb::lower).size(), qsizetype(body().muscleById(QStringLiteral("trapezius"))->parts.size()));
  const QStringList answers = trap.acceptedAnswers();
  ASSERT_GE(answers.size(), 3);
  EXPECT_EQ(answers[0], QStringLiteral("Trapezius"));
  EXPECT_EQ(answers[1], QStringLiteral("Trapezius"));
  EXPECT_EQ(answers[2], QStringLiteral("Musculus trapezius"));
  // The clue: the action up to its first ";", small first letter in English.
  EXPECT_TRUE(trap.clue().startsWith(QStringLiteral("elevates, retracts"))) << trap.clue().toStdString();
  EXPECT_FALSE(trap.clue().contains(QLatin1Char(';')));

  const StudyItem scapula = bone("scapula");
  EXPECT_EQ(scapula.viewDir(), ViewDir::posterior);
  EXPECT_EQ(scapula.peelLevel(), 3);
  EXPECT_EQ(bone("clavicle").viewDir(), ViewDir::anterior);
  for (const QString& p : scapula.highlightParts(scapula.limb()))
    EXPECT_EQ(body().part(p)->limb, scapula.limb()) << p.toStdString();
  const QString clue = scapula.clue();
  EXPECT_FALSE(clue.isEmpty());
  EXPECT_FALSE(clue.contains(QLatin1Char('.'))) << clue.toStdString();
  EXPECT_TRUE(clue.at(0).isLower()) << clue.toStdString();
}

TEST_F(StudyItems, ClueTexts) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"The shoulder blade. It glides.", "the shoulder blade"},
      {"Kneecap: a sesamoid bone", "kneecap"},
      {"Heel bone; largest tarsal", "heel bone"},
      {"肩甲骨。背中にある", "肩甲骨"},
      {"Ulna：forearm", "ulna"},
      {"  No stop here  ", "no stop here"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(animalClue(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
  EXPECT_EQ(lowerIfEnglish(QStringLiteral("Biceps Brachii")), QStringLiteral("biceps brachii"));
}

TEST_F(StudyItems, AnAnimalItemHasNoBodyRegion) {
  content::AnimalStructure s;
  s.id = QStringLiteral("dog.muscular.biceps");
  s.species = QStringLiteral("dog");
  s.system = QStringLiteral("muscular.forelimb");
  const StudyItem item = StudyItem::animal(s);
  EXPECT_EQ(item.reviewGroup(), QStringLiteral("animal:dog"));
  EXPECT_EQ(animalSystemGroup(s), QStringLiteral("muscular"));
  s.system = QStringLiteral("dog.skeletal");
  EXPECT_EQ(animalSystemGroup(s), QStringLiteral("skeletal"));
  s.system = QStringLiteral("visceral");
  EXPECT_EQ(animalSystemGroup(s), QStringLiteral("visceral"));
  EXPECT_TRUE(item.acceptedAnswers().isEmpty());
  try {
    (void)item.limb();
    FAIL() << "no error";
  } catch (const StudyItemStateError& e) {
    EXPECT_STREQ(e.what(), "animal item in a human quiz");
  }
}

TEST_F(StudyItems, LandmarkItemsHaveModelPointsOnTheMaleModel) {
  const std::vector<StudyItem> landmarks = landmarkStudyItems(body());
  ASSERT_FALSE(landmarks.empty());
  QSet<QString> keys;
  for (const StudyItem& l : landmarks) {
    ASSERT_TRUE(l.modelPoint()) << l.key().toStdString();
    EXPECT_FALSE(l.modelPoint()->female);
    EXPECT_TRUE(body().isKnownPart(l.modelPoint()->part));
    EXPECT_TRUE(l.key().startsWith(QStringLiteral("landmark:") + l.landmarkRecord()->bone->id + QLatin1Char('/')));
    EXPECT_EQ(l.reviewGroup(), QStringLiteral("landmark"));
    EXPECT_EQ(l.peelLevel(), 3);
    EXPECT_TRUE(l.highlightParts(l.limb()).isEmpty());
    EXPECT_EQ(l.acceptedAnswers().value(1), l.landmarkRecord()->name);
    keys.insert(l.key());
    // The key leads back to the item.
    const auto again = studyItemForKey(l.key());
    ASSERT_TRUE(again) << l.key().toStdString();
    EXPECT_EQ(*again, l);
  }
  EXPECT_EQ(keys.size(), qsizetype(landmarks.size())) << "landmark keys are distinct";
}

TEST_F(StudyItems, KeysLeadBackToItems) {
  EXPECT_EQ(studyItemForKey(QStringLiteral("muscle:trapezius")), muscle("trapezius"));
  EXPECT_EQ(studyItemForKey(QStringLiteral("trapezius")), muscle("trapezius"));
  EXPECT_EQ(studyItemForKey(QStringLiteral("bone:clavicle")), bone("clavicle"));
  EXPECT_FALSE(studyItemForKey(QStringLiteral("bone:nothing")));
  EXPECT_FALSE(studyItemForKey(QStringLiteral("landmark:clavicle")));
  EXPECT_FALSE(studyItemForKey(QStringLiteral("movement:x")));
  EXPECT_EQ(studyItemsForKeys({"muscle:trapezius", "bone:nothing", "bone:clavicle"}).size(), 2u);
}

TEST_F(StudyItems, QuizSelectionsDrawFromTheKindAndRegion) {
  QuizRandom r(7);
  struct Case {
    QuizKind kind;
    std::optional<Limb> limb;
  } cases[] = {{QuizKind::muscles, std::nullopt}, {QuizKind::muscles, Limb::lower}, {QuizKind::bones, Limb::upper},
               {QuizKind::bones, std::nullopt},    {QuizKind::landmarks, Limb::lower}};
  for (const auto& c : cases) {
    const auto all = quizCandidates(c.kind, c.limb);
    ASSERT_FALSE(all.empty());
    const auto ten = quizItemsFor(c.kind, c.limb, 10, r);
    EXPECT_EQ(ten.size(), std::min<std::size_t>(10, all.size()));
    QSet<QString> seen;
    for (const StudyItem& i : ten) {
      EXPECT_EQ(quizKindOf(i), c.kind);
      if (c.limb) {
        EXPECT_EQ(i.limb(), *c.limb);
      }
      seen.insert(i.key());
    }
    EXPECT_EQ(seen.size(), qsizetype(ten.size())) << "no item twice";
    // More than there are: all of them.
    EXPECT_EQ(quizItemsFor(c.kind, c.limb, 1000, r).size(), all.size());
  }
  for (const StudyItem& m : quizCandidates(QuizKind::muscles, std::nullopt)) EXPECT_FALSE(m.muscleRecord()->parts.empty());
}

TEST_F(StudyItems, QuestionsAreAskedRegionByRegion) {
  const StudyItem u1 = muscle("trapezius"), l1 = quizCandidates(QuizKind::muscles, Limb::lower).front();
  const StudyItem u2 = bone("clavicle");
  ASSERT_EQ(u2.limb(), Limb::upper);
  content::AnimalStructure s;
  s.id = QStringLiteral("dog.x");
  EXPECT_EQ(humanQuizOrder({u1, l1, StudyItem::animal(s), u2}), (std::vector<StudyItem>{u1, u2, l1}));
}

TEST_F(StudyItems, OptionsPreferNeighbours) {
  QuizRandom r(3);
  const auto muscles = quizCandidates(QuizKind::muscles, std::nullopt);
  const StudyItem right = muscles.front();
  std::vector<StudyItem> near(muscles.begin(), muscles.begin() + 2);  // the right one and one more
  const auto options = buildChoices(r, muscles, near, right);
  ASSERT_EQ(options.size(), 4u);
  EXPECT_NE(std::find(options.begin(), options.end(), right), options.end());
  EXPECT_NE(std::find(options.begin(), options.end(), near[1]), options.end());
  QSet<QString> keys;
  for (const auto& o : options) keys.insert(o.key());
  EXPECT_EQ(keys.size(), 4);
  // Too few candidates: fewer options.
  EXPECT_EQ(buildChoices(r, {right, near[1]}, {}, right).size(), 2u);
  EXPECT_EQ(buildChoices(r, {}, {}, right), std::vector<StudyItem>{right});

  // A muscle's options: the same region first.
  for (int i = 0; i < 20; ++i) {
    const StudyItem m = muscles[std::size_t(i) * 7 % muscles.size()];
    const auto opts = humanChoices(r, m);
    const auto region = body().musclesOfRegion(m.muscleRecord()->region);
    int inRegion = 0;
    for (const auto& o : opts) inRegion += o.muscleRecord()->region == m.muscleRecord()->region;
    EXPECT_EQ(inRegion, std::min<int>(4, int(region.size()))) << m.key().toStdString();
  }
  // A landmark's: the other landmarks of its bone first.
  const auto landmarks = landmarkStudyItems(body());
  const auto opts = humanChoices(r, landmarks.front());
  EXPECT_NE(std::find(opts.begin(), opts.end(), landmarks.front()), opts.end());
}

TEST_F(StudyItems, SetUpChoices) {
  QuizSetupState s;
  EXPECT_EQ(s.kind(), QuizKind::muscles);
  EXPECT_EQ(s.count(), 10);
  EXPECT_EQ(s.mode(), QuizMode::type);
  EXPECT_EQ(s.previewCount(), 10);
  EXPECT_TRUE(s.kindsPresent().empty());
  EXPECT_EQ(s.availableModes().size(), 3u);
  // The preview stays while nothing changes; each start draws afresh.
  const QStringList preview = keysOf(s.preview());
  s.setModeValue(int(QuizMode::name));
  EXPECT_EQ(keysOf(s.preview()), preview);
  EXPECT_EQ(s.newSelection().size(), 10);

  // Landmarks: name and type only; find falls back to type.
  s.setModeValue(int(QuizMode::find));
  s.setKindValue(int(QuizKind::landmarks));
  EXPECT_EQ(s.availableModes(), (std::vector<QuizMode>{QuizMode::name, QuizMode::type}));
  EXPECT_EQ(s.effectiveMode(), QuizMode::type);
  s.setKindValue(int(QuizKind::bones));
  EXPECT_EQ(s.effectiveMode(), QuizMode::find);

  // A region with fewer items than asked for: all of them.
  s.setLimbValue(int(Limb::headNeck));
  s.setCount(80);
  EXPECT_EQ(s.previewCount(), int(quizCandidates(QuizKind::bones, Limb::headNeck).size()));
  EXPECT_LT(s.previewCount(), 80);
  s.setLimbValue(-1);
  EXPECT_EQ(s.limb(), std::nullopt);

  // Without a composer wired there is nothing to assign to.
  const auto wired = StudyHooks::instance().openAssignmentComposer;
  StudyHooks::instance().openAssignmentComposer = nullptr;
  EXPECT_FALSE(s.canAssign());
  StudyHooks::instance().openAssignmentComposer = wired;
  EXPECT_EQ(s.canAssign(), bool(wired) && s.previewCount() > 0);
}

TEST_F(StudyItems, SetUpOfAFixedList) {
  const auto landmarks = landmarkStudyItems(body());
  QuizSetupState s;
  s.setFixedItems({landmarks[0], landmarks[1]});
  EXPECT_EQ(s.kindsPresent(), (std::vector<std::optional<QuizKind>>{std::nullopt, QuizKind::landmarks}));
  EXPECT_EQ(s.availableModes(), (std::vector<QuizMode>{QuizMode::name, QuizMode::type}));
  EXPECT_EQ(s.previewCount(), 2);

  QuizSetupState onlyMuscles;
  onlyMuscles.setFixedItems({muscle("trapezius")});
  EXPECT_EQ(onlyMuscles.kindsPresent().size(), 2u) << "no kind chips for a list of one kind";

  QuizSetupState mixed;
  mixed.setFixedItems({muscle("trapezius"), bone("clavicle"), landmarks[0], landmarks[1]});
  EXPECT_EQ(mixed.kindsPresent().size(), 4u);
  EXPECT_EQ(mixed.availableModes().size(), 3u);
  mixed.setKindFilterValue(int(QuizKind::landmarks));
  EXPECT_EQ(mixed.previewCount(), 2);
  EXPECT_EQ(mixed.availableModes().size(), 2u);
  mixed.setKindFilterValue(-1);
  EXPECT_EQ(mixed.previewCount(), 4);

  QuizSetupState empty;
  empty.setFixedItems({});
  EXPECT_EQ(empty.previewCount(), 0);
  EXPECT_EQ(empty.availableModes().size(), 3u);
}

TEST_F(StudyItems, QuizStateWithoutAViewer) {
  // Interleaved regions are asked region by region; the viewer is built again once.
  const StudyItem u1 = muscle("trapezius"), u2 = bone("clavicle");
  const StudyItem l1 = quizCandidates(QuizKind::muscles, Limb::lower).front();
  HumanQuizState quiz;
  int viewers = 0;
  QObject::connect(&quiz, &HumanQuizState::viewerKeyChanged, [&] { ++viewers; });
  quiz.setItems({u1, l1, u2});
  EXPECT_EQ(quiz.items(), (std::vector<StudyItem>{u1, u2, l1}));
  EXPECT_EQ(quiz.viewerKey(), int(Limb::upper));
  EXPECT_TRUE(quiz.loading()) << "no answers before the model is ready";
  const std::size_t cards = ReviewStore::instance().cardCount();
  quiz.answer(u1);
  quiz.submitTyped(QStringLiteral("trapezius"));
  EXPECT_FALSE(quiz.answered());
  EXPECT_EQ(ReviewStore::instance().cardCount(), cards);
  quiz.next();
  quiz.next();
  EXPECT_EQ(quiz.viewerKey(), int(Limb::lower));
  EXPECT_EQ(viewers, 2);
  EXPECT_TRUE(quiz.lastQuestion());
  quiz.next();
  EXPECT_TRUE(quiz.isFinished());
  EXPECT_DOUBLE_EQ(quiz.progress(), 1.0);
  EXPECT_TRUE(quiz.choices().empty());

  // A landmark cannot be tapped: asked as a name question, the mode stays find.
  const auto landmarks = landmarkStudyItems(body());
  HumanQuizState lm;
  lm.setModeValue(int(QuizMode::find));
  lm.setItems({landmarks[0]});
  EXPECT_EQ(lm.mode(), QuizMode::find);
  EXPECT_EQ(lm.effectiveMode(), QuizMode::name);
  EXPECT_EQ(lm.prompt(), QStringLiteral("Name the marked landmark"));

  // Nothing to ask (or only animal items): the summary at once, 0 of 0.
  HumanQuizState none;
  content::AnimalStructure s;
  s.id = QStringLiteral("dog.x");
  none.setItems({StudyItem::animal(s)});
  EXPECT_TRUE(none.isFinished());
  EXPECT_EQ(none.count(), 0);
  EXPECT_DOUBLE_EQ(none.progress(), 1.0);
}

TEST_F(StudyItems, ReviewMinutes) {
  struct Case {
    int items, minutes;
  } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {10, 5}, {12, 5}, {13, 6}, {80, 34}};
  for (const auto& c : cases) EXPECT_EQ(reviewMinutesFor(c.items), c.minutes) << c.items;
}

}  // namespace
}  // namespace veltrisa
