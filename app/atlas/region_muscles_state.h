#pragma once
// The muscles of one body region with what each does and whether the learner already knows
// it (a review box of 3 or more), as a list.
#include <QAbstractListModel>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <vector>

#include "app/userdata/review_store.h"  // kKnownBox: known from this review box on

namespace veltrisa {

class RegionMusclesModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString regionId READ regionId WRITE setRegionId NOTIFY regionChanged)
  Q_PROPERTY(QString regionName READ regionName NOTIFY regionChanged)
  Q_PROPERTY(QString practiseLabel READ practiseLabel NOTIFY regionChanged)
  Q_PROPERTY(bool quizAvailable READ quizAvailable NOTIFY regionChanged)
  Q_PROPERTY(QString selectedMuscle READ selectedMuscle WRITE setSelectedMuscle NOTIFY selectedMuscleChanged)
 public:
  enum Role { TitleRole = Qt::UserRole + 1, SubtitleRole, ItemIdRole, KnownRole, SelectedRole };

  struct Row {
    QString id, title, subtitle;
    bool known = false;
  };

  explicit RegionMusclesModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  const QString& regionId() const { return regionId_; }
  void setRegionId(const QString& id);
  const QString& regionName() const { return regionName_; }
  QString practiseLabel() const;
  // The quiz page exists in the screen table.
  bool quizAvailable() const;
  const QString& selectedMuscle() const { return selected_; }
  void setSelectedMuscle(const QString& id);
  const std::vector<Row>& rows() const { return rows_; }
  // The study item keys of the region's muscles, in catalog order.
  QStringList itemKeys() const;

  Q_INVOKABLE void activate(int row, bool wide);
  // Starts the name-it quiz over the whole region.
  Q_INVOKABLE void practise();

 public slots:
  void rebuild();

 signals:
  void regionChanged();
  void selectedMuscleChanged();

 private:
  QString regionId_;
  QString regionName_;
  QString selected_;
  std::vector<Row> rows_;
};

}  // namespace veltrisa
