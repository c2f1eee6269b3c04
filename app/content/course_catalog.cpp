#include "app/content/course_catalog.h"

#include <QSet>

#include "app/content/catalog_builds.h"
#include "app/shell/async.h"

namespace veltrisa::content {
namespace {

const CourseCatalog*& slot() {
  static const CourseCatalog* published = nullptr;
  return published;
}

void appendDistinct(QStringList& out, QSet<QString>& seen, const QStringList& keys) {
  for (const QString& k : keys)
    if (!seen.contains(k)) {
      seen.insert(k);
      out << k;
    }
}

CourseTopic readTopic(const Json& o, const Where& w) {
  (void)text(o, "id", w);
  CourseTopic t;
  t.title = text(o, "title", w);
  t.items = optTexts(o, "items", w);
  t.gap = optText(o, "gap", w);
  t.note = optText(o, "note", w);
  t.scope = optText(o, "scope", w);
  t.lessons = optTexts(o, "lesson", w);
  return t;
}

std::unique_ptr<Course> readCourse(const Json& o, const Where& w) {
  if (!o.is_object()) w.fail(QStringLiteral("expected a course object"));
  auto c = std::make_unique<Course>();
  c->id = text(o, "id", w);
  c->title = text(o, "title", w);
  c->mappedTo = text(o, "mappedTo", w);
  if (auto n = optText(o, "notEndorsedBy", w)) c->notEndorsedBy = *n;
  else c->notEndorsedBy = textOr(o, "body", QString(), w);
  c->credit = textOr(o, "credit", QString(), w);
  c->note = optText(o, "note", w);
  (void)optTexts(o, "country", w);
  (void)optTexts(o, "audience", w);
  (void)optText(o, "level", w);
  c->species = optTexts(o, "species", w);
  c->pending = isReviewValue(o, "pending");
  c->unreviewed = isReviewValue(o, "unreviewed");
  const Json& units = list(o, "units", w);
  for (std::size_t i = 0; i < units.size(); ++i) {
    const Where uw = w.key("units").index(i);
    if (!units[i].is_object()) uw.fail(QStringLiteral("expected a chapter object"));
    auto ch = std::make_unique<CourseChapter>();
    ch->course = c.get();
    ch->index = int(i);
    ch->id = text(units[i], "id", uw);
    ch->title = text(units[i], "title", uw);
    (void)optText(units[i], "ref", uw);
    const Json& topics = list(units[i], "topics", uw);
    for (std::size_t k = 0; k < topics.size(); ++k) {
      const Where tw = uw.key("topics").index(k);
      if (!topics[k].is_object()) tw.fail(QStringLiteral("expected a topic object"));
      ch->topics.push_back(readTopic(topics[k], tw));
    }
    c->chapters.push_back(std::move(ch));
  }
  return c;
}

}  // namespace

QStringList CourseChapter::items() const {
  QStringList out;
  QSet<QString> seen;
  for (const auto& t : topics) appendDistinct(out, seen, t.items);
  return out;
}

QStringList Course::items() const {
  QStringList out;
  QSet<QString> seen;
  for (const auto& ch : chapters) appendDistinct(out, seen, ch->items());
  return out;
}

const CourseCatalog* CourseCatalog::instance() { return slot(); }
void CourseCatalog::publish(const CourseCatalog* catalog) { slot() = catalog; }
const CourseCatalog& CourseCatalog::current() {
  static const CourseCatalog empty;
  return slot() ? *slot() : empty;
}
const CourseCatalog& courseCatalog() { return CourseCatalog::current(); }

const Lesson* CourseCatalog::lesson(const QString& id) const {
  for (const auto& [key, l] : lessons_)
    if (key == id) return &l;
  return nullptr;
}

const Course* CourseCatalog::byId(const std::optional<QString>& id) const {
  if (!id) return nullptr;
  for (const auto& c : courses_)
    if (c->id == *id) return c.get();
  return nullptr;
}

std::unique_ptr<CourseCatalog> CourseCatalog::read(const Json& doc, const QString& file) {
  Where root(file);
  auto cat = std::make_unique<CourseCatalog>();
  const Json& courses = list(doc, "courses", root);
  for (std::size_t i = 0; i < courses.size(); ++i) cat->courses_.push_back(readCourse(courses[i], root.key("courses").index(i)));
  if (!isAbsent(doc, "lessons")) {
    const Json lessons = object(doc, "lessons", root);
    for (const Json::Member& m : lessons.members()) {
      const std::string key(m.key);
      const Where lw = root.key("lessons").key(key.c_str());
      if (!m.value.is_object()) lw.fail(QStringLiteral("expected a lesson object"));
      cat->lessons_.emplace_back(QString::fromStdString(key),
                                 Lesson{text(m.value, "title", lw), texts(m.value, "paragraphs", lw)});
    }
  }
  return cat;
}

QFuture<void> loadCourseCatalog() {
  if (CourseCatalog::instance()) return async::ready();
  try {
    CourseCatalog::publish(builtCatalog<CourseCatalog>().release());
    return async::ready();
  } catch (const std::exception& e) {
    return async::failed(QString::fromUtf8(e.what()));
  }
}

}  // namespace veltrisa::content
