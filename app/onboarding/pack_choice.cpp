#include "app/onboarding/pack_choice.h"


#include "app/content/course_catalog.h"
#include "app/content/detail_catalog.h"
#include "app/shell/language_settings.h"
#include "app/shell/screen_launchers.h"
#include "app/userdata/body_sex_store.h"
#include "app/userdata/onboarding_profile.h"

namespace veltrisa {

namespace {
const QStringList kDefaultSpecies{QStringLiteral("dog"), QStringLiteral("cat"), QStringLiteral("horse"),
                                  QStringLiteral("cow")};
const QStringList kDefaultTeeth{QStringLiteral("detail.dog_teeth"), QStringLiteral("detail.cat_teeth")};

void addOnce(QStringList& set, const QString& id) {
  if (!set.contains(id)) set << id;
}
}  // namespace

std::optional<QString> detailPackOf(const QString& structureId, const content::DetailCatalog* details) {
  if (!details) return std::nullopt;
  const content::DetailStructure* s = details->structureById(structureId);
  if (!s || !s->model) return std::nullopt;
  return s->model->id;
}

QStringList coursePackIds(const content::Course& course, const content::DetailCatalog* details) {
  QStringList out;
  for (const QString& species : course.species) addOnce(out, QStringLiteral("animal.") + species);
  for (const QString& key : course.items()) {
    const qsizetype colon = key.indexOf(u':');
    if (colon <= 0) continue;
    const QString kind = key.left(colon);
    const QString id = key.mid(colon + 1);
    if (kind == QLatin1String("detail")) {
      if (auto model = detailPackOf(id, details)) addOnce(out, QStringLiteral("detail.") + *model);
    } else if (kind == QLatin1String("animal")) {
      const QString species = id.section(u'.', 0, 0);
      if (!species.isEmpty()) addOnce(out, QStringLiteral("animal.") + species);
    }
  }
  return out;
}

QStringList packsForProfile(const PackChoiceInput& in) {
  QStringList set;
  if (in.female && in.focus != LearnFocus::animals) addOnce(set, QStringLiteral("female"));
  const bool courseHasSpecies = in.course && !in.course->species.isEmpty();
  const bool wantsAnimals = in.role == LearnerRole::vet || in.focus == LearnFocus::animals || courseHasSpecies;
  if (in.course)
    for (const QString& id : coursePackIds(*in.course, in.details)) addOnce(set, id);
  if (wantsAnimals && !courseHasSpecies) {
    for (const QString& s : kDefaultSpecies) addOnce(set, QStringLiteral("animal.") + s);
    for (const QString& t : kDefaultTeeth) addOnce(set, t);
  }
  if (in.languageCode != QLatin1String("en") && !in.languageCode.isEmpty()) {
    const bool anyAnimal = std::any_of(set.begin(), set.end(), [](const QString& id) { return id.startsWith(QLatin1String("animal.")); });
    if (anyAnimal) addOnce(set, QStringLiteral("animaltext.") + in.languageCode);
  }
  return set;
}

QStringList packsForProfile() {
  const OnboardingProfile& p = OnboardingProfile::instance();
  PackChoiceInput in;
  in.female = BodySexStore::instance().female();
  in.languageCode = LanguageSettings::instance().optionCode();
  in.role = p.role();
  in.focus = p.focus();
  const auto& hooks = onboardingHooks();
  if (hooks.currentCourse) in.course = content::courseCatalog().byId(hooks.currentCourse());
  in.details = content::DetailCatalog::instance();
  return packsForProfile(in);
}

OnboardingHooks& onboardingHooks() {
  static OnboardingHooks hooks;
  return hooks;
}

QStringList& profilePacks() {
  static QStringList packs;
  return packs;
}

void prefetchProfilePacks() {
  profilePacks() = packsForProfile();
  if (profilePacks().isEmpty()) return;
  ScreenLaunchers::requestPacks(profilePacks());
}

}  // namespace veltrisa

