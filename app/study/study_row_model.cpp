#include "app/study/study_row_model.h"

#include "app/study/study_progress.h"

namespace veltrisa {

QVariant StudyRowModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= int(rows_.size())) return {};
  const StudyRow& r = rows_[std::size_t(index.row())];
  switch (role) {
    case KeyRole: return r.key;
    case Qt::DisplayRole:
    case TitleRole: return r.title;
    case SubtitleRole: return r.subtitle;
    case CountTextRole: return r.countText;
    case DoneRole: return r.done;
    case TotalRole: return r.total;
    case FractionRole: return progressFraction(r.done, r.total);
    default: return {};
  }
}

QHash<int, QByteArray> StudyRowModel::roleNames() const {
  return {{KeyRole, "key"},         {TitleRole, "title"}, {SubtitleRole, "subtitle"}, {CountTextRole, "countText"},
          {DoneRole, "done"},       {TotalRole, "total"}, {FractionRole, "fraction"}};
}

void StudyRowModel::setRows(std::vector<StudyRow> rows) {
  if (rows == rows_) return;
  const bool sameSize = rows.size() == rows_.size();
  if (sameSize) {
    rows_ = std::move(rows);
    if (!rows_.empty()) emit dataChanged(index(0), index(int(rows_.size()) - 1));
    return;
  }
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
  emit countChanged();
}

}  // namespace veltrisa
