#pragma once
// The first-start questionnaire as a route: pushed after the first frame while the learner
// has not been through it.
namespace veltrisa {

inline constexpr const char* kOnboardingRoute = "onboarding";
inline constexpr const char* kStudyPlanRoute = "study-plan";

// Pushes the questionnaire (first-start run).
void pushOnboardingRoute();
// Pushes it once the root navigator is there, unless the notes store says onboarded.
void showOnboardingIfNeeded();

}  // namespace veltrisa
