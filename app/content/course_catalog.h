#pragma once
// Courses: chapters and topics of study items for learner roles, with short text lessons.
#include <QFuture>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/content/content_json.h"

namespace veltrisa::content {

struct Course;

struct CourseTopic {
  QString title;
  QStringList items;
  std::optional<QString> gap, note, scope;
  QStringList lessons;
};

struct CourseChapter {
  const Course* course = nullptr;
  int index = 0;
  QString id, title;
  std::vector<CourseTopic> topics;
  // The distinct item keys of its topics, in order.
  QStringList items() const;
};

struct Course {
  QString id, title, mappedTo;
  QString notEndorsedBy;
  QString credit;
  std::optional<QString> note;
  QStringList species;
  bool pending = false;
  bool unreviewed = false;
  std::vector<std::unique_ptr<CourseChapter>> chapters;
  // The distinct item keys of all its chapters, chapter by chapter.
  QStringList items() const;
};

struct Lesson {
  QString title;
  QStringList paragraphs;
};

class CourseCatalog {
 public:
  // The published catalog, or an empty one (no courses, no lessons) while none is.
  static const CourseCatalog& current();
  static const CourseCatalog* instance();
  static void publish(const CourseCatalog* catalog);
  static std::unique_ptr<CourseCatalog> read(const Json& doc, const QString& file = QStringLiteral("courses.json"));

  const std::vector<std::unique_ptr<Course>>& courses() const { return courses_; }
  const std::vector<std::pair<QString, Lesson>>& lessons() const { return lessons_; }
  const Lesson* lesson(const QString& id) const;
  // The first course with the id; none for no id.
  const Course* byId(const std::optional<QString>& id) const;

 private:
  std::vector<std::unique_ptr<Course>> courses_;
  std::vector<std::pair<QString, Lesson>> lessons_;
};

QFuture<void> loadCourseCatalog();
const CourseCatalog& courseCatalog();

}  // namespace veltrisa::content
