#pragma once
// Which model packs a learner will need, from the questionnaire's answers and what sits
// beside them (the body model, the language, the chosen course), and the hook through
// which the packs are asked for.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "app/shell/enums.h"

namespace veltrisa {

namespace content {
struct Course;
class DetailCatalog;
}  // namespace content

// What the pack choice reads.
struct PackChoiceInput {
  bool female = false;
  QString languageCode;  // the current language option ("en", "de", "pt-br")
  std::optional<LearnerRole> role;
  std::optional<LearnFocus> focus;
  const content::Course* course = nullptr;
  const content::DetailCatalog* details = nullptr;
};

// The pack ids, in the order they were added, each once.
QStringList packsForProfile(const PackChoiceInput& input);
// The same, from the app-wide stores.
QStringList packsForProfile();
// The packs a course's items need.
QStringList coursePackIds(const content::Course& course, const content::DetailCatalog* details);
// The close-up model holding the structure; none when the catalog is absent or lacks it.
std::optional<QString> detailPackOf(const QString& structureId, const content::DetailCatalog* details);

// What the onboarding room needs of rooms that are wired in later: the course store (none
// until it exists; then the course step is offered) and asking for packs.
struct OnboardingHooks {
  std::function<std::optional<QString>()> currentCourse;
  std::function<void(const std::optional<QString>&)> setCourse;
};
OnboardingHooks& onboardingHooks();

// The packs last computed from the profile (empty at start).
QStringList& profilePacks();
// Recomputes the set and hands the whole of it to the pack store (through the screen
// launchers' hook); nothing waits for the downloads.
void prefetchProfilePacks();

}  // namespace veltrisa

