#pragma once
// The packs page: every model pack with its size and state, what is stored on the device,
// download one or all, remove, and the mobile-data permission for background downloads.
#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace veltrisa {

class PackStore;
struct PackEntry;

// One row per visible pack; progress follows the pack's running job.
class PackListModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the packs page")
  Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
 public:
  enum Role { IdRole = Qt::UserRole + 1, NameRole, SectionRole, StatusRole, HasJobRole, ProgressRole, FractionRole, ActionRole, FirstOfSectionRole };
  explicit PackListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(ids_.size()); }
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  void setStore(PackStore* store) { store_ = store; }
  void setIds(const QStringList& ids);
  const QStringList& ids() const { return ids_; }
  // The row's action: "download", "remove", "cancel" or "" (none).
  QString actionOf(const QString& id) const;
  QString statusOf(const QString& id) const;

 signals:
  void countChanged();

 private:
  void followJobs();
  QPointer<PackStore> store_;
  QStringList ids_;
  QList<QMetaObject::Connection> follows_;
};

class PackPageState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(veltrisa::PackListModel* packs READ packs CONSTANT)
  Q_PROPERTY(QString storageText READ storageText NOTIFY changed)
  Q_PROPERTY(bool showDownloadAll READ showDownloadAll NOTIFY changed)
  Q_PROPERTY(QString downloadAllText READ downloadAllText NOTIFY changed)
  Q_PROPERTY(bool cellular READ cellular NOTIFY changed)
  Q_PROPERTY(QString unavailableText READ unavailableText NOTIFY changed)
  Q_PROPERTY(QString message READ message NOTIFY messageChanged)
  Q_PROPERTY(bool asking READ asking NOTIFY questionChanged)
  Q_PROPERTY(QString questionText READ questionText NOTIFY questionChanged)
  Q_PROPERTY(QString questionOk READ questionOk NOTIFY questionChanged)
 public:
  static constexpr int kMessageMs = 4000;
  static constexpr qint64 kAskAbove = 20'000'000;

  explicit PackPageState(QObject* parent = nullptr);
  void setStore(PackStore* store);

  PackListModel* packs() { return &model_; }
  QString storageText() const;
  bool showDownloadAll() const;
  QString downloadAllText() const;
  bool cellular() const;
  QString unavailableText() const;
  const QString& message() const { return message_; }
  bool asking() const { return bool(pendingAnswer_); }
  const QString& questionText() const { return questionText_; }
  const QString& questionOk() const { return questionOk_; }

  // The packs the page lists, in their order.
  QStringList visibleIds() const;
  // The ids "Download all" fetches.
  QStringList downloadAllIds() const;

  Q_INVOKABLE void downloadOne(const QString& id);
  Q_INVOKABLE void downloadAll();
  Q_INVOKABLE void confirmRemove(const QString& id);
  Q_INVOKABLE void cancel(const QString& id);
  Q_INVOKABLE void setCellular(bool on);
  // The answer to the open question (the dialog's filled button, or false for "Cancel").
  Q_INVOKABLE void answer(bool yes);
  void showMessage(const QString& text);

 signals:
  void changed();
  void messageChanged();
  void questionChanged();

 private:
  void rebuild();
  void ask(const QString& text, const QString& ok, std::function<void(bool)> then);
  void confirmNetwork(qint64 bytes, std::function<void(bool)> then);
  void downloadEach(QStringList ids, int index, qint64 total);

  QPointer<PackStore> store_;
  PackListModel model_;
  QString message_;
  QTimer messageTimer_;
  QString questionText_, questionOk_;
  std::function<void(bool)> pendingAnswer_;
};

}  // namespace veltrisa
