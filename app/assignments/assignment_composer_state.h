#pragma once
// The assignment composer and its pickers: the composer's draft (title, message, sender,
// due date, mode, items, course source), the item picker's groups of muscles and bones, the
// course-unit list and the due-date bounds.
#include <QAbstractListModel>
#include <QDate>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <vector>

#include "app/assignments/assignment_records.h"
#include "app/shell/screen_launchers.h"

namespace veltrisa {

inline const QString kAssignmentComposerPage = QStringLiteral("assignment-composer");
inline const QString kAssignmentShareRoute = QStringLiteral("assignment-share");

// Stores the drafted assignment as sent (its item keys without repeats) and opens its share
// page; completes when the page closed. The hook of the shell's composer.
QFuture<void> createAssignmentFromDraft(const ComposerDraft& draft);
// The assignment a draft makes (a new id; texts trimmed; repeats of item keys dropped).
Assignment assignmentFromDraft(const ComposerDraft& draft);
// The share page's arguments for a sent assignment.
QVariantMap assignmentShareArguments(const Assignment& a);

class AssignmentComposerState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The page's arguments.
  Q_PROPERTY(QStringList items READ items WRITE setItems NOTIFY changed)
  Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY changed)
  Q_PROPERTY(QString mode READ mode WRITE setMode NOTIFY changed)
  Q_PROPERTY(QString source READ source WRITE setSource NOTIFY changed)
  // The fields.
  Q_PROPERTY(QString message READ message WRITE setMessage NOTIFY changed)
  Q_PROPERTY(QString sender READ sender WRITE setSender NOTIFY changed)
  Q_PROPERTY(bool hasDue READ hasDue NOTIFY changed)
  Q_PROPERTY(QString dueText READ dueText NOTIFY changed)
  Q_PROPERTY(QString countText READ countText NOTIFY changed)
  Q_PROPERTY(QString previewText READ previewText NOTIFY changed)
  Q_PROPERTY(bool canCreate READ canCreate NOTIFY changed)
  Q_PROPERTY(int itemCount READ itemCount NOTIFY changed)
 public:
  explicit AssignmentComposerState(QObject* parent = nullptr);

  QStringList items() const { return draft_.items; }
  void setItems(const QStringList& keys);
  QString title() const { return draft_.title; }
  void setTitle(const QString& t);
  QString mode() const { return nameOf(draft_.mode); }
  void setMode(const QString& m);
  QString source() const { return draft_.source.value_or(QString()); }
  void setSource(const QString& s);
  QString message() const { return draft_.message; }
  void setMessage(const QString& m);
  QString sender() const { return draft_.sender; }
  void setSender(const QString& s);
  bool hasDue() const { return draft_.due.has_value(); }
  QString dueText() const;
  QString countText() const;
  QString previewText() const;
  bool canCreate() const;
  int itemCount() const { return int(draft_.items.size()); }
  const ComposerDraft& draft() const { return draft_; }

  Q_INVOKABLE void pickItems();
  Q_INVOKABLE void pickChapter();
  Q_INVOKABLE void pickDueDate();
  Q_INVOKABLE void clearDue();
  Q_INVOKABLE void create();

 signals:
  void changed();
  // The title field should show this text (a course unit filled in a blank title).
  void titleReplaced(const QString& text);
  // The assignment was stored and its share page closed: the composer closes.
  void created();

 private:
  ComposerDraft draft_;
};

// The item picker: one group per muscle region, then one per limb's bones; rows are group
// headers and items, the items shown under an expanded group that matches the search.
class AssignmentItemPickerState : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QStringList initialKeys READ initialKeys WRITE setInitialKeys NOTIFY changed)
  Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY changed)
  Q_PROPERTY(QString countText READ countText NOTIFY changed)
  Q_PROPERTY(int chosenCount READ chosenCount NOTIFY changed)
 public:
  enum Role { KindRole = Qt::UserRole + 1, KeyRole, TitleRole, SubtitleRole, CheckRole, GroupRole, ExpandedRole };
  explicit AssignmentItemPickerState(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  QStringList initialKeys() const { return initial_; }
  void setInitialKeys(const QStringList& keys);
  QString search() const { return search_; }
  void setSearch(const QString& s);
  QString countText() const;
  int chosenCount() const { return int(chosen_.size()); }

  Q_INVOKABLE void toggleItem(const QString& key);
  Q_INVOKABLE void toggleGroup(int group);
  Q_INVOKABLE void toggleExpanded(int group);
  // The chosen keys in group and item order, then the chosen keys no group holds.
  Q_INVOKABLE QStringList result() const;
  // Closes the picker's route with the result.
  Q_INVOKABLE void finish();

  struct Group {
    QString title;
    QStringList keys;
    QStringList names;
  };
  const std::vector<Group>& groups() const { return groups_; }

 signals:
  void changed();

 private:
  struct Row {
    QString kind;  // "group" or "item"
    int group = 0;
    QString key, title, subtitle;
    int check = 0;  // 0 none, 1 some, 2 all
    bool expanded = false;
  };
  void rebuild();
  bool matches(const QString& name) const;
  std::vector<Group> groups_;
  std::vector<Row> rows_;
  QStringList initial_;
  QStringList chosen_;  // insertion order
  QSet<int> expanded_, collapsed_;
  QString search_;
};

// The course-unit sheet: each course (a heading) and its units with their quiz item count.
class CourseUnitChoiceModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
 public:
  enum Role { KindRole = Qt::UserRole + 1, TitleRole, SubtitleRole, EnabledRole, CourseRole, UnitRole };
  explicit CourseUnitChoiceModel(QObject* parent = nullptr);
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
  // Closes the sheet's route with the unit of the row (course, unit, item keys, title).
  Q_INVOKABLE void choose(int row);

 private:
  struct Row {
    QString kind, title, subtitle, course, unit;
    QStringList keys;
    bool enabled = true;
  };
  void rebuild();
  std::vector<Row> rows_;
};

// The due-date picker: the dates it offers and closing with one.
class DueDateChoice : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QDate first READ first WRITE setFirst NOTIFY changed)
  Q_PROPERTY(QDate last READ last WRITE setLast NOTIFY changed)
  Q_PROPERTY(QDate initial READ initial WRITE setInitial NOTIFY changed)
  Q_PROPERTY(QDate chosen READ chosen WRITE setChosen NOTIFY changed)
  Q_PROPERTY(QString chosenText READ chosenText NOTIFY changed)
 public:
  explicit DueDateChoice(QObject* parent = nullptr);
  QDate first() const { return first_; }
  void setFirst(const QDate& d);
  QDate last() const { return last_; }
  void setLast(const QDate& d);
  QDate initial() const { return initial_; }
  void setInitial(const QDate& d);
  QDate chosen() const { return chosen_; }
  void setChosen(const QDate& d);
  QString chosenText() const;
  Q_INVOKABLE bool allowed(int year, int month, int day) const;
  Q_INVOKABLE bool isChosen(int year, int month, int day) const;
  Q_INVOKABLE void chooseDay(int year, int month, int day);
  Q_INVOKABLE QString monthTitle(int year, int month) const;
  // Closes the picker's route with the chosen date.
  Q_INVOKABLE void finish();

 signals:
  void changed();

 private:
  QDate first_, last_, initial_, chosen_;
};

}  // namespace veltrisa
