#pragma once
// The reference lists: every condition by body area, every structure of one body system by
// group, and the branch sheet of a vessel or nerve segment.
#include <QAbstractListModel>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <vector>

namespace veltrisa {

struct BranchNode;

// Rows of a grouped list: headings and entries that open a page.
class ReferenceRowModel : public QAbstractListModel {
  Q_OBJECT
  QML_ANONYMOUS
 public:
  enum Roles { HeadingRole = Qt::UserRole + 1, TitleRole, SubtitleRole, ItemIdRole, RouteRole };
  struct Row {
    bool heading = false;
    QString title, subtitle, itemId, route;
  };
  using QAbstractListModel::QAbstractListModel;
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
  void reset(std::vector<Row> rows);
  const std::vector<Row>& rows() const { return rows_; }

 private:
  std::vector<Row> rows_;
};

class ConditionsPageState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString notice READ notice NOTIFY changed)
  Q_PROPERTY(ReferenceRowModel* rows READ rows CONSTANT)
 public:
  explicit ConditionsPageState(QObject* parent = nullptr);
  QString title() const;
  QString notice() const;
  ReferenceRowModel* rows() { return &rows_; }
  // The conditions tile's line: how many conditions the content holds (0 before loading).
  Q_INVOKABLE static QString countLine();

 signals:
  void changed();

 private:
  void rebuild();
  ReferenceRowModel rows_;
};

// The item id is the system key ("organ", "artery", "vein", "nerve", "ligament", "lymphatic").
class SystemStructuresPageState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString itemId READ itemId WRITE setItemId NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(ReferenceRowModel* rows READ rows CONSTANT)
 public:
  explicit SystemStructuresPageState(QObject* parent = nullptr);
  QString itemId() const { return system_; }
  void setItemId(const QString& system);
  QString title() const { return title_; }
  ReferenceRowModel* rows() { return &rows_; }

 signals:
  void changed();

 private:
  void rebuild();
  QString system_, title_;
  ReferenceRowModel rows_;
};

// The branch sheet: the chain a segment comes from, the segment, and up to nine generations
// of the segments that leave it. Choosing a row makes it current and lights its branches on
// the atlas.
class BranchSheetState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString itemId READ itemId WRITE setItemId NOTIFY changed)
  Q_PROPERTY(bool found READ found NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString chainCaption READ chainCaption NOTIFY changed)
  // [{nodeId, name, level, kind ("chain", "current", "below"), notDrawn}]
  Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
  Q_PROPERTY(bool noBranches READ noBranches NOTIFY changed)
  Q_PROPERTY(QString notDrawnNote READ notDrawnNote NOTIFY changed)
  Q_PROPERTY(QString noBranchesText READ noBranchesText NOTIFY changed)
 public:
  static constexpr int kMaxDepth = 8;
  explicit BranchSheetState(QObject* parent = nullptr);
  QString itemId() const { return current_; }
  void setItemId(const QString& nodeId);
  bool found() const { return found_; }
  QString title() const { return title_; }
  QString chainCaption() const { return caption_; }
  QVariantList rows() const { return rows_; }
  bool noBranches() const { return noBranches_; }
  QString notDrawnNote() const;
  QString noBranchesText() const;
  // Makes the node current and shows its branch highlight on the atlas.
  Q_INVOKABLE void choose(const QString& nodeId);

 signals:
  void changed();
  void chosen(const QString& nodeId);

 private:
  void rebuild();
  QString current_, title_, caption_;
  QVariantList rows_;
  bool found_ = false, noBranches_ = false;
};

}  // namespace veltrisa
