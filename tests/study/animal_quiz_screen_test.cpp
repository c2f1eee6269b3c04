// The animal quiz on the bundled species: name mode and find mode played to the summary with
// right and wrong answers, the peel and colours each question leaves on the model, the
// options drawn from the same system group, and a screenshot (into VELTRISA_SCREENSHOT_DIR
// when set).
#include <gtest/gtest.h>

#include <QFile>
#include <QQmlComponent>
#include <QTemporaryDir>

#include "app/content/animal_content.h"
#include "app/packs/pack_directory.h"
#include "app/packs/pack_manifest.h"
#include "app/packs/pack_store.h"
#include "app/shell/async.h"
#include "app/shell/screen_registry.h"
#include "app/shell/theme.h"
#include "app/study/animal_quiz_state.h"
#include "app/userdata/review_store.h"
#include "app/viewer/animal_scene.h"
#include "app/viewer/render_idle_controller.h"
#include "platform/files/paths.h"
#include "render/scene_window.h"
#include "support/screen.h"

namespace veltrisa {
namespace {

constexpr int kLoadMs = 120000;

struct QuizPage {
  QuizPage(testing::SceneWindow& win, const QString& species, const QStringList& keys, const QString& mode) {
    win.engine()->addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent c(win.engine());
    QStringList quoted;
    for (const QString& k : keys) quoted << QLatin1Char('"') + k + QLatin1Char('"');
    const QString text = QStringLiteral("import QtQuick\nimport Veltrisa.App\nAnimalQuizPage { title: \"Dog\"; species: \"%1\"; mode: \"%2\"; itemKeys: [%3] }\n")
                             .arg(species, mode, quoted.join(QLatin1Char(',')));
    c.setData(text.toUtf8(), QUrl(QStringLiteral("qrc:/tests/AnimalQuiz.qml")));
    item = qobject_cast<QQuickItem*>(c.create());
    for (const auto& e : c.errors()) ADD_FAILURE() << e.toString().toStdString();
    if (!item) return;
    item->setParentItem(win.host());
    item->setSize(win.host()->size());
    quiz = item->findChild<AnimalQuizState*>();
  }
  ~QuizPage() { delete item; }
  bool ready() const { return quiz && quiz->scene() && !quiz->loading(); }
  QQuickItem* item = nullptr;
  AnimalQuizState* quiz = nullptr;
};

class AnimalQuiz : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Theme::loadBrandFont();
    ASSERT_FALSE(async::errorOf(content::animalContent()));
    QFile f(paths::assetPath(QStringLiteral("packs/manifest.json")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    auto manifest = readPackManifest(f.readAll());
    QSet<QString> bundled;
    for (const auto& p : manifest->packs())
      if (p.id.startsWith(QLatin1String("animal.")))
        for (const auto& file : p.files) bundled.insert(file.path);
    static QTemporaryDir data;
    auto* dir = new PackDirectory(data.path(), &PackStore::instance());
    ASSERT_TRUE(testing::waitFor(dir->prepare()));
    PackStore::instance().setUp(manifest, bundled, dir, nullptr);
  }
  void SetUp() override {
    RenderIdleController::instance().resetForTesting();
    RenderIdleController::instance().setActionsForTesting([] {}, [] {});
    ScreenRegistry::instance().resetForTesting();
  }
  const content::AnimalContent& content() const { return *content::AnimalContent::loaded(); }
  QStringList keysOfGroup(const QString& species, const QString& group) const {
    return keysOf(animalStudyItems(content(), species, group));
  }
};

TEST_F(AnimalQuiz, OptionsComeFromTheSameSystemGroup) {
  QuizRandom r(7);
  for (const StudyItem& item : animalStudyItems(content(), QStringLiteral("dog"))) {
    const auto options = animalChoices(r, content(), item);
    EXPECT_NE(std::find(options.begin(), options.end(), item), options.end());
    EXPECT_LE(options.size(), 4u);
    for (const StudyItem& o : options) {
      EXPECT_EQ(o.animalRecord()->species, QStringLiteral("dog"));
      EXPECT_EQ(animalSystemGroup(*o.animalRecord()), animalSystemGroup(*item.animalRecord()));
    }
  }
  EXPECT_EQ(animalQuizPeel(QStringLiteral("muscular")), 1);
  EXPECT_EQ(animalQuizPeel(QStringLiteral("visceral")), 2);
  EXPECT_EQ(animalQuizPeel(QStringLiteral("skeletal")), 3);
}

TEST_F(AnimalQuiz, NameModePlayedToTheSummary) {
  QStringList keys = keysOfGroup(QStringLiteral("dog"), QStringLiteral("muscular")).mid(0, 2);
  keys << keysOfGroup(QStringLiteral("dog"), QStringLiteral("skeletal")).mid(0, 2);
  keys << keysOfGroup(QStringLiteral("cat"), QStringLiteral("skeletal")).mid(0, 1);  // another species: not asked
  ASSERT_EQ(keys.size(), 5);
  testing::SceneWindow win(1200, 800);
  QuizPage page(win, QStringLiteral("dog"), keys, QStringLiteral("type"));
  ASSERT_TRUE(page.quiz);
  EXPECT_EQ(page.quiz->count(), 4);
  EXPECT_EQ(page.quiz->mode(), QuizMode::name) << "type asks as name";
  ASSERT_TRUE(testing::waitUntil([&] { return page.ready(); }, kLoadMs));
  int expectedScore = 0;
  for (int q = 0; q < 4; ++q) {
    ASSERT_TRUE(testing::waitUntil([&] { return page.ready(); }, kLoadMs));
    const StudyItem item = *page.quiz->currentItem();
    AnimalSceneController* scene = page.quiz->scene();
    EXPECT_EQ(scene->peelLevel(), animalQuizPeel(animalSystemGroup(*item.animalRecord())));
    for (const QString& m : item.animalRecord()->meshes) EXPECT_EQ(scene->meshColors().at(m), kAmber);
    if (q == 0) {
      const QImage img = win.grab();
      img.save(testing::screenshotPath(QStringLiteral("animal_quiz_name.png")));
    }
    // Right on even questions, wrong on odd ones.
    const auto& options = page.quiz->choices();
    int pick = -1;
    for (int i = 0; i < int(options.size()); ++i)
      if ((options[std::size_t(i)] == item) == (q % 2 == 0)) pick = i;
    ASSERT_GE(pick, 0);
    page.quiz->choose(pick);
    EXPECT_TRUE(page.quiz->answered());
    if (q % 2 == 0) ++expectedScore;
    EXPECT_FALSE(page.quiz->feedback().isEmpty());
    page.quiz->choose(pick);  // a second answer changes nothing
    EXPECT_EQ(page.quiz->score(), expectedScore);
    EXPECT_NE(ReviewStore::instance().card(item.key()), nullptr);
    page.quiz->next();
  }
  EXPECT_TRUE(page.quiz->isFinished());
  EXPECT_EQ(page.quiz->score(), 2);
  QQuickItem* summary = testing::findItem(page.item, QStringLiteral("quizSummary"));
  ASSERT_TRUE(summary);
  EXPECT_TRUE(summary->isVisible());
}

TEST_F(AnimalQuiz, FindModeTintsTheAnswerAndIgnoresOtherGroups) {
  const QStringList muscles = keysOfGroup(QStringLiteral("cat"), QStringLiteral("muscular"));
  ASSERT_GE(muscles.size(), 2);
  testing::SceneWindow win(900, 600);
  QuizPage page(win, QStringLiteral("cat"), muscles.mid(0, 2), QStringLiteral("find"));
  ASSERT_TRUE(testing::waitUntil([&] { return page.ready(); }, kLoadMs));
  AnimalSceneController* scene = page.quiz->scene();
  EXPECT_TRUE(scene->meshColors().empty()) << "find mode shows nothing coloured";
  const StudyItem asked = *page.quiz->currentItem();
  // A bone while a muscle is asked: no answer.
  page.quiz->onPick(QStringLiteral("cat_skull"));
  EXPECT_FALSE(page.quiz->answered());
  // Another muscle: wrong, magenta, and the asked one green.
  const StudyItem other = *studyItemForKey(muscles[1]);
  const QString wrongMesh = other.animalRecord()->meshes.front();
  page.quiz->onPick(wrongMesh);
  ASSERT_TRUE(page.quiz->answered());
  EXPECT_FALSE(page.quiz->pickedRight());
  EXPECT_EQ(scene->meshColors().at(wrongMesh), kWrongMagenta);
  for (const QString& m : asked.animalRecord()->meshes) EXPECT_EQ(scene->meshColors().at(m), kAnswerGreen);
  QTest::qWait(300);
  win.grab().save(testing::screenshotPath(QStringLiteral("animal_quiz_find_wrong.png")));
  page.quiz->next();
  ASSERT_TRUE(testing::waitUntil([&] { return page.ready(); }, kLoadMs));
  EXPECT_TRUE(scene->meshColors().empty());
  // Name mode frames and tints the structure; back to find takes the tint away.
  page.quiz->setModeValue(int(QuizMode::name));
  ASSERT_TRUE(testing::waitUntil([&] { return page.ready(); }, kLoadMs));
  EXPECT_FALSE(scene->meshColors().empty());
  page.quiz->setModeValue(int(QuizMode::find));
  ASSERT_TRUE(testing::waitUntil([&] { return page.ready(); }, kLoadMs));
  EXPECT_TRUE(scene->meshColors().empty());
  page.quiz->onPick(page.quiz->currentItem()->animalRecord()->meshes.front());
  EXPECT_TRUE(page.quiz->pickedRight());
  page.quiz->next();
  EXPECT_TRUE(page.quiz->isFinished());
  EXPECT_EQ(page.quiz->score(), 1);
}

}  // namespace
}  // namespace veltrisa
