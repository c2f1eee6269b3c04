#pragma once
// The search page's results as a list: section headers and entry rows in the page's order
// (conditions, muscles, bones, structures, close-up structures, animal structures), computed
// again at every change of the query from the one search index.
#include <QAbstractListModel>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <vector>

#include "app/atlas/search_index.h"

namespace veltrisa {

class SearchModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
  Q_PROPERTY(QString selectedMuscle READ selectedMuscle WRITE setSelectedMuscle NOTIFY selectedMuscleChanged)
  Q_PROPERTY(bool nothingMatches READ nothingMatches NOTIFY resultsChanged)
  Q_PROPERTY(int entryCount READ entryCount NOTIFY resultsChanged)
 public:
  enum Role { RowKindRole = Qt::UserRole + 1, TitleRole, SubtitleRole, CategoryRole, ItemIdRole, SelectedRole };
  Q_ENUM(Role)

  struct Row {
    bool header = false;
    QString title;
    QString subtitle;
    SearchCategory category = SearchCategory::muscle;
    QString id;
  };

  explicit SearchModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  const QString& query() const { return query_; }
  void setQuery(const QString& query);
  const QString& selectedMuscle() const { return selected_; }
  void setSelectedMuscle(const QString& id);
  bool nothingMatches() const { return rows_.empty(); }
  int entryCount() const;
  const std::vector<Row>& rows() const { return rows_; }

  // Opens the row's entry: a muscle in a wide window becomes the selected muscle.
  Q_INVOKABLE void activate(int row, bool wide);
  Q_INVOKABLE static bool isWide(double width);

  // The rows of a result set, headers in the current language.
  static std::vector<Row> rowsOf(const SearchResults& results);

 signals:
  void queryChanged();
  void selectedMuscleChanged();
  void resultsChanged();

 private:
  void refresh();
  QString query_;
  QString selected_;
  std::vector<Row> rows_;
};

}  // namespace veltrisa
