// The quiz screens on the bundled body: ten-question quizzes in each mode played to their
// summary with right and wrong answers, the cards they leave in the review store and the
// review-today card after them, and the set-up's choices leading to the quiz they start.
// With screenshots (English, Arabic, Japanese; narrow and wide) when VELTRISA_SCREENSHOT_DIR
// is set.
#include <gtest/gtest.h>

#include "l10n/qstring_print.h"

#include <QDir>
#include <QQmlComponent>
#include <QQuickItem>
#include <QTest>

#include "app/content/body_catalog.h"
#include "app/shell/async.h"
#include "app/shell/language_settings.h"
#include "app/shell/screen_registry.h"
#include "app/shell/theme.h"
#include "app/study/human_quiz_state.h"
#include "app/study/quiz_setup_state.h"
#include "app/study/review_today_state.h"
#include "app/viewer/atlas_viewer.h"
#include "app/viewer/render_idle_controller.h"
#include "app/wiring/scene_catalog_setup.h"
#include "platform/prefs/preference_store.h"
#include "render/scene_window.h"

namespace veltrisa {
namespace {

// Lets every layout above the item place its children now, as the next frame would.
void placeLayouts(QQuickItem* item) {
  std::vector<QQuickItem*> chain;
  for (QQuickItem* i = item; i; i = i->parentItem()) chain.push_back(i);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->ensurePolished();
}

constexpr int kLoadMs = 120000;

QQuickItem* findItem(QQuickItem* root, const QString& name) {
  if (!root) return nullptr;
  if (root->objectName() == name) return root;
  for (QQuickItem* c : root->childItems())
    if (QQuickItem* f = findItem(c, name)) return f;
  return nullptr;
}

QString jsonList(const QStringList& keys) {
  QStringList quoted;
  for (const QString& k : keys) quoted << QLatin1Char('"') + k + QLatin1Char('"');
  return QLatin1Char('[') + quoted.join(QLatin1Char(',')) + QLatin1Char(']');
}

// A StackView page made from QML inside the test window.
struct Screen {
  Screen(int w, int h, const QString& page) : win(w, h) {
    win.engine()->addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent c(win.engine());
    c.setData(("import QtQuick\nimport QtQuick.Controls\nimport Veltrisa.App\n"
               "StackView { id: stack; initialItem: " + page + " }\n")
                  .toUtf8(),
              QUrl(QStringLiteral("qrc:/tests/QuizScreen.qml")));
    root = qobject_cast<QQuickItem*>(c.create());
    for (const auto& e : c.errors()) ADD_FAILURE() << e.toString().toStdString();
    if (!root) return;
    root->setParentItem(win.host());
    root->setSize(win.host()->size());
  }
  ~Screen() { delete root; }
  QQuickItem* item(const QString& name) const { return findItem(root, name); }
  void click(const QString& name) {
    QTest::qWait(30);
    QQuickItem* i = item(name);
    placeLayouts(i);
    ASSERT_NE(i, nullptr) << name.toStdString();
    ASSERT_TRUE(i->isVisible()) << name.toStdString();
    const QPointF c = i->mapToScene(QPointF(i->width() / 2, i->height() / 2));
    ASSERT_TRUE(QRectF(QPointF(0, 0), win.window()->size()).contains(c)) << name.toStdString() << " is off the window";
    QTest::mouseClick(win.window(), Qt::LeftButton, {}, c.toPoint());
  }
  QString text(const QString& name) const {
    QQuickItem* i = item(name);
    return i ? i->property("text").toString() : QStringLiteral("<none>");
  }
  void shot(const QString& name) {
    const QString dir = qEnvironmentVariable("VELTRISA_SCREENSHOT_DIR");
    if (dir.isEmpty()) return;
    QTest::qWait(100);  // painted items (the logo mark) draw on a later frame
    QDir().mkpath(dir);
    win.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
  }
  testing::SceneWindow win;
  QQuickItem* root = nullptr;
};

class QuizScreen : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_FALSE(async::errorOf(content::loadBodyCatalog()));
    installAtlasViewerEnvironment();
    Theme::loadBrandFont();
  }
  void SetUp() override {
    RenderIdleController::instance().resetForTesting();
    RenderIdleController::instance().setActionsForTesting([] {}, [] {});
    ScreenRegistry::instance().resetForTesting();
    prefs = std::make_shared<prefs::MemoryPreferenceStore>();
    ReviewStore::install(new ReviewStore(prefs));
  }
  void TearDown() override {
    if (!english) {
      ASSERT_TRUE(testing::waitFor(LanguageSettings::instance().choose(QStringLiteral("en")), 30000));
    }
  }
  void language(const QString& code) {
    english = code == QLatin1String("en");
    ASSERT_TRUE(testing::waitFor(LanguageSettings::instance().choose(code), 30000));
  }
  static QStringList upperLimbMuscles() {
    QuizRandom r(11);
    return keysOf(quizItemsFor(QuizKind::muscles, Limb::upper, 10, r));
  }
  static QString quizPage(QuizMode mode, const QStringList& keys) {
    return QStringLiteral("HumanQuizPage { title: \"Quiz\"; mode: %1; itemKeys: %2 }").arg(int(mode)).arg(jsonList(keys));
  }
  static bool ready(HumanQuizState* q) { return q->controller() && !q->loading(); }

  // Plays the quiz to its summary: even questions right, odd ones wrong.
  void play(Screen& s, QuizMode mode, const QString& shotName = {}) {
    auto* quiz = s.root->findChild<HumanQuizState*>();
    ASSERT_NE(quiz, nullptr);
    ASSERT_EQ(quiz->count(), 10);
    for (int q = 0; q < 10; ++q) {
      ASSERT_TRUE(testing::waitUntil([&] { return ready(quiz); }, kLoadMs)) << "question " << q;
      const StudyItem item = *quiz->currentItem();
      const bool right = q % 2 == 0;
      EXPECT_FALSE(s.text(QStringLiteral("quizPrompt")).isEmpty());
      if (mode == QuizMode::name) {
        ASSERT_GE(quiz->choices().size(), 2u);
        int pick = -1;
        for (int i = 0; i < int(quiz->choices().size()); ++i)
          if ((quiz->choices()[std::size_t(i)] == item) == right) pick = i;
        ASSERT_GE(pick, 0);
        if (q == 1 && !shotName.isEmpty()) s.shot(shotName + QStringLiteral("_question"));
        s.click(QStringLiteral("quizOption-%1").arg(pick));
        ASSERT_TRUE(quiz->answered());
        const QVariantList options = quiz->options();
        EXPECT_EQ(options[pick].toMap()[QStringLiteral("state")].toString(), right ? "right" : "wrong");
      } else if (mode == QuizMode::find) {
        EXPECT_EQ(s.text(QStringLiteral("quizPrompt")), QStringLiteral("Tap the ") + item.name().toLower());
        // The asked muscle is not lit in find mode.
        const QStringList parts = item.highlightParts(Limb::upper);
        ASSERT_FALSE(parts.isEmpty());
        const auto& colours = PartLooks::of(quiz->controller())->partColors();
        EXPECT_EQ(colours.count(parts[0]), 0u);
        QString tapped = parts[0];
        QString wrongPart;
        if (!right) {
          for (const content::ModelPart* p : content::BodyCatalog::instance()->partList())
            if (p->muscle && p->limb == Limb::upper && p->muscle != item.muscleRecord()) {
              wrongPart = p->id;
              break;
            }
          tapped = wrongPart;
        }
        quiz->onPartPicked(QStringLiteral("no such part"));  // ignored
        EXPECT_FALSE(quiz->answered());
        quiz->onPartPicked(tapped);
        ASSERT_TRUE(quiz->answered());
        const auto& after = PartLooks::of(quiz->controller())->partColors();
        ASSERT_EQ(after.count(parts[0]), 1u);
        EXPECT_EQ(after.at(parts[0]), kAnswerGreen);
        if (!right) {
          ASSERT_EQ(after.count(wrongPart), 1u);
          EXPECT_EQ(after.at(wrongPart), kWrongMagenta);
        }
        if (q == 1 && !shotName.isEmpty()) s.shot(shotName + QStringLiteral("_answered"));
      } else {
        // Blank text is not an answer.
        s.item(QStringLiteral("typedAnswerInput"))->setProperty("text", QStringLiteral("   "));
        s.click(QStringLiteral("typedAnswerCheck"));
        EXPECT_FALSE(quiz->answered());
        const QString typed = right ? QStringLiteral(" m. ") + item.muscleRecord()->name.toUpper() : QStringLiteral("zzzz");
        s.item(QStringLiteral("typedAnswerInput"))->setProperty("text", typed);
        if (q == 1 && !shotName.isEmpty()) s.shot(shotName + QStringLiteral("_question"));
        s.click(QStringLiteral("typedAnswerCheck"));
        ASSERT_TRUE(quiz->answered());
        EXPECT_EQ(s.item(QStringLiteral("typedAnswerField")), nullptr) << "the next question gets a fresh field";
        if (!right) {
          EXPECT_TRUE(s.text(QStringLiteral("quizFeedback")).startsWith(QStringLiteral("You typed “zzzz”. It was ")))
              << s.text(QStringLiteral("quizFeedback")).toStdString();
        }
      }
      EXPECT_EQ(quiz->pickedRight(), right);
      if (right) {
        EXPECT_EQ(s.text(QStringLiteral("quizFeedback")), QStringLiteral("Right. Back in 2 days."));
      } else {
        EXPECT_TRUE(s.text(QStringLiteral("quizFeedback")).contains(item.name()))
            << s.text(QStringLiteral("quizFeedback")).toStdString();
      }
      // The mode cannot change once answered.
      quiz->setModeValue(int(mode == QuizMode::name ? QuizMode::type : QuizMode::name));
      EXPECT_EQ(quiz->mode(), mode);
      EXPECT_EQ(s.text(QStringLiteral("quizNext")), q == 9 ? QStringLiteral("Finish") : QStringLiteral("Next"));
      s.click(QStringLiteral("quizNext"));
    }
    ASSERT_TRUE(quiz->isFinished());
    EXPECT_TRUE(s.item(QStringLiteral("quizSummary"))->isVisible());
    EXPECT_EQ(s.text(QStringLiteral("quizScore")), QStringLiteral("5 of 10 right"));
    EXPECT_DOUBLE_EQ(s.item(QStringLiteral("quizProgress"))->property("value").toDouble(), 1.0);
    EXPECT_EQ(s.item(QStringLiteral("quizViewer")), nullptr) << "the summary releases the viewer";
    if (!shotName.isEmpty()) s.shot(shotName + QStringLiteral("_summary"));
  }

  // The cards the quiz left: five right (box 1, due in 2 days), five wrong (box 0, a miss).
  void expectCards(const QStringList& keys) {
    const ReviewStore& r = ReviewStore::instance();
    EXPECT_EQ(r.cardCount(), 10u);
    int right = 0, wrong = 0;
    for (const QString& k : keys) {
      const ReviewCard* c = r.card(k);
      ASSERT_TRUE(c) << k.toStdString();
      EXPECT_EQ(c->seen, 1);
      if (c->box == 1 && c->misses == 0 && r.daysUntilDue(k) == 2) ++right;
      if (c->box == 0 && c->misses == 1 && r.daysUntilDue(k) == 1) ++wrong;
    }
    EXPECT_EQ(right, 5);
    EXPECT_EQ(wrong, 5);
    EXPECT_EQ(r.newTodayIn(QStringLiteral("muscle")), 10);
    EXPECT_EQ(r.data().streak, 1);
    EXPECT_TRUE(prefs->getString(kReviewKey).has_value());
  }

  std::shared_ptr<prefs::MemoryPreferenceStore> prefs;
  bool english = true;
};

TEST_F(QuizScreen, NameItToTheSummary) {
  const QStringList keys = upperLimbMuscles();
  Screen s(900, 600, quizPage(QuizMode::name, keys));
  ASSERT_NE(s.root, nullptr);
  play(s, QuizMode::name, QStringLiteral("quiz_name_en_narrow"));
  expectCards(keys);

  // The review-today card after it: the day's new muscles are spent, so 3 new bones and 3
  // new landmarks remain; nothing answered is due today.
  Screen card(900, 600, QStringLiteral("Item { ReviewTodayCard { objectName: \"card\"; x: 20; y: 20; width: 420 } }"));
  auto* review = card.root->findChild<ReviewTodayState*>();
  ASSERT_NE(review, nullptr);
  EXPECT_EQ(review->count(), 6);
  EXPECT_EQ(card.text(QStringLiteral("reviewTodayCount")), QStringLiteral("6 to review"));
  EXPECT_EQ(card.text(QStringLiteral("reviewTodayMinutes")), QStringLiteral("About 3 min"));
  EXPECT_TRUE(card.item(QStringLiteral("reviewTodayStart"))->isEnabled());
  card.shot(QStringLiteral("review_today_en"));
}

TEST_F(QuizScreen, FindItToTheSummary) {
  const QStringList keys = upperLimbMuscles();
  Screen s(1400, 800, quizPage(QuizMode::find, keys));
  ASSERT_NE(s.root, nullptr);
  play(s, QuizMode::find, QStringLiteral("quiz_find_en_wide"));
  expectCards(keys);
}

TEST_F(QuizScreen, TypeItToTheSummary) {
  const QStringList keys = upperLimbMuscles();
  Screen s(900, 600, quizPage(QuizMode::type, keys));
  ASSERT_NE(s.root, nullptr);
  play(s, QuizMode::type, QStringLiteral("quiz_type_en_narrow"));
  expectCards(keys);
}

TEST_F(QuizScreen, AnEmptyReviewListDisablesTheStart) {
  // Every candidate already answered today and due later: nothing to review.
  ReviewStore& r = ReviewStore::instance();
  for (const StudyItem& i : reviewCandidateItems(*content::BodyCatalog::instance())) {
    ReviewCard c;
    c.due = r.todayDate().addDays(3).startOfDay();
    r.edit().cards.emplace_back(i.key(), c);
  }
  r.save();
  Screen card(900, 600, QStringLiteral("Item { ReviewTodayCard { x: 20; y: 20; width: 420 } }"));
  EXPECT_EQ(card.text(QStringLiteral("reviewTodayCount")), QStringLiteral("Nothing due. Nice."));
  EXPECT_FALSE(card.item(QStringLiteral("reviewTodayStart"))->isEnabled());
}

TEST_F(QuizScreen, SetUpChoicesStartTheirQuiz) {
  Screen s(900, 600, QStringLiteral("QuizSetupPage {}"));
  ASSERT_NE(s.root, nullptr);
  auto* setup = s.root->findChild<QuizSetupState*>();
  ASSERT_NE(setup, nullptr);
  EXPECT_EQ(s.text(QStringLiteral("topBarTitle")), QStringLiteral("Custom quiz"));
  EXPECT_EQ(s.text(QStringLiteral("quizSetupStart")), QStringLiteral("Start 10 questions"));
  s.shot(QStringLiteral("setup_en_narrow"));
  s.click(QStringLiteral("kind-1"));  // bones
  s.click(QStringLiteral("limb-0"));  // upper limb
  s.click(QStringLiteral("count-20"));
  s.click(QStringLiteral("mode-1"));  // find
  EXPECT_EQ(setup->kind(), QuizKind::bones);
  EXPECT_EQ(setup->limb(), Limb::upper);
  EXPECT_EQ(setup->count(), 20);
  EXPECT_EQ(setup->effectiveMode(), QuizMode::find);
  const int n = int(quizCandidates(QuizKind::bones, Limb::upper).size());
  EXPECT_EQ(s.text(QStringLiteral("quizSetupStart")), QStringLiteral("Start %1 questions").arg(std::min(n, 20)));
  // Landmarks have no find mode: the mode falls back to type.
  s.click(QStringLiteral("kind-2"));
  EXPECT_EQ(s.item(QStringLiteral("mode-1")), nullptr);
  EXPECT_EQ(setup->effectiveMode(), QuizMode::type);
  s.click(QStringLiteral("kind-1"));
  s.click(QStringLiteral("quizSetupStart"));
  QQuickItem* page = nullptr;
  ASSERT_TRUE(testing::waitUntil([&] { return (page = s.item(QStringLiteral("humanQuizPage"))) != nullptr; }));
  auto* quiz = page->findChild<HumanQuizState*>();
  ASSERT_NE(quiz, nullptr);
  EXPECT_EQ(quiz->count(), std::min(n, 20));
  EXPECT_EQ(quiz->mode(), QuizMode::find);
  EXPECT_EQ(quiz->title(), QStringLiteral("Custom quiz"));
  for (const StudyItem& i : quiz->items()) {
    EXPECT_EQ(i.kind(), StudyKind::bone);
    EXPECT_EQ(i.limb(), Limb::upper);
  }
  ASSERT_TRUE(testing::waitUntil([&] { return ready(quiz); }, kLoadMs));
  s.shot(QStringLiteral("quiz_find_bones_en_narrow"));
  // Closing goes back to the set-up.
  ASSERT_TRUE(testing::waitUntil([&] { return !s.root->property("busy").toBool(); }, 20000)) << "the push ends";
  s.click(QStringLiteral("quizClose"));
  ASSERT_TRUE(testing::waitUntil([&] { return s.root->property("depth").toInt() == 1; }));
  QTest::qWait(30);
  EXPECT_TRUE(s.item(QStringLiteral("quizSetupPage"))->isVisible());
}

TEST_F(QuizScreen, Screenshots) {
  if (qEnvironmentVariable("VELTRISA_SCREENSHOT_DIR").isEmpty()) GTEST_SKIP() << "no screenshot folder";
  QuizRandom r(5);
  const QStringList landmarks = keysOf(quizItemsFor(QuizKind::landmarks, Limb::upper, 3, r));
  for (const QString& lang : {QStringLiteral("en"), QStringLiteral("ar"), QStringLiteral("ja")}) {
    language(lang);
    // Arabic mirrors the layout as the app's root does.
    const auto page = [&](const QString& inner) {
      return QStringLiteral("Item { LayoutMirroring.enabled: %1; LayoutMirroring.childrenInherit: true; %2 }")
          .arg(lang == QLatin1String("ar") ? "true" : "false", inner);
    };
    for (const auto& [w, h, size] : {std::tuple{900, 600, "narrow"}, std::tuple{1400, 860, "wide"}}) {
      const QString tag = lang + QLatin1Char('_') + QLatin1String(size);
      {
        Screen s(w, h, page(QStringLiteral("QuizSetupPage { anchors.fill: parent }")));
        s.shot(QStringLiteral("setup_") + tag);
      }
      for (QuizMode mode : {QuizMode::name, QuizMode::type}) {
        const QString what = mode == QuizMode::name ? QStringLiteral("landmark_name") : QStringLiteral("type");
        Screen s(w, h, page(quizPage(mode, mode == QuizMode::name ? landmarks : upperLimbMuscles()).replace(
                           QStringLiteral("HumanQuizPage {"), QStringLiteral("HumanQuizPage { anchors.fill: parent;"))));
        auto* quiz = s.root->findChild<HumanQuizState*>();
        ASSERT_TRUE(testing::waitUntil([&] { return ready(quiz); }, kLoadMs));
        QTest::qWait(300);
        s.shot(QStringLiteral("quiz_%1_%2").arg(what, tag));
        if (mode == QuizMode::name)
          quiz->choose(1);
        else
          quiz->submitTyped(QStringLiteral("delta"));
        QTest::qWait(300);
        s.shot(QStringLiteral("quiz_%1_%2_answered").arg(what, tag));
      }
      {
        Screen s(w, h, page(QStringLiteral("ReviewTodayCard { x: 20; y: 20; width: 440 }")));
        s.shot(QStringLiteral("review_today_") + tag);
      }
      {
        Screen s(w, h, page(QStringLiteral("HowToPage { anchors.fill: parent }")));
        s.shot(QStringLiteral("howto_") + tag);
      }
    }
  }
}

}  // namespace
}  // namespace veltrisa
