#include "app/courses/course_items.h"

#include <QRegularExpression>
#include <QSet>
#include <cmath>

#include "app/content/animal_content.h"
#include "app/content/body_catalog.h"
#include "app/content/landmark_catalog.h"
#include "app/courses/course_store.h"
#include "app/shell/content_i18n.h"
#include "app/study/study_item.h"
#include "app/userdata/body_sex_store.h"
#include "app/userdata/review_store.h"

namespace veltrisa {

using namespace content;

namespace {

constexpr CourseItemKind kKinds[] = {CourseItemKind::muscle,    CourseItemKind::bone,   CourseItemKind::movement,
                                     CourseItemKind::structure, CourseItemKind::detail, CourseItemKind::landmark,
                                     CourseItemKind::animal};

}  // namespace

QString courseItemKindName(CourseItemKind kind) {
  switch (kind) {
    case CourseItemKind::muscle: return QStringLiteral("muscle");
    case CourseItemKind::bone: return QStringLiteral("bone");
    case CourseItemKind::movement: return QStringLiteral("movement");
    case CourseItemKind::structure: return QStringLiteral("structure");
    case CourseItemKind::detail: return QStringLiteral("detail");
    case CourseItemKind::landmark: return QStringLiteral("landmark");
    case CourseItemKind::animal: return QStringLiteral("animal");
  }
  return {};
}

int CourseProgress::percent() const {
  if (total <= 0) return 0;
  return static_cast<int>(std::lround(100.0 * done / total));
}

std::optional<CourseItemRef> courseItemRef(const QString& key) {
  const qsizetype colon = key.indexOf(QLatin1Char(':'));
  if (colon < 0) return std::nullopt;
  const QString kind = key.left(colon);
  for (CourseItemKind k : kKinds)
    if (courseItemKindName(k) == kind) return CourseItemRef{key, k, key.mid(colon + 1)};
  return std::nullopt;
}

bool courseItemShown(const CourseItemRef& ref) {
  if (ref.kind == CourseItemKind::structure) return !SchoolModeStore::instance().hidesStructure(ref.id);
  if (ref.kind == CourseItemKind::animal) return !SchoolModeStore::instance().hidesAnimalItem(ref.id);
  return true;
}

bool animalItemQuizzable(const QString& id) {
  const AnimalContent* animals = AnimalContent::loaded();
  if (!animals) return false;
  const AnimalStructure* s = animals->structureById(id);
  return s && s->shown && !s->meshes.isEmpty() && !SchoolModeStore::instance().hidesAnimalItem(id);
}

bool courseItemQuizzable(const CourseItemRef& ref) {
  switch (ref.kind) {
    case CourseItemKind::muscle:
    case CourseItemKind::bone: return true;
    case CourseItemKind::animal: return animalItemQuizzable(ref.id);
    default: return false;
  }
}

bool courseItemDone(const CourseItemRef& ref) {
  if (courseItemQuizzable(ref)) return ReviewStore::instance().cardForKey(ref.key).box >= kCourseKnownBox;
  return CourseStore::instance().isOpened(ref.key);
}

CourseProgress courseProgressOf(const QStringList& keys) {
  CourseProgress p;
  for (const QString& key : keys) {
    const auto ref = courseItemRef(key);
    if (!ref || !courseItemShown(*ref)) continue;
    ++p.total;
    if (courseItemDone(*ref)) ++p.done;
  }
  return p;
}

std::optional<QString> landmarkItemKeyAt(const QString& boneId, const QString& name) {
  for (const LandmarkBone* group : LandmarkCatalog::current().groupsOf(boneId))
    if (group->name == name) return QStringLiteral("landmark:") + boneId + QLatin1Char('/') + landmarkSlug(name);
  return std::nullopt;
}

std::optional<QString> landmarkQuizKey(const CourseItemRef& ref) {
  if (ref.kind != CourseItemKind::landmark) return std::nullopt;
  const qsizetype slash = ref.id.indexOf(QLatin1Char('/'));
  if (slash < 0) return std::nullopt;
  return landmarkItemKeyAt(ref.id.left(slash), ref.id.mid(slash + 1));
}

QStringList chapterQuizKeys(const CourseChapter& chapter) {
  QStringList out;
  for (const QString& key : chapter.items()) {
    const auto ref = courseItemRef(key);
    if (!ref) continue;
    if (courseItemQuizzable(*ref)) out << key;
    else if (ref->kind == CourseItemKind::landmark)
      if (const auto k = landmarkQuizKey(*ref)) out << *k;
  }
  return out;
}

std::vector<StudyItemRef> resolveStudyItems(const QStringList& keys) {
  std::vector<StudyItemRef> out;
  const BodyCatalog* body = BodyCatalog::instance();
  QSet<QString> bonesOnModel;
  if (body)
    for (const Bone* b : body->bonesOnModel()) bonesOnModel.insert(b->id);
  for (const QString& key : keys) {
    const auto ref = courseItemRef(key);
    if (!ref) continue;
    switch (ref->kind) {
      case CourseItemKind::muscle:
        if (body && body->muscleById(ref->id)) out.push_back({key, {}, {}});
        break;
      case CourseItemKind::bone:
        if (bonesOnModel.contains(ref->id)) out.push_back({key, {}, {}});
        break;
      case CourseItemKind::animal:
        if (animalItemQuizzable(ref->id)) {
          const AnimalContent* animals = AnimalContent::loaded();
          const AnimalStructure* s = animals->structureById(ref->id);
          const AnimalSpecies* sp = animals->speciesById(s->species);
          out.push_back({key, s->species, sp ? ContentI18n::instance().translateText(sp->name) : s->species});
        }
        break;
      case CourseItemKind::landmark: {
        // A landmark study item: "landmark:<bone>/<slug>" of a landmark the catalog has.
        const qsizetype slash = ref->id.indexOf(QLatin1Char('/'));
        if (slash < 0) break;
        const QString bone = ref->id.left(slash);
        for (const LandmarkBone* group : LandmarkCatalog::current().groupsOf(bone))
          if (landmarkSlug(group->name) == ref->id.mid(slash + 1)) {
            out.push_back({key, {}, {}});
            break;
          }
        break;
      }
      default: break;
    }
  }
  return out;
}

std::vector<StudyItemRef> chapterQuizItems(const CourseChapter& chapter) {
  return resolveStudyItems(chapterQuizKeys(chapter));
}

std::vector<StudyItemRef> courseReviewItems(const Course& course) {
  QStringList keys;
  QSet<QString> seen;
  for (const auto& ch : course.chapters)
    for (const QString& k : chapterQuizKeys(*ch))
      if (!seen.contains(k)) {
        seen.insert(k);
        keys << k;
      }
  return resolveStudyItems(keys);
}

QString courseReviewGroup(const Course& course) { return QStringLiteral("course:") + course.id; }

std::vector<QuizMode> quizModesFor(const std::vector<StudyItemRef>& items) {
  bool anyAnimal = false, allLandmarks = !items.empty();
  for (const StudyItemRef& it : items) {
    if (it.isAnimal()) anyAnimal = true;
    if (!it.key.startsWith(QLatin1String("landmark:"))) allLandmarks = false;
  }
  if (anyAnimal) return {QuizMode::name, QuizMode::find};
  if (allLandmarks) return {QuizMode::name, QuizMode::type};
  return {QuizMode::name, QuizMode::find, QuizMode::type};
}

const CourseChapter* nextUnitOf(const Course& course) {
  for (const auto& ch : course.chapters)
    if (!courseProgressOf(ch->items()).complete()) return ch.get();
  return course.chapters.empty() ? nullptr : course.chapters.back().get();
}

QStringList recommendedCourseIds(std::optional<LearnerRole> role) {
  if (!role) return {};
  switch (*role) {
    case LearnerRole::medicine:
    case LearnerRole::physioStudent: return {QStringLiteral("medicine"), QStringLiteral("college-ap")};
    case LearnerRole::nursing: return {QStringLiteral("college-ap"), QStringLiteral("teas-hesi")};
    case LearnerRole::sportsScience:
      return {QStringLiteral("a-level-pe-ocr"), QStringLiteral("gcse-pe-aqa"), QStringLiteral("uk-fitness-l3")};
    case LearnerRole::vet: return {QStringLiteral("vtne"), QStringLiteral("acmgen314")};
    case LearnerRole::physio: return {QStringLiteral("medicine"), QStringLiteral("mblex")};
    case LearnerRole::massage: return {QStringLiteral("mblex"), QStringLiteral("uk-fitness-l3")};
    case LearnerRole::trainer: return {QStringLiteral("pt-cert-us"), QStringLiteral("uk-fitness-l3")};
    case LearnerRole::clinician: return {QStringLiteral("medicine")};
    case LearnerRole::curious: return {};
  }
  return {};
}

std::vector<const Course*> coursesForRole(std::optional<LearnerRole> role) {
  const CourseCatalog& catalog = CourseCatalog::current();
  const QStringList ids = recommendedCourseIds(role);
  std::vector<const Course*> out;
  for (const QString& id : ids)
    if (const Course* c = catalog.byId(id)) out.push_back(c);
  for (const auto& c : catalog.courses())
    if (!ids.contains(c->id)) out.push_back(c.get());
  return out;
}

int suggestedCourseCount(std::optional<LearnerRole> role) {
  if (!role) return 0;
  switch (*role) {
    case LearnerRole::sportsScience: return 3;
    case LearnerRole::clinician: return 1;
    case LearnerRole::curious: return 0;
    default: return 2;
  }
}

int suggestedCoursesShown(std::optional<LearnerRole> role) {
  const QStringList ids = recommendedCourseIds(role);
  int found = 0;
  for (const QString& id : ids)
    if (CourseCatalog::current().byId(id)) ++found;
  return std::min(found, suggestedCourseCount(role));
}

}  // namespace veltrisa
