#pragma once
// The learner's current course and the course items opened from course screens, stored as
// "course.v1": {"course": id or null, "opened": [item keys in the order they were opened]}.
#include <QFuture>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/prefs/pref_slot.h"

namespace veltrisa {

inline const QString kCourseStoreKey = QStringLiteral("course.v1");

class CourseStore : public QObject {
  Q_OBJECT
 public:
  explicit CourseStore(prefs::StoreRef preferences = nullptr);

  // The app-wide store (an in-memory one until start-up restores the stored one).
  static CourseStore& instance();
  static void install(CourseStore* store);

  const std::optional<QString>& course() const { return course_; }
  const QStringList& opened() const { return opened_; }
  bool isOpened(const QString& itemKey) const { return openedSet_.contains(itemKey); }

  // Sets the current course (none for no course), saves and notifies.
  void setCourse(const std::optional<QString>& id);
  // Adds the key to the opened items; saves and notifies only when it was not there yet.
  void markOpened(const QString& itemKey);

  // Reads a stored "course.v1" text. What cannot be read is left out; answers what went
  // wrong, if anything (what was read before stays).
  std::optional<QString> restore(const QString& text);
  // The "course.v1" text of the current state.
  QString storedText() const;
  // Writes "course.v1" (when there is a preference store), then notifies.
  void save();
  userdata::PrefSlot& slot() { return slot_; }

 signals:
  void changed();

 private:
  userdata::PrefSlot slot_;
  std::optional<QString> course_;
  QStringList opened_;
  QSet<QString> openedSet_;
  nlohmann::ordered_json stored_;
};

// Start-up loader: restores the store from the preferences and installs it; never fails.
QFuture<void> loadCourseStore();

}  // namespace veltrisa
