// The screen table: every full-page route and every tab page of the app, one line each.
// A new screen is its QML file in its own room's qml/ folder plus one line here.
#include "app/shell/screen_routes.h"
#include "app/wiring/app_wiring.h"

namespace veltrisa {

void installScreenTable() {
  ScreenRoutes::instance().setRoutes({
      // route name            page component
      {QStringLiteral("sign-in"), QStringLiteral("SignInScreen")},
      {QStringLiteral("settings"), QStringLiteral("SettingsPage")},
      {QStringLiteral("muscle"), QStringLiteral("MusclePage")},
      {QStringLiteral("bone"), QStringLiteral("BonePage")},
      {QStringLiteral("structure"), QStringLiteral("StructurePage")},
      {QStringLiteral("landmark"), QStringLiteral("LandmarkPage")},
      {QStringLiteral("condition"), QStringLiteral("ConditionPage")},
      {QStringLiteral("conditions"), QStringLiteral("ConditionsPage")},
      {QStringLiteral("system-structures"), QStringLiteral("SystemStructuresPage")},
      {QStringLiteral("branches"), QStringLiteral("BranchSheetPage")},
      {QStringLiteral("quiz-setup"), QStringLiteral("QuizSetupPage")},
      {QStringLiteral("human-quiz"), QStringLiteral("HumanQuizPage")},
      {QStringLiteral("species-quiz"), QStringLiteral("SpeciesQuizPage")},
      {QStringLiteral("how-to"), QStringLiteral("HowToPage")},
      {QStringLiteral("search"), QStringLiteral("SearchPage")},
      {QStringLiteral("region-muscles"), QStringLiteral("RegionMusclesPage")},
      {QStringLiteral("courses"), QStringLiteral("CoursesPage")},
      {QStringLiteral("course-list"), QStringLiteral("CourseListPage")},
      {QStringLiteral("course"), QStringLiteral("CoursePage")},
      {QStringLiteral("course-unit"), QStringLiteral("CourseUnitPage")},
      {QStringLiteral("onboarding"), QStringLiteral("OnboardingFlow")},
      {QStringLiteral("study-plan"), QStringLiteral("StudyPlanFlow")},
      {QStringLiteral("reminder-time"), QStringLiteral("ReminderTimePage")},
      {QStringLiteral("help"), QStringLiteral("HelpPage")},
      {QStringLiteral("packs"), QStringLiteral("PackPage")},
      {QStringLiteral("animal-atlas"), QStringLiteral("AnimalAtlasPage")},
      {QStringLiteral("animal-structure"), QStringLiteral("AnimalStructurePage")},
      {QStringLiteral("animal-quiz"), QStringLiteral("AnimalQuizPage")},
      {QStringLiteral("animal-condition"), QStringLiteral("AnimalConditionPage")},
      {QStringLiteral("detail-models"), QStringLiteral("DetailModelsPage")},
      {QStringLiteral("closeups"), QStringLiteral("CloseUpModelListPage")},
      {QStringLiteral("movement"), QStringLiteral("MovementPage")},
      {QStringLiteral("detail-structure"), QStringLiteral("DetailStructurePage")},
      {QStringLiteral("closeup-sources"), QStringLiteral("CloseUpSourcesPage")},
      {QStringLiteral("shared-view"), QStringLiteral("AtlasPage")},
      {QStringLiteral("assignments"), QStringLiteral("AssignmentsPage")},
      {QStringLiteral("assignment-composer"), QStringLiteral("AssignmentComposer")},
      {QStringLiteral("item-picker"), QStringLiteral("AssignmentItemPicker")},
      {QStringLiteral("chapter-picker"), QStringLiteral("CourseUnitSheet")},
      {QStringLiteral("date-picker"), QStringLiteral("DueDatePicker")},
      {QStringLiteral("assignment-share"), QStringLiteral("AssignmentSharePage")},
      {QStringLiteral("received-assignment"), QStringLiteral("ReceivedAssignmentPage")},
      {QStringLiteral("results"), QStringLiteral("ResultsPage")},
      {QStringLiteral("assignment-results"), QStringLiteral("AssignmentResultsPage")},
  });
  ScreenRoutes::instance().setTabPages({
      // tab              page component                     created when first shown
      {ShellTab::today, QStringLiteral("TodayPage")},
      {ShellTab::atlas, QStringLiteral("AtlasPage"), true},
      {ShellTab::learn, QStringLiteral("LearnHubPage")},
      {ShellTab::progress, QStringLiteral("ProgressPage"), true},
      {ShellTab::library, QStringLiteral("LibraryPage")},
  });
}

}  // namespace veltrisa
