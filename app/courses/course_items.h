#pragma once
// What a course item key names and how it counts: its reference, whether it is shown,
// whether a quiz can ask it, the progress of a list of keys, a unit's quiz keys and the
// study items they resolve to, and the courses suggested for a learner role.
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "app/content/course_catalog.h"
#include "app/shell/enums.h"
#include "app/shell/screen_launchers.h"

namespace veltrisa {

QString courseItemKindName(CourseItemKind kind);

struct CourseItemRef {
  QString key;
  CourseItemKind kind = CourseItemKind::muscle;
  QString id;
};

struct CourseProgress {
  int done = 0;
  int total = 0;
  bool complete() const { return total >= 1 && done >= total; }
  // round(done / total × 100), halves away from zero; 0 without items.
  int percent() const;
};

// A review card counts as known from this box on.
inline constexpr int kCourseKnownBox = 3;

std::optional<CourseItemRef> courseItemRef(const QString& key);
bool courseItemShown(const CourseItemRef& ref);
bool animalItemQuizzable(const QString& id);
bool courseItemQuizzable(const CourseItemRef& ref);
// Whether the item counts as done: a known review card for quizzable items, opened from a
// course screen for the others.
bool courseItemDone(const CourseItemRef& ref);
CourseProgress courseProgressOf(const QStringList& keys);

// The landmark study item key ("landmark:<bone>/<slug>") of a landmark named in a course
// ("landmark:<bone>/<English name>"), when the bone has such a landmark.
std::optional<QString> landmarkQuizKey(const CourseItemRef& ref);
std::optional<QString> landmarkItemKeyAt(const QString& boneId, const QString& name);

QStringList chapterQuizKeys(const content::CourseChapter& chapter);
// The study items of the keys, in order; keys that name nothing quizzable are left out.
std::vector<StudyItemRef> resolveStudyItems(const QStringList& keys);
std::vector<StudyItemRef> chapterQuizItems(const content::CourseChapter& chapter);
// Every unit's quiz keys, first occurrence kept, resolved.
std::vector<StudyItemRef> courseReviewItems(const content::Course& course);
// The review group of a course's new cards: "course:" and its id.
QString courseReviewGroup(const content::Course& course);

// name and find with animal items; name and type when all are landmarks; else all three.
std::vector<QuizMode> quizModesFor(const std::vector<StudyItemRef>& items);

// The first unit that is not complete, else the last; none for a course without units.
const content::CourseChapter* nextUnitOf(const content::Course& course);

// The role's recommended course ids, in order.
QStringList recommendedCourseIds(std::optional<LearnerRole> role);
// The recommended courses the catalog holds, then every other course in catalog order.
std::vector<const content::Course*> coursesForRole(std::optional<LearnerRole> role);
int suggestedCourseCount(std::optional<LearnerRole> role);
// How many of coursesForRole's first courses are recommended ones: the suggested count, but
// never a course the role does not recommend.
int suggestedCoursesShown(std::optional<LearnerRole> role);

}  // namespace veltrisa
