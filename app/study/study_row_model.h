#pragma once
// The rows of a study list (topic rows, progress rows, missed items): a title with an
// optional subtitle, a count line and, for progress, how many of how many are done.
#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>
#include <vector>

namespace veltrisa {

struct StudyRow {
  QString key;  // what the row stands for: a region id, a limb, a species, an item key
  QString title;
  QString subtitle;
  QString countText;
  int done = 0;
  int total = 0;
  friend bool operator==(const StudyRow&, const StudyRow&) = default;
};

class StudyRowModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the page states")
  Q_PROPERTY(int count READ count NOTIFY countChanged)
 public:
  enum Role { KeyRole = Qt::UserRole + 1, TitleRole, SubtitleRole, CountTextRole, DoneRole, TotalRole, FractionRole };
  explicit StudyRowModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  int count() const { return int(rows_.size()); }
  const std::vector<StudyRow>& rows() const { return rows_; }
  // Replaces the rows; rows equal to the old ones leave the views untouched.
  void setRows(std::vector<StudyRow> rows);

 signals:
  void countChanged();

 private:
  std::vector<StudyRow> rows_;
};

}  // namespace veltrisa
