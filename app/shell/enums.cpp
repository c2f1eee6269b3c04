/*
 * Maps enum members to fixed keys, numbers, icon names and tab lists, and turns two kinds of text
 * back into members. The forward lookups are switches over constants. The reverse ones run the
 * forward lookup on each member and compare, so each key is spelled in one place. No function here
 * keeps state, so calls may come in any order.
 */
#include "app/shell/enums.h"

namespace veltrisa {

QString limbKey(Limb limb) {
  switch (limb) {
    case Limb::upper: return QStringLiteral("upper_limb");
    case Limb::lower: return QStringLiteral("lower_limb");
    case Limb::trunk: return QStringLiteral("trunk");
    case Limb::headNeck: return QStringLiteral("head_neck");
  }
  // Reached only by a value outside the declared members, for instance one cast from an integer;
  // the result is then a null string.
  return {};
}

double limbCameraDistance(Limb limb) {
  switch (limb) {
    case Limb::upper: return 1.6;
    case Limb::lower: return 2.3;
    case Limb::trunk: return 1.4;
    case Limb::headNeck: return 0.9;
  }
  return 1.6;
}

std::optional<Limb> limbFromKey(QStringView key) {
  // Tries the members in declared order with an exact, case-sensitive match: "head_neck" gives
  // headNeck, while "headNeck" gives none.
  for (Limb l : allMembers<Limb>())
    if (key == limbKey(l)) return l;
  return std::nullopt;
}

DailyGoalData dailyGoalData(DailyGoal goal) {
  switch (goal) {
    case DailyGoal::light: return {5, 3};
    case DailyGoal::regular: return {10, 5};
    case DailyGoal::serious: return {15, 8};
    // Without a daily goal the minutes are 0, yet the count of new muscles stays at 5, as for
    // regular.
    case DailyGoal::none: return {0, 5};
  }
  return {10, 5};
}

QString linkPathWord(LinkKind kind) {
  switch (kind) {
    case LinkKind::view: return QStringLiteral("v");
    case LinkKind::assignment: return QStringLiteral("a");
    case LinkKind::results: return QStringLiteral("r");
  }
  return {};
}

std::optional<LinkKind> linkKindFromPathWord(QStringView word) {
  for (LinkKind k : allMembers<LinkKind>())
    if (word == linkPathWord(k)) return k;
  return std::nullopt;
}

bool learnerRoleIsStudent(LearnerRole role) {
  switch (role) {
    case LearnerRole::medicine:
    case LearnerRole::nursing:
    case LearnerRole::physioStudent:
    case LearnerRole::sportsScience:
    case LearnerRole::vet: return true;
    // A role added to the enum counts as not a student until it is listed above.
    default: return false;
  }
}

QString iconOf(LearnTopic topic) {
  switch (topic) {
    case LearnTopic::muscles: return QStringLiteral("fitness_center");
    case LearnTopic::bones: return QStringLiteral("accessibility_new");
    case LearnTopic::animals: return QStringLiteral("pets");
  }
  return {};
}

QString iconOf(AppIntent intent) {
  switch (intent) {
    case AppIntent::reference: return QStringLiteral("menu_book");
    case AppIntent::learn: return QStringLiteral("school");
    case AppIntent::explain: return QStringLiteral("co_present");
    case AppIntent::curious: return QStringLiteral("explore");
  }
  return {};
}

QString iconOf(LearnFocus focus) {
  switch (focus) {
    case LearnFocus::muscles: return QStringLiteral("fitness_center");
    case LearnFocus::systems: return QStringLiteral("account_tree");
    case LearnFocus::animals: return QStringLiteral("pets");
  }
  return {};
}

// The variant is not read; whichever is passed, the rim stays off and the other three flags are
// on.
HighlightLook highlightLook(HighlightVariant) { return {true, true, false, true}; }

std::vector<ShellTab> tabsOf(TabLayout layout) {
  if (layout == TabLayout::learner) return {ShellTab::today, ShellTab::atlas, ShellTab::learn, ShellTab::progress};
  return {ShellTab::today, ShellTab::atlas, ShellTab::library};
}

}  // namespace veltrisa
