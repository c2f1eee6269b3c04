// The assignment screens as teacher and learner see them: the composer, a received
// assignment, a result and the results of a sent assignment, in three languages, narrow and
// wide; and the result card captured as a PNG picture.
#include <gtest/gtest.h>

#include <QImage>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>

#include "app/assignments/assignment_composer_state.h"
#include "app/assignments/assignment_pages_state.h"
#include "app/assignments/assignment_rules.h"
#include "app/content/body_catalog.h"
#include "app/content/course_catalog.h"
#include "app/content/detail_catalog.h"
#include "app/shell/language_settings.h"
#include "app/shell/root_navigator.h"
#include "app/shell/tab_shell_state.h"
#include "app/shell/screen_launchers.h"
#include "app/userdata/review_store.h"
#include "app/wiring/app_wiring.h"
#include "support/qt_wait.h"
#include "support/screen.h"

namespace veltrisa {
namespace {

using testing::findItem;

// Fixture for the composer, received, result, share, library and picker screens. Tests build a
// page from a line of QML, find its items by objectName, then drive it and read back its
// properties or the stores. Pushed routes are caught here instead of opening, so a test sees where
// a page wanted to go and can play the screen that would answer.
class AssignmentScreens : public ::testing::Test {
 protected:
  // The stores are process-wide instances, so fresh ones are installed for each test; otherwise
  // assignments from an earlier test would break the empty states and the counts checked here.
  void SetUp() override {
    ASSERT_TRUE(testing::waitFor(content::loadBodyCatalog()));
    ASSERT_TRUE(testing::waitFor(content::loadCourseCatalog()));
    ReviewStore::install(new ReviewStore());
    AssignmentStore::install(new AssignmentStore());
    ResultsStore::install(new ResultsStore());
    // Starts from the hooks already set and swaps push alone, so the other launchers keep working
    // as wired.
    ScreenLaunchers::Hooks hooks = ScreenLaunchers::hooks();
    hooks.push = [this](const QString& route, const QVariantMap& args) {
      pushed.push_back({route, args});
      // The future is already finished, so a caller waiting for a picker gets its value without a
      // real screen. With no answer function set, the value is false.
      return QtFuture::makeReadyFuture(answer ? answer(route) : QVariant(false));
    };
    ScreenLaunchers::setHooks(hooks);
    // Takes the first four muscles that have parts. seed() indexes the first three of these keys
    // and needs the fourth as a question that stays unanswered.
    for (const auto& m : content::BodyCatalog::instance()->muscles())
      if (!m->parts.empty() && keys.size() < 4) keys << QStringLiteral("muscle:") + m->id;
  }
  void TearDown() override {
    // The push hook captured this fixture, and Google Test destroys the fixture after each test,
    // so the hook must go before that. The reset comes first, then the app wiring is installed
    // again.
    ScreenLaunchers::instance().resetForTesting();
    installAppWiring();
    (void)testing::waitFor(LanguageSettings::instance().choose(std::nullopt));
  }
  // Wraps the component in an Item that mirrors its layout for Arabic, with childrenInherit
  // carrying the mirroring down to the page. props goes into the component's braces as it is, so
  // strings need their own quotes and entries are parted by semicolons. Both values go in with a
  // single arg call, so a percent sign with a digit inside props is not taken for a placeholder.
  QUrl page(const QString& component, const QString& props = {}) {
    return testing::inlineQml(QStringLiteral("import QtQuick\nimport Veltrisa.App\nItem { LayoutMirroring.enabled: "
                                             "L10n.localeName.startsWith(\"ar\"); LayoutMirroring.childrenInherit: true\n"
                                             "%1 { anchors.fill: parent; %2 } }")
                                  .arg(component, props)
                                  .toUtf8());
  }
  // Runs ten rounds because handling one event often posts another: a changed property, then a
  // layout pass, then a delivered future. It does not wait for time to pass, so anything driven by
  // a longer timer needs waitUntil instead.
  void settle() {
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
  }
  // Settles first so the picture shows the state after the last change. The pictures are for
  // looking at; no test here compares them.
  void shoot(QQuickView& view, const QString& name) {
    settle();
    view.grabWindow().save(testing::screenshotPath(name + QStringLiteral(".png")));
  }
  // Waits until the choice has been carried out, so a page created next is built in that language.
  // It stays chosen until TearDown drops it.
  void language(const char* code) {
    ASSERT_TRUE(testing::waitFor(LanguageSettings::instance().choose(QString::fromLatin1(code))));
  }
  // A received assignment with one partial attempt, and its result stored on the teacher side.
  QString seed() {
    // Five items: the four muscle keys and a bone that the catalog does not have. The pages
    // therefore have to tell the number of items, 5, from the number that can be asked, 4.
    Assignment a;
    a.id = QStringLiteral("seed234abc");
    a.title = QStringLiteral("Shoulder muscles, week 3");
    a.items = keys + QStringList{QStringLiteral("bone:not_here")};
    a.message = QStringLiteral("Do this before Thursday’s lab.");
    // Three days past and never finished, so the assignment counts as overdue.
    a.due = QDate::currentDate().addDays(-3);
    a.from = QStringLiteral("Ms Ode");
    // The same assignment is stored as received and as sent, so one id serves both the learner's
    // pages and the teacher's.
    AssignmentStore::instance().receive(a);
    AssignmentStore::instance().addSent(a);
    AttemptResult t;
    // Two right out of three answered; the fourth muscle is left out, which is why complete is
    // false. As a result this gives 2 / 3, shown as 67%.
    t.answers = {{keys[0], true}, {keys[1], false}, {keys[2], true}};
    t.seconds = 83;
    t.finishedAt = QDateTime::currentDateTime();
    t.complete = false;
    AssignmentStore::instance().recordAttempt(a.id, t);
    AssignmentResult r = buildAssignmentResult(a, t, QStringLiteral("Sam Lee"));
    ResultsStore::instance().add(r);
    // The second result has no name and three right answers, so it scores 100%. It reuses the
    // first one's assignment, which makes two students for the same id.
    r.name.clear();
    r.answers = {true, true, true};
    ResultsStore::instance().add(r);
    return a.id;
  }
  // Routes with their arguments in the order they were pushed; the latest is at the back.
  std::vector<std::pair<QString, QVariantMap>> pushed;
  // Gives the value a pushed route returns. Tests that leave it empty get false for any route.
  std::function<QVariant(const QString&)> answer;
  QStringList keys;
};

// Covers the rule for the create button, which needs both a title that is not blank and at least
// one item, and then the path from the button to the store and the share route.
TEST_F(AssignmentScreens, ComposerFollowsTitleAndItems) {
  QQuickView view;
  ASSERT_TRUE(testing::showScreen(view, page(QStringLiteral("AssignmentComposer")), {900, 600}));
  QQuickItem* create = findItem(view.rootObject(), QStringLiteral("composerCreate"));
  ASSERT_TRUE(create);
  EXPECT_FALSE(create->isEnabled());
  EXPECT_EQ(findItem(view.rootObject(), QStringLiteral("composerCount"))->property("text").toString(),
            QStringLiteral("Nothing chosen yet"));
  shoot(view, QStringLiteral("composer_empty_en_narrow"));

  // Thirteen is more than the preview line names, so it has to end with an ellipsis while the
  // count still gives the full number.
  QStringList thirteen;
  for (const auto& m : content::BodyCatalog::instance()->muscles())
    if (thirteen.size() < 13) thirteen << QStringLiteral("muscle:") + m->id;
  // A second view is built because the title and items are passed in as starting properties. The
  // keys are joined with quote, comma, quote to form a QML list of strings.
  QQuickView filled;
  ASSERT_TRUE(testing::showScreen(
      filled,
      page(QStringLiteral("AssignmentComposer"),
           QStringLiteral("title: \"   \"; items: [\"%1\"]").arg(thirteen.join(QStringLiteral("\",\"")))),
      {1400, 900}));
  QQuickItem* fcreate = findItem(filled.rootObject(), QStringLiteral("composerCreate"));
  EXPECT_FALSE(fcreate->isEnabled());  // a title of spaces
  QQuickItem* title = findItem(filled.rootObject(), QStringLiteral("composerTitle"));
  // Only the title changes here, so the button turning on is due to the title alone; the items
  // were there from the start.
  title->setProperty("text", QStringLiteral("Upper limb review"));
  settle();
  EXPECT_TRUE(fcreate->isEnabled());
  EXPECT_EQ(findItem(filled.rootObject(), QStringLiteral("composerCount"))->property("text").toString(),
            QStringLiteral("13 items chosen"));
  EXPECT_TRUE(findItem(filled.rootObject(), QStringLiteral("composerPreview"))->property("text").toString().endsWith(
      QStringLiteral(", …")));
  QQuickItem* typeChip = findItem(filled.rootObject(), QStringLiteral("composerMode_type"));
  ASSERT_TRUE(typeChip);
  // A real click in window coordinates, ten pixels inside the chip, so it passes through hit
  // testing like a user's. Its effect is read below as the mode of the stored assignment.
  QTest::mouseClick(&filled, Qt::LeftButton, {}, typeChip->mapToScene({10, 10}).toPoint());
  shoot(filled, QStringLiteral("composer_filled_en_wide"));
  // Emits the button's signal directly. That does not look at whether the button is enabled, so
  // the enabled state is checked on its own above.
  QMetaObject::invokeMethod(fcreate, "clicked");
  settle();
  // Must hold before first() is read, as first() on an empty list is not allowed. The same goes
  // for the check on pushed before back().
  ASSERT_EQ(AssignmentStore::instance().sent().size(), 1);
  EXPECT_EQ(AssignmentStore::instance().sent().first().mode, QStringLiteral("type"));
  ASSERT_FALSE(pushed.empty());
  EXPECT_EQ(pushed.back().first, QStringLiteral("assignment-share"));

  for (const char* code : {"ar", "ja"}) {
    // The language is set before the view is made, so the page is built in it from the start, with
    // the mirrored layout for Arabic.
    language(code);
    QQuickView localized;
    ASSERT_TRUE(testing::showScreen(localized, page(QStringLiteral("AssignmentComposer")), {900, 600}));
    shoot(localized, QStringLiteral("composer_%1_narrow").arg(QLatin1String(code)));
  }
}

// Follows one received assignment from its progress texts through the delete dialog to its removal
// from the store while the page is open.
TEST_F(AssignmentScreens, ReceivedAssignmentShowsProgressItemsAndMissing) {
  const QString id = seed();
  QQuickView view;
  ASSERT_TRUE(testing::showScreen(
      view, page(QStringLiteral("ReceivedAssignmentPage"), QStringLiteral("assignmentId: \"%1\"").arg(id)), {900, 1000}));
  // Counted over all five items, so the missing bone and the unanswered muscle weigh as not yet
  // right: 2 of 5, not 2 of 3.
  EXPECT_EQ(findItem(view.rootObject(), QStringLiteral("receivedProgress"))->property("text").toString(),
            QStringLiteral("2 of 5 answered correctly"));
  EXPECT_TRUE(findItem(view.rootObject(), QStringLiteral("receivedMissing"))->isVisible());
  // The button counts what can be asked: five items less the one missing from the catalog gives 4.
  EXPECT_EQ(findItem(view.rootObject(), QStringLiteral("receivedPlay"))->property("text").toString(),
            QStringLiteral("▶  Try again (4 questions)"));
  EXPECT_TRUE(findItem(view.rootObject(), QStringLiteral("receivedSend"))->isVisible());
  shoot(view, QStringLiteral("received_assignment_en_narrow"));
  for (const char* code : {"ar", "ja"}) {
    language(code);
    QQuickView localized;
    ASSERT_TRUE(testing::showScreen(
        localized, page(QStringLiteral("ReceivedAssignmentPage"), QStringLiteral("assignmentId: \"%1\"").arg(id)),
        {1400, 900}));
    shoot(localized, QStringLiteral("received_assignment_%1_wide").arg(QLatin1String(code)));
  }

  // Deleting asks first: Cancel keeps the assignment, Delete removes it.
  QQuickItem* del = findItem(view.rootObject(), QStringLiteral("receivedDelete"));
  // The app is in Japanese by now, after the loop above, and the first view is still open. The
  // checks from here on go by objectName and visibility, so they do not depend on the language.
  ASSERT_TRUE(del);
  QMetaObject::invokeMethod(del, "clicked");
  settle();
  // Looked up as a plain QObject, because a Qt Quick Controls dialog is a Popup and not a
  // QQuickItem, so an item search would not return it.
  QObject* dialog = view.rootObject()->findChild<QObject*>(QStringLiteral("receivedDeleteDialog"));
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(dialog->property("visible").toBool());
  // Rejecting is the Cancel path: the store must still have the assignment afterwards.
  QMetaObject::invokeMethod(dialog, "reject");
  settle();
  EXPECT_TRUE(AssignmentStore::instance().receivedById(id));

  // Removed by another path: the page says so.
  AssignmentStore::instance().removeReceived(id);
  // The store is changed behind the open page, so the page needs a few rounds of events to follow
  // the change before it is read.
  settle();
  EXPECT_TRUE(findItem(view.rootObject(), QStringLiteral("receivedGone"))->isVisible());
}

// Shows the same seeded results one at a time, gathered per assignment, and in the list of
// assignments.
TEST_F(AssignmentScreens, ResultPagesAndSection) {
  const QString id = seed();
  QQuickView results;
  // The last entry is the one seed() added first, the named result with two of three right, as the
  // 67% below bears out.
  const int serial = ResultsStore::instance().results().last()->serial;
  ASSERT_TRUE(testing::showScreen(results, page(QStringLiteral("ResultsPage"), QStringLiteral("resultSerial: %1").arg(serial)),
                                  {900, 900}));
  EXPECT_EQ(findItem(results.rootObject(), QStringLiteral("resultCardPercent"))->property("text").toString(),
            QStringLiteral("67%"));
  shoot(results, QStringLiteral("results_page_en_narrow"));

  QQuickView perAssignment;
  ASSERT_TRUE(testing::showScreen(
      perAssignment, page(QStringLiteral("AssignmentResultsPage"), QStringLiteral("assignmentId: \"%1\"").arg(id)),
      {1400, 900}));
  // The average is taken over the rounded percentages: (67 + 100) / 2 = 83.5, shown as 84.
  // Averaging the exact shares, 66.67 and 100, would give 83.
  EXPECT_EQ(findItem(perAssignment.rootObject(), QStringLiteral("assignmentResultsSummary"))->property("text").toString(),
            QStringLiteral("2 students · average 84%"));
  shoot(perAssignment, QStringLiteral("assignment_results_en_wide"));

  QQuickView list;
  ASSERT_TRUE(testing::showScreen(list, page(QStringLiteral("AssignmentsPage")), {900, 900}));
  shoot(list, QStringLiteral("assignments_page_en_narrow"));

  for (const char* code : {"ar", "ja"}) {
    language(code);
    QQuickView a, b;
    ASSERT_TRUE(testing::showScreen(a, page(QStringLiteral("ResultsPage"), QStringLiteral("resultSerial: %1").arg(serial)),
                                    {900, 600}));
    shoot(a, QStringLiteral("results_page_%1_narrow").arg(QLatin1String(code)));
    ASSERT_TRUE(testing::showScreen(
        b, page(QStringLiteral("AssignmentResultsPage"), QStringLiteral("assignmentId: \"%1\"").arg(id)), {900, 600}));
    shoot(b, QStringLiteral("assignment_results_%1_narrow").arg(QLatin1String(code)));
  }
}

// The library tab of the reference layout: its browse and practice cards lead where they say,
// and the assignments appear once there are any, scrolled to when a link asks for them.
TEST_F(AssignmentScreens, TheLibraryPageBrowsesPractisesAndShowsTheAssignments) {
  // SetUp loads just the body and course catalogs; the detail catalog is needed here as well and
  // has to be there before the page is built.
  ASSERT_TRUE(testing::waitFor(content::loadDetailCatalog()));
  // The library cards go through RootNavigator rather than the push hook of the fixture. It is
  // marked as mounted while its requests are watched and unmarked at the end, so later tests do
  // not inherit it.
  RootNavigator::instance().setMounted(true);
  QSignalSpy pushes(&RootNavigator::instance(), &RootNavigator::pushRequested);
  QQuickView view;
  ASSERT_TRUE(testing::showScreen(view, page(QStringLiteral("LibraryPage")), {900, 600}));
  // Searches again on every call, so a check never holds on to an item that the page has since
  // replaced.
  auto item = [&](const char* name) { return findItem(view.rootObject(), QString::fromLatin1(name)); };
  for (const char* card : {"library_conditions", "library_courses", "library_closeups", "library_animals",
                           "library_custom_quiz", "library_typing", "library_plan"})
    ASSERT_TRUE(item(card) && item(card)->isVisible()) << card;
  EXPECT_FALSE(item("library_assignments")->isVisible()) << "nothing to show yet";
  // Compared with the text the catalog gives for the real number of courses, so the check holds
  // when courses are added.
  EXPECT_EQ(item("library_courses")->property("subtitle").toString(),
            catalogOf()->courseCountCoursesAndExams(int(content::CourseCatalog::instance()->courses().size())));
  shoot(view, QStringLiteral("library_en_900"));

  struct Tap {
    const char* card;
    const char* route;
  };
  for (const Tap& t : {Tap{"library_courses", "course-list"}, Tap{"library_closeups", "closeups"},
                       Tap{"library_custom_quiz", "quiz-setup"}, Tap{"library_typing", "human-quiz"}}) {
    // Cleared before each tap, so the count of one and the front entry belong to this card alone.
    pushes.clear();
    QMetaObject::invokeMethod(item(t.card), "tapped");
    ASSERT_EQ(pushes.count(), 1) << t.card;
    EXPECT_EQ(pushes.front().at(0).toString(), QString::fromLatin1(t.route)) << t.card;
  }
  // The typing drill: ten muscles, typed, not a tracked attempt.
  const QVariantMap drill = pushes.front().at(2).toMap();
  // The loop ends with library_typing and each pass clears the spy, so the front entry is still
  // that card's push. Its third argument is the map of route arguments.
  EXPECT_EQ(drill.value(QStringLiteral("mode")).toString(), QStringLiteral("type"));
  EXPECT_EQ(drill.value(QStringLiteral("itemKeys")).toStringList().size(), 10);
  EXPECT_TRUE(drill.value(QStringLiteral("itemKeys")).toStringList().first().startsWith(QStringLiteral("muscle:")));

  // A link asks for the assignments section: it shows and is scrolled into view.
  view.resize(900, 500);
  // Comes before the request below: the section is hidden while there are no assignments, and a
  // hidden section cannot be scrolled to.
  seed();
  LibrarySection::instance().set(QStringLiteral("assignments"));
  ASSERT_TRUE(testing::waitUntil([&] { return item("library_assignments")->isVisible(); }));
  QQuickItem* section = item("library_assignments");
  ASSERT_TRUE(testing::waitUntil([&] {
    // Done when the request has been used up, the section has been laid out below the top of the
    // page, and it can be seen. In a 500 pixel window a section 460 high at top 30 ends at 490 and
    // fits. One 700 high cannot fit, so it passes only with its top between 0 and 17.
    const double top = section->mapToScene(QPointF(0, 0)).y(), bottom = top + section->height();
    return LibrarySection::instance().value().isEmpty() && section->y() > 0 && top >= 0 &&
           (bottom <= view.height() + 1 || top <= 17);
  }, 3000)) << "the assignments are scrolled into view: top " << section->mapToScene(QPointF(0, 0)).y() << ", height "
             << section->height() << " in " << view.height();
  shoot(view, QStringLiteral("library_en_assignments"));
  for (const char* code : {"ar", "ja"}) {
    language(code);
    QQuickView localized;
    ASSERT_TRUE(testing::showScreen(localized, page(QStringLiteral("LibraryPage")), {1400, 860}));
    shoot(localized, QStringLiteral("library_%1_1400").arg(QString::fromLatin1(code)));
  }
  RootNavigator::instance().setMounted(false);
}

// Keeps one view open across both states, so it also checks that the section follows the store
// without being built again.
TEST_F(AssignmentScreens, SectionWithAndWithoutAssignments) {
  QQuickView empty;
  ASSERT_TRUE(testing::showScreen(empty, page(QStringLiteral("AssignmentsSection")), {720, 300}));
  EXPECT_TRUE(findItem(empty.rootObject(), QStringLiteral("assignmentsEntryCard"))->isVisible());
  EXPECT_EQ(findItem(empty.rootObject(), QStringLiteral("assignmentsEntryLine"))->property("text").toString(),
            catalogOf()->assignmentEntrySubtitle());
  seed();
  settle();
  EXPECT_FALSE(findItem(empty.rootObject(), QStringLiteral("assignmentsEntryCard"))->isVisible());
  // Looked up after seeding, since the row does not exist while the list is empty. The subtitle is
  // then searched inside this row.
  QQuickItem* row = findItem(empty.rootObject(), QStringLiteral("assignmentsSectionRow_0"));
  ASSERT_TRUE(row);
  // Overdue: due three days ago and never taken in full.
  EXPECT_EQ(findItem(row, QStringLiteral("receivedSubtitle"))->property("color").value<QColor>(), QColor("#B3261E"));
  shoot(empty, QStringLiteral("assignments_section_en"));
}

TEST_F(AssignmentScreens, FractionTrackAndTouchMarker) {
  QQuickView view;
  ASSERT_TRUE(testing::showScreen(
      view,
      testing::inlineQml("import QtQuick\nimport Veltrisa.App\nItem { width: 200; height: 100\n"
                         "FractionTrack { objectName: \"track\"; fraction: 0.5 }\n"
                         "TouchMarker { objectName: \"marker\"; width: 200; height: 100; px: 0.25; py: 0.5 } }"),
      {200, 100}));
  QQuickItem* track = findItem(view.rootObject(), QStringLiteral("track"));
  QQuickItem* knob = findItem(track, QStringLiteral("fractionKnob"));
  ASSERT_TRUE(knob);
  EXPECT_DOUBLE_EQ(knob->x() + knob->width() / 2, track->width() / 2);  // the middle
  const QColor c = track->property("color").value<QColor>();
  // Halfway along, the track's colour is the mean of its two end colours. For red that is (227 +
  // 30) / 2 = 128.5, or about 0.504; the tolerance of 0.01 allows for rounding to 8 bits.
  EXPECT_NEAR(c.redF(), (0xE3 + 0x1E) / 2.0 / 255, 0.01);
  EXPECT_NEAR(c.blueF(), (0xD6 + 0x6C) / 2.0 / 255, 0.01);

  QQuickItem* marker = findItem(view.rootObject(), QStringLiteral("marker"));
  QQuickItem* dot = findItem(marker, QStringLiteral("touchDot"));
  const QPointF centre = dot->position() + QPointF(dot->width() / 2, dot->height() / 2);
  // px and py are shares of the marker's size: 0.25 of 200 and 0.5 of 100 both give 50. They place
  // the centre of the dot, not its corner.
  EXPECT_EQ(centre, QPointF(50, 50));
  marker->setProperty("pressed", true);
  EXPECT_NEAR(dot->width(), 22.1, 1e-9);
  // The position has to move by half of what the width loses, or the dot would drift towards its
  // top left corner when pressed. QPointF compares with a small tolerance.
  EXPECT_EQ(dot->position() + QPointF(dot->width() / 2, dot->height() / 2), centre);  // shrinks around its centre
  marker->setProperty("px", 0.0);
  // A centre at 0 puts the left edge at minus half the width, here about -11.05; clip then cuts
  // off the part outside the marker.
  EXPECT_NEAR(dot->x(), -dot->width() / 2, 1e-9);  // half cut off by the left edge
  EXPECT_TRUE(marker->clip());
}

TEST_F(AssignmentScreens, TheSharePageShowsTheLinksQrCode) {
  QQuickView view;
  ASSERT_TRUE(testing::showScreen(view, page(QStringLiteral("AssignmentSharePage"), QStringLiteral("link: \"https://x/a/#1.y\"")),
                                  {900, 600}));
  QQuickItem* code = findItem(view.rootObject(), QStringLiteral("shareQr"));
  ASSERT_TRUE(code);
  EXPECT_TRUE(code->isVisible());
  // The text must reach the code unchanged, including what follows the hash sign; a module count
  // above zero shows that a code was really made from it.
  EXPECT_EQ(code->property("data").toString(), QStringLiteral("https://x/a/#1.y"));
  EXPECT_GT(code->property("moduleCount").toInt(), 0);
}

TEST_F(AssignmentScreens, ResultCardBecomesAPngPicture) {
  seed();
  // The same first-added result as on the results page. Its link and its payload are both passed
  // to the page, and the payload is what the card is drawn from.
  const AssignmentResult r = ResultsStore::instance().results().last()->result;
  QQuickView view;
  ASSERT_TRUE(testing::showScreen(
      view, page(QStringLiteral("AssignmentSharePage"),
                 QStringLiteral("sheetTitle: \"Send\"; link: \"%1\"; resultPayload: \"%2\"").arg(resultsLink(r), resultsPayload(r))),
      {900, 800}));
  QQuickItem* card = findItem(view.rootObject(), QStringLiteral("shareResultCard"));
  ASSERT_TRUE(card);
  ASSERT_TRUE(card->isVisible());
  shoot(view, QStringLiteral("results_share_en_narrow"));

  AssignmentShareActions actions;
  QSignalSpy ready(&actions, &AssignmentShareActions::pictureReady);
  actions.capture(card);
  // The capture answers through pictureReady, so the bytes are read after the signal and not
  // straight after the call.
  ASSERT_TRUE(testing::waitUntil([&] { return ready.count() > 0; }));
  EXPECT_TRUE(ready.first().first().toBool());
  QImage decoded;
  ASSERT_TRUE(decoded.loadFromData(actions.png(), "PNG"));
  // The picture has three pixels for each unit of the card, so a card 300 wide gives 900. The
  // colour is then sampled at row 6, which is 2 units below the card's top edge.
  EXPECT_EQ(decoded.width(), qRound(card->width() * 3));
  EXPECT_EQ(decoded.height(), qRound(card->height() * 3));
  // The card's navy fills its middle.
  EXPECT_EQ(QColor(decoded.pixel(decoded.width() / 2, 6)).name(), QStringLiteral("#142a52"));
}

TEST_F(AssignmentScreens, PickersHandBackTheirChoice) {
  AssignmentItemPickerState picker;
  ASSERT_FALSE(picker.groups().empty());
  const auto& first = picker.groups().front();
  ASSERT_GE(first.keys.size(), 2);
  // One key from the first group and one from no group, with the loose key first, so the order of
  // the result cannot simply be the order of the input.
  picker.setInitialKeys({QStringLiteral("landmark:femur/head"), first.keys[1]});
  picker.toggleGroup(0);  // some chosen: the group check adds the rest
  QStringList expected = first.keys;
  expected << QStringLiteral("landmark:femur/head");  // a key no group holds comes last
  EXPECT_EQ(picker.result(), expected);
  picker.toggleGroup(0);  // all chosen: the group check removes them all
  EXPECT_EQ(picker.result(), QStringList{QStringLiteral("landmark:femur/head")});
  picker.setSearch(QStringLiteral("  zzzz-nothing "));
  EXPECT_EQ(picker.rowCount(), 0);
  picker.setSearch(first.names[0].left(5));
  // More than one row means a group heading and at least one entry under it. Row 0 is the heading,
  // and it must be open although nobody expanded it, or the match would stay hidden.
  ASSERT_GT(picker.rowCount(), 1);
  EXPECT_TRUE(picker.data(picker.index(0), AssignmentItemPickerState::ExpandedRole).toBool());

  // The composer takes the first 200 of a longer pick and forgets a course source.
  AssignmentComposerState composer;
  // A course source to begin with, so the check after picking single items can tell that it was
  // dropped.
  composer.setSource(QStringLiteral("course:c/u"));
  QStringList many;
  for (int n = 0; n < 250; ++n) many << QStringLiteral("muscle:m%1").arg(n);
  // Plays both picker screens: the item picker returns a list of keys, the chapter picker a map
  // naming the unit with its keys and title. Any other route gets false.
  answer = [&](const QString& route) -> QVariant {
    if (route == kItemPickerRoute) return many;
    if (route == kChapterPickerRoute)
      return QVariantMap{{QStringLiteral("courseId"), QStringLiteral("upper-limb")}, {QStringLiteral("chapterId"), QStringLiteral("shoulder")},
                         {QStringLiteral("itemKeys"), keys}, {QStringLiteral("title"), QStringLiteral("Shoulder")}};
    return false;
  };
  composer.pickItems();
  // The answer is ready at once but is still taken up through the event loop, so the composer is
  // read after settling.
  settle();
  EXPECT_EQ(composer.itemCount(), 200);
  EXPECT_EQ(composer.source(), QString());
  // A unit fills a blank title and keeps a typed one.
  composer.pickChapter();
  settle();
  // The source is built as course, colon, course id, slash, chapter id from the map that was
  // returned.
  EXPECT_EQ(composer.source(), QStringLiteral("course:upper-limb/shoulder"));
  EXPECT_EQ(composer.title(), QStringLiteral("Shoulder"));
  composer.setTitle(QStringLiteral("Mine"));
  composer.pickChapter();
  settle();
  EXPECT_EQ(composer.title(), QStringLiteral("Mine"));

  QQuickView view;
  ASSERT_TRUE(testing::showScreen(view, page(QStringLiteral("AssignmentItemPicker"), QStringLiteral("itemKeys: [\"%1\"]").arg(first.keys[0])),
                                  {900, 600}));
  QQuickItem* group = findItem(view.rootObject(), QStringLiteral("pickerGroup_0"));
  ASSERT_TRUE(group);
  shoot(view, QStringLiteral("item_picker_en_narrow"));
  QQuickView units;
  ASSERT_TRUE(testing::showScreen(units, page(QStringLiteral("CourseUnitSheet")), {900, 600}));
  // The name is made of the course id and the unit id, so this also checks that the loaded course
  // catalog has that unit.
  ASSERT_TRUE(findItem(units.rootObject(), QStringLiteral("unitChoice_upper-limb_shoulder")));
  shoot(units, QStringLiteral("course_unit_sheet_en_narrow"));
  language("ar");
  QQuickView due;
  ASSERT_TRUE(testing::showScreen(due, page(QStringLiteral("DueDatePicker")), {900, 600}));
  shoot(due, QStringLiteral("due_date_ar_narrow"));
}

}  // namespace
}  // namespace veltrisa
