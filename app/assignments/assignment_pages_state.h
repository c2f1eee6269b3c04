#pragma once
// The states behind the assignment pages: the lists of received and sent assignments and
// of results, one received assignment with its play and send actions, one result, the
// results of one sent assignment, and the share page's actions (link, e-mail, picture).
#include <QAbstractListModel>
#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QUrl>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <vector>

#include "app/assignments/assignment_records.h"
#include "app/assignments/assignment_store.h"
#include "app/shell/screen_launchers.h"
#include "app/study/study_item.h"

namespace veltrisa {

// Rows of one of the three lists ("received", "sent", "results"), newest first; `limit`
// cuts the list (0: all); `assignmentId` keeps only the results of one assignment.
class AssignmentListModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY changed)
  Q_PROPERTY(int limit READ limit WRITE setLimit NOTIFY changed)
  Q_PROPERTY(QString assignmentId READ assignmentId WRITE setAssignmentId NOTIFY changed)
  Q_PROPERTY(int count READ count NOTIFY changed)
 public:
  enum Role {
    IdRole = Qt::UserRole + 1,
    TitleRole,
    SubtitleRole,
    OverdueRole,
    CompleteRole,
    ProgressRole,
    PercentRole,
    NameRole,
    SerialRole
  };
  explicit AssignmentListModel(QObject* parent = nullptr);
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  QString kind() const { return kind_; }
  void setKind(const QString& k);
  int limit() const { return limit_; }
  void setLimit(int n);
  QString assignmentId() const { return assignmentId_; }
  void setAssignmentId(const QString& id);
  int count() const { return int(rows_.size()); }

  Q_INVOKABLE void open(int row);

 signals:
  void changed();

 private:
  struct Row {
    QString id, title, subtitle, name;
    bool overdue = false, complete = false;
    double progress = 0;
    int percent = 0, serial = 0;
  };
  void rebuild();
  QString kind_ = QStringLiteral("received");
  QString assignmentId_;
  int limit_ = 0;
  std::vector<Row> rows_;
};

// What the assignments section and page show about the two stores.
class AssignmentsOverview : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(int receivedCount READ receivedCount NOTIFY changed)
  Q_PROPERTY(int sentCount READ sentCount NOTIFY changed)
  Q_PROPERTY(int resultCount READ resultCount NOTIFY changed)
  Q_PROPERTY(bool anything READ anything NOTIFY changed)
  Q_PROPERTY(QString resultsLine READ resultsLine NOTIFY changed)
  Q_PROPERTY(bool canOpenLink READ canOpenLink CONSTANT)
 public:
  explicit AssignmentsOverview(QObject* parent = nullptr);
  int receivedCount() const;
  int sentCount() const;
  int resultCount() const;
  bool anything() const { return receivedCount() + sentCount() + resultCount() > 0; }
  QString resultsLine() const;
  bool canOpenLink() const;
  Q_INVOKABLE void openAssignmentsPage();
  Q_INVOKABLE void openComposer();
  Q_INVOKABLE void openLinkDialog();
 signals:
  void changed();
};

// Item rows: a label and a state ("todo", "right", "wrong", "missing").
class ItemStateListModel : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Role { LabelRole = Qt::UserRole + 1, StateRole, StateTextRole };
  using QAbstractListModel::QAbstractListModel;
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
  void setRows(std::vector<std::pair<QString, ResultItemState>> rows);
  const std::vector<std::pair<QString, ResultItemState>>& rows() const { return rows_; }

 private:
  std::vector<std::pair<QString, ResultItemState>> rows_;
};

class ReceivedAssignmentState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString assignmentId READ assignmentId WRITE setAssignmentId NOTIFY changed)
  Q_PROPERTY(bool exists READ exists NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString infoLine READ infoLine NOTIFY changed)
  Q_PROPERTY(QString message READ message NOTIFY changed)
  Q_PROPERTY(double progress READ progress NOTIFY changed)
  Q_PROPERTY(QString progressText READ progressText NOTIFY changed)
  Q_PROPERTY(bool hasAttempt READ hasAttempt NOTIFY changed)
  Q_PROPERTY(QString lastRunText READ lastRunText NOTIFY changed)
  Q_PROPERTY(QString playLabel READ playLabel NOTIFY changed)
  Q_PROPERTY(bool canPlay READ canPlay NOTIFY changed)
  Q_PROPERTY(int missingCount READ missingCount NOTIFY changed)
  Q_PROPERTY(QString missingText READ missingText NOTIFY changed)
  Q_PROPERTY(QObject* items READ items CONSTANT)
  Q_PROPERTY(QString lastLearnerName READ lastLearnerName NOTIFY changed)
 public:
  explicit ReceivedAssignmentState(QObject* parent = nullptr);
  QString assignmentId() const { return id_; }
  void setAssignmentId(const QString& id);
  bool exists() const { return entry() != nullptr; }
  QString title() const;
  QString infoLine() const;
  QString message() const;
  double progress() const;
  QString progressText() const;
  bool hasAttempt() const;
  QString lastRunText() const;
  QString playLabel() const;
  bool canPlay() const { return !available_.empty(); }
  int missingCount() const { return missing_; }
  QString missingText() const;
  QObject* items() { return &items_; }
  QString lastLearnerName() const;
  const ItemStateListModel& itemRows() const { return items_; }

  // Runs the assignment as a tracked attempt over its available items, shuffled; a complete
  // attempt asks to send the results (`sendOffered`).
  Q_INVOKABLE void play();
  // Builds the result of the latest attempt with the name and opens its share page.
  Q_INVOKABLE void sendResults(const QString& name);
  Q_INVOKABLE void remove();
  // The arguments of the results share page for the latest attempt, empty without one.
  QVariantMap resultShareArguments(const QString& name) const;

 signals:
  void changed();
  void sendOffered();

 private:
  const ReceivedAssignment* entry() const;
  void rebuild();
  QString id_;
  std::vector<StudyItem> available_;
  int missing_ = 0;
  ItemStateListModel items_;
};

// One stored result (by its serial) or a result carried by a payload (the share page).
class ResultViewState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(int serial READ serial WRITE setSerial NOTIFY changed)
  Q_PROPERTY(QString payload READ payload WRITE setPayload NOTIFY changed)
  Q_PROPERTY(bool valid READ valid NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString name READ name NOTIFY changed)
  Q_PROPERTY(QString displayName READ displayName NOTIFY changed)
  Q_PROPERTY(int percent READ percent NOTIFY changed)
  Q_PROPERTY(double fraction READ fraction NOTIFY changed)
  Q_PROPERTY(QString cardLine READ cardLine NOTIFY changed)
  Q_PROPERTY(QString weakLine READ weakLine NOTIFY changed)
  Q_PROPERTY(QString weakLabels READ weakLabels NOTIFY changed)
  Q_PROPERTY(QString scoreText READ scoreText NOTIFY changed)
  Q_PROPERTY(QString timeText READ timeText NOTIFY changed)
  Q_PROPERTY(QString dateText READ dateText NOTIFY changed)
  Q_PROPERTY(QString note READ note NOTIFY changed)
  Q_PROPERTY(QObject* items READ items CONSTANT)
 public:
  explicit ResultViewState(QObject* parent = nullptr);
  int serial() const { return serial_; }
  void setSerial(int s);
  QString payload() const { return payload_; }
  void setPayload(const QString& p);
  bool valid() const { return result_.has_value(); }
  QString title() const;
  QString name() const;
  QString displayName() const;
  int percent() const;
  double fraction() const;
  QString cardLine() const;
  QString weakLine() const;
  QString weakLabels() const;
  QString scoreText() const;
  QString timeText() const;
  QString dateText() const;
  QString note() const;
  QObject* items() { return &items_; }

  Q_INVOKABLE void share();
  Q_INVOKABLE void remove();

 signals:
  void changed();

 private:
  void rebuild();
  int serial_ = 0;
  QString payload_;
  StoredResultRef stored_;
  std::optional<AssignmentResult> result_;
  ItemStateListModel items_;
};

// The results of one sent assignment.
class AssignmentResultsState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString assignmentId READ assignmentId WRITE setAssignmentId NOTIFY changed)
  Q_PROPERTY(bool exists READ exists NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString infoLine READ infoLine NOTIFY changed)
  Q_PROPERTY(int resultCount READ resultCount NOTIFY changed)
  Q_PROPERTY(int average READ average NOTIFY changed)
  Q_PROPERTY(QString summaryLine READ summaryLine NOTIFY changed)
  Q_PROPERTY(QObject* missed READ missed CONSTANT)
 public:
  explicit AssignmentResultsState(QObject* parent = nullptr);
  QString assignmentId() const { return id_; }
  void setAssignmentId(const QString& id);
  bool exists() const { return assignment_.has_value(); }
  QString title() const { return assignment_ ? assignment_->title : QString(); }
  QString infoLine() const;
  int resultCount() const;
  int average() const;
  QString summaryLine() const;
  QObject* missed() { return &missed_; }
  Q_INVOKABLE void shareAgain();
  Q_INVOKABLE void remove();
 signals:
  void changed();

 private:
  void rebuild();
  QString id_;
  std::optional<Assignment> assignment_;
  ItemStateListModel missed_;
};

// The share page's actions: copy the link, mail the text, copy or save the result picture.
class AssignmentShareActions : public QObject {
  Q_OBJECT
  QML_ELEMENT
 public:
  explicit AssignmentShareActions(QObject* parent = nullptr) : QObject(parent) {}
  Q_INVOKABLE void copyLink(const QString& link);
  Q_INVOKABLE void mail(const QString& subject, const QString& body);
  // Renders the item (a result card) at three times its size and keeps the PNG bytes;
  // `pictureReady` follows (empty bytes when it could not be rendered).
  Q_INVOKABLE void capture(QQuickItem* item);
  Q_INVOKABLE void copyPicture();
  const QByteArray& png() const { return png_; }
 signals:
  void pictureReady(bool ok);

 private:
  QByteArray png_;
};

// PNG bytes of an image; empty when encoding fails.
QByteArray encodePng(const QImage& image);

// Installs the hooks that the study room needs of this room (opening the composer).
void installAssignmentHooks();
// The shell's attempt tracker hook: a tracker over the items' keys.
std::shared_ptr<AttemptTracking> makeAttemptTracker(const std::vector<StudyItemRef>& items);

}  // namespace veltrisa
