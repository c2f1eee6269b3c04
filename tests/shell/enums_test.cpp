#include "app/shell/enums.h"

#include <gtest/gtest.h>

#include <QStringList>

#include "app/shell/records.h"

using namespace veltrisa;

namespace {

template <typename E>
QStringList textForms() {
  QStringList out;
  for (E e : allMembers<E>()) out << textForm(e);
  return out;
}

template <typename E>
bool namesReadBack() {
  for (E e : allMembers<E>())
    if (parseEnum<E>(nameOf(e)) != e) return false;
  return !parseEnum<E>(u"noSuchMember").has_value();
}

struct EnumRow {
  QStringList forms;
  bool readsBack;
  QString expected;  // text forms joined by spaces, in declared order
};

TEST(Enums, MembersInDeclaredOrderWithTheirTextForms) {
  const std::vector<EnumRow> rows = {
      {textForms<SignInMethod>(), namesReadBack<SignInMethod>(), "SignInMethod.apple SignInMethod.google SignInMethod.email"},
      {textForms<AccountSyncState>(), namesReadBack<AccountSyncState>(),
       "AccountSyncState.off AccountSyncState.syncing AccountSyncState.idle AccountSyncState.offline AccountSyncState.error"},
      {textForms<Limb>(), namesReadBack<Limb>(), "Limb.upper Limb.lower Limb.trunk Limb.headNeck"},
      {textForms<BodySystem>(), namesReadBack<BodySystem>(),
       "BodySystem.bone BodySystem.muscle BodySystem.organ BodySystem.artery BodySystem.vein BodySystem.nerve "
       "BodySystem.ligament BodySystem.lymphatic BodySystem.fat"},
      {textForms<BodySide>(), namesReadBack<BodySide>(), "BodySide.right BodySide.left BodySide.mid"},
      {textForms<SideFilter>(), namesReadBack<SideFilter>(), "SideFilter.right SideFilter.both SideFilter.left"},
      {textForms<CourseItemKind>(), namesReadBack<CourseItemKind>(),
       "CourseItemKind.muscle CourseItemKind.bone CourseItemKind.movement CourseItemKind.structure "
       "CourseItemKind.detail CourseItemKind.landmark CourseItemKind.animal"},
      {textForms<StudyKind>(), namesReadBack<StudyKind>(), "StudyKind.muscle StudyKind.bone StudyKind.animal StudyKind.landmark"},
      {textForms<LearnerRole>(), namesReadBack<LearnerRole>(),
       "LearnerRole.medicine LearnerRole.nursing LearnerRole.physioStudent LearnerRole.sportsScience LearnerRole.vet "
       "LearnerRole.physio LearnerRole.massage LearnerRole.trainer LearnerRole.clinician LearnerRole.curious"},
      {textForms<OnboardingStep>(), namesReadBack<OnboardingStep>(),
       "OnboardingStep.welcome OnboardingStep.intent OnboardingStep.role OnboardingStep.course OnboardingStep.focus "
       "OnboardingStep.goal OnboardingStep.reminder OnboardingStep.howTo"},
      {textForms<GraphicsQuality>(), namesReadBack<GraphicsQuality>(),
       "GraphicsQuality.auto GraphicsQuality.high GraphicsQuality.battery"},
      {textForms<DragMode>(), namesReadBack<DragMode>(), "_Drag.orbit _Drag.pan"},
      {textForms<PackDownloadPhase>(), namesReadBack<PackDownloadPhase>(),
       "_Phase.checking _Phase.askCellular _Phase.downloading _Phase.offline _Phase.failed _Phase.noSpace"},
      {textForms<ResultItemState>(), namesReadBack<ResultItemState>(),
       "_ItemState.todo _ItemState.right _ItemState.wrong _ItemState.missing"},
      {textForms<PayloadProblem>(), namesReadBack<PayloadProblem>(),
       "PayloadProblem.empty PayloadProblem.malformed PayloadProblem.tooLarge PayloadProblem.newerVersion "
       "PayloadProblem.unknownKind"},
      {textForms<PackKind>(), namesReadBack<PackKind>(),
       "PackKind.female PackKind.ar PackKind.attach PackKind.detail PackKind.animal PackKind.animaltext"},
      {textForms<AnimalView3>(), namesReadBack<AnimalView3>(),
       "AnimalView3.left AnimalView3.right AnimalView3.cranial AnimalView3.dorsal"},
  };
  for (const EnumRow& r : rows) {
    EXPECT_EQ(r.forms.join(' '), r.expected);
    EXPECT_TRUE(r.readsBack) << r.expected.toStdString();
  }
  EXPECT_EQ(indexOf(Limb::headNeck), 3u);
}

TEST(Enums, CarriedData) {
  EXPECT_EQ(limbKey(Limb::upper), "upper_limb");
  EXPECT_EQ(limbKey(Limb::headNeck), "head_neck");
  EXPECT_DOUBLE_EQ(limbCameraDistance(Limb::lower), 2.3);
  EXPECT_DOUBLE_EQ(limbCameraDistance(Limb::headNeck), 0.9);
  EXPECT_EQ(limbFromKey(u"trunk"), Limb::trunk);
  EXPECT_FALSE(limbFromKey(u"torso").has_value());

  const std::vector<std::tuple<DailyGoal, int, int>> goals = {
      {DailyGoal::light, 5, 3}, {DailyGoal::regular, 10, 5}, {DailyGoal::serious, 15, 8}, {DailyGoal::none, 0, 5}};
  for (auto [g, minutes, fresh] : goals) {
    EXPECT_EQ(dailyGoalData(g).minutesPerDay, minutes) << textForm(g).toStdString();
    EXPECT_EQ(dailyGoalData(g).newMusclesPerDay, fresh) << textForm(g).toStdString();
  }
  EXPECT_EQ(linkPathWord(LinkKind::view) + linkPathWord(LinkKind::assignment) + linkPathWord(LinkKind::results), "var");
  EXPECT_EQ(linkKindFromPathWord(u"a"), LinkKind::assignment);

  QStringList students;
  for (LearnerRole r : allMembers<LearnerRole>())
    if (learnerRoleIsStudent(r)) students << nameOf(r);
  EXPECT_EQ(students.join(','), "medicine,nursing,physioStudent,sportsScience,vet");

  const HighlightLook look = highlightLook(currentHighlightVariant);
  EXPECT_TRUE(look.glow && look.dim && !look.rim && look.pulse);
  EXPECT_EQ(tabsOf(TabLayout::reference).size(), 3u);
}

TEST(Records, TextForms) {
  EXPECT_EQ(AccountError({AccountErrorKind::offline, std::nullopt}).toString(), "AccountError(offline)");
  EXPECT_EQ(AccountError({AccountErrorKind::offline, QString("")}).toString(), "AccountError(offline: )");
  EXPECT_EQ(AccountError({AccountErrorKind::badCode, QString("expired")}).toString(), "AccountError(badCode: expired)");
  EXPECT_EQ(PackError::cancelledError().toString(), "PackError(cancelled: cancelled)");
  EXPECT_EQ(PackError::rangeNotSatisfiable().toString(), "PackError(network: range not satisfiable)");
  EXPECT_EQ(PackError::noPackStore().toString(), "PackError(offline: no pack store on this platform)");
  EXPECT_EQ(PayloadError{PayloadProblem::newerVersion}.toString(), "PayloadError(newerVersion)");
  EXPECT_EQ(ScreenHandle{"atlas"}.toString(), "host(atlas)");

  const OrbitPose pose{{0, 0.25, -1}, 1.5, 0.02, 2};
  EXPECT_EQ(pose.toString(), "OrbitPose(focus: [0.0,0.25,-1.0], az: 1.500, el: 0.020, r: 2.000)");
  const OrbitPose rounding{{0.1, 0.3, 123456789}, 0.0005, -1.23456, 10};
  EXPECT_EQ(rounding.toString(), "OrbitPose(focus: [0.1,0.3,123456789.0], az: 0.001, el: -1.235, r: 10.000)");
}

}  // namespace
