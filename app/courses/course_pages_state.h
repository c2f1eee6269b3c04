#pragma once
// The states of the course screens: the course picker and the course list, one course's
// page with its units, and one unit's page with its quiz and its topic sections.
#include <QAbstractListModel>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <vector>

#include "app/courses/course_items.h"

namespace veltrisa {

// Route names of the course screens.
inline const QString kCoursesRoute = QStringLiteral("courses");
inline const QString kCourseListRoute = QStringLiteral("course-list");
inline const QString kCourseRoute = QStringLiteral("course");
inline const QString kCourseUnitRoute = QStringLiteral("course-unit");
inline const QString kQuizSetupRoute = QStringLiteral("quiz-setup");
inline const QString kAssignmentComposerRoute = QStringLiteral("assignment-composer");

// The courses to pick from: the courses suggested for the learner's role under their own
// heading, the others under a second heading, and "no course" last when offered.
class CoursePickerModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool offerNone READ offerNone WRITE setOfferNone NOTIFY offerNoneChanged)
 public:
  enum Role { KindRole = Qt::UserRole + 1, TitleRole, SubtitleRole, CourseIdRole, SelectedRole };
  struct Row {
    QString kind;  // "heading", "course" or "none"
    QString title, subtitle, courseId;
    bool selected = false;
  };
  explicit CoursePickerModel(QObject* parent = nullptr);
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
  bool offerNone() const { return offerNone_; }
  void setOfferNone(bool v);
  const std::vector<Row>& rows() const { return rows_; }

  // Makes the row's course (or no course) the current one. With openCourse, a chosen course
  // has its page pushed; answers whether it was (the picker's page closes either way).
  Q_INVOKABLE bool choose(int row, bool openCourse);

 public slots:
  void rebuild();
 signals:
  void offerNoneChanged();

 private:
  bool offerNone_ = true;
  std::vector<Row> rows_;
};

// The course list: the human courses, then the animal courses under their own heading.
class CourseListModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
 public:
  enum Role { KindRole = Qt::UserRole + 1, TitleRole, SubtitleRole, CourseIdRole };
  struct Row {
    QString kind;  // "heading" or "course"
    QString title, subtitle, courseId;
  };
  explicit CourseListModel(QObject* parent = nullptr);
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
  const std::vector<Row>& rows() const { return rows_; }
  Q_INVOKABLE void open(int row);
 public slots:
  void rebuild();

 private:
  std::vector<Row> rows_;
};

// One course: title, progress, the course review card, its units and what it is mapped to.
class CoursePageState : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString courseId READ courseId WRITE setCourseId NOTIFY changed)
  Q_PROPERTY(bool found READ found NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(double progress READ progress NOTIFY changed)
  Q_PROPERTY(QString progressText READ progressText NOTIFY changed)
  Q_PROPERTY(int reviewCount READ reviewCount NOTIFY changed)
  Q_PROPERTY(QString reviewSubtitle READ reviewSubtitle NOTIFY changed)
  Q_PROPERTY(QString unitCountText READ unitCountText NOTIFY changed)
  Q_PROPERTY(QString note READ note NOTIFY changed)
  Q_PROPERTY(QStringList aboutLines READ aboutLines NOTIFY changed)
  Q_PROPERTY(QStringList reviewNotes READ reviewNotes NOTIFY changed)
 public:
  enum Role { UnitIdRole = Qt::UserRole + 1, TitleRole, ProgressRole, ProgressTextRole, CompleteRole };
  struct Row {
    QString unitId, title, progressText;
    double progress = 0;
    bool complete = false;
  };
  explicit CoursePageState(QObject* parent = nullptr);
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  const QString& courseId() const { return courseId_; }
  void setCourseId(const QString& id);
  bool found() const { return course() != nullptr; }
  const content::Course* course() const;
  const QString& title() const { return title_; }
  double progress() const { return progress_; }
  const QString& progressText() const { return progressText_; }
  int reviewCount() const { return static_cast<int>(session_.size()); }
  const QString& reviewSubtitle() const { return reviewSubtitle_; }
  const QString& unitCountText() const { return unitCountText_; }
  const QString& note() const { return note_; }
  const QStringList& aboutLines() const { return aboutLines_; }
  const QStringList& reviewNotes() const { return reviewNotes_; }
  const std::vector<Row>& rows() const { return rows_; }
  const std::vector<StudyItemRef>& session() const { return session_; }

  Q_INVOKABLE void openUnit(int row);
  // Starts the course review over the session; nothing when it is empty.
  Q_INVOKABLE void startReview();
  Q_INVOKABLE void changeCourse();

 public slots:
  void rebuild();
 signals:
  void changed();

 private:
  QString courseId_, title_, progressText_, reviewSubtitle_, unitCountText_, note_;
  double progress_ = 0;
  QStringList aboutLines_, reviewNotes_;
  std::vector<Row> rows_;
  std::vector<StudyItemRef> session_;
};

// The course review session: the course's quiz items that are due today, then new ones up to
// the day's budget of new items for the course.
std::vector<StudyItemRef> courseReviewSession(const content::Course& course);

// One unit: its quiz and one section per topic (header, lessons, notes, entry rows), as
// flat rows.
class CourseUnitState : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString courseId READ courseId WRITE setCourseId NOTIFY changed)
  Q_PROPERTY(QString unitId READ unitId WRITE setUnitId NOTIFY changed)
  Q_PROPERTY(bool found READ found NOTIFY changed)
  Q_PROPERTY(QString courseTitle READ courseTitle NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(double progress READ progress NOTIFY changed)
  Q_PROPERTY(QString progressText READ progressText NOTIFY changed)
  Q_PROPERTY(int quizCount READ quizCount NOTIFY changed)
  Q_PROPERTY(QString quizScopeText READ quizScopeText NOTIFY changed)
  Q_PROPERTY(QStringList modes READ modes NOTIFY changed)
  Q_PROPERTY(QString mode READ mode WRITE setMode NOTIFY changed)
  Q_PROPERTY(bool canPlay READ canPlay NOTIFY changed)
  Q_PROPERTY(bool canBuildQuiz READ canBuildQuiz NOTIFY changed)
  Q_PROPERTY(bool canAssign READ canAssign NOTIFY changed)
 public:
  enum Role {
    KindRole = Qt::UserRole + 1,
    TitleRole,
    SubtitleRole,
    TextRole,
    DoneRole,
    DoneLabelRole,
    IconRole,
    FirstRole,
    LastRole,
    ItemKeyRole
  };
  struct Row {
    QString kind;  // "topic", "lesson", "note", "topicNote", "entry"
    QString title, subtitle, text, doneLabel, icon, itemKey;
    bool done = false, first = false, last = false;
  };
  explicit CourseUnitState(QObject* parent = nullptr);
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  const QString& courseId() const { return courseId_; }
  void setCourseId(const QString& id);
  const QString& unitId() const { return unitId_; }
  void setUnitId(const QString& id);
  const content::CourseChapter* chapter() const;
  bool found() const { return chapter() != nullptr; }
  const QString& courseTitle() const { return courseTitle_; }
  const QString& title() const { return title_; }
  double progress() const { return progress_; }
  const QString& progressText() const { return progressText_; }
  int quizCount() const { return static_cast<int>(quizItems_.size()); }
  const QString& quizScopeText() const { return quizScopeText_; }
  QStringList modes() const;
  // The mode the quiz plays: the chosen one when the unit offers it, else name.
  QString mode() const;
  QString storedMode() const;
  void setMode(const QString& mode);
  bool canPlay() const;
  bool canBuildQuiz() const;
  bool canAssign() const;
  const std::vector<Row>& rows() const { return rows_; }

  Q_INVOKABLE void playQuiz();
  Q_INVOKABLE void openQuizSetup();
  Q_INVOKABLE void shareAsAssignment();
  // Marks the row's item opened and opens its page.
  Q_INVOKABLE void openEntry(int row);

 public slots:
  void rebuild();
 signals:
  void changed();

 private:
  QString courseId_, unitId_, courseTitle_, title_, progressText_, quizScopeText_;
  double progress_ = 0;
  QuizMode mode_ = QuizMode::name;
  std::vector<StudyItemRef> quizItems_;
  std::vector<Row> rows_;
};

// The learner's current course where other pages show it: the card of the learn tab, the
// strip of the today page and the row of the settings. A current id the catalog does not
// hold counts as no course.
class CurrentCourseState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool hasCourse READ hasCourse NOTIFY changed)
  Q_PROPERTY(QString courseId READ courseId NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(double progress READ progress NOTIFY changed)
  Q_PROPERTY(QString progressText READ progressText NOTIFY changed)
  Q_PROPERTY(QString percentText READ percentText NOTIFY changed)
  Q_PROPERTY(QString continueText READ continueText NOTIFY changed)
  Q_PROPERTY(bool stripShown READ stripShown NOTIFY changed)
  Q_PROPERTY(QString stripLabel READ stripLabel NOTIFY changed)
 public:
  explicit CurrentCourseState(QObject* parent = nullptr);
  bool hasCourse() const { return !courseId_.isEmpty(); }
  const QString& courseId() const { return courseId_; }
  const QString& title() const { return title_; }
  double progress() const { return progress_; }
  const QString& progressText() const { return progressText_; }
  const QString& percentText() const { return percentText_; }
  // The continue line around the next unit's title; empty for a course without units.
  const QString& continueText() const { return continueText_; }
  // The strip shows only for a learner (intent learn) with a current course.
  bool stripShown() const { return stripShown_; }
  // What the strip is announced as: "Your course: <title>, <progress line>".
  const QString& stripLabel() const { return stripLabel_; }

  // The card's tap: the course's page, or the course choice (opening the chosen course).
  Q_INVOKABLE void open();
  // The settings row's tap: the course choice, which only closes after a choice.
  Q_INVOKABLE void change();

 public slots:
  void rebuild();
 signals:
  void changed();

 private:
  QString courseId_, title_, progressText_, percentText_, continueText_, stripLabel_;
  double progress_ = 0;
  bool stripShown_ = false;
};

// The display name and subtitle of a course item, and the route and arguments that open it;
// none for an item that names nothing that exists (or is not loaded).
struct CourseEntry {
  CourseItemRef ref;
  QString name, subtitle, icon;
  QString route;
  QVariantMap arguments;
};
std::optional<CourseEntry> courseEntryOf(const QString& key);

}  // namespace veltrisa
