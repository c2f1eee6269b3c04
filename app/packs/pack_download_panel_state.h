#pragma once
// The download panel: downloads a list of packs in the foreground and says why it waits,
// how far it is and what went wrong, with the buttons to go on, try again or cancel.
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include "app/shell/enums.h"

namespace veltrisa {

class PackStore;
class PackDownloadJob;

class PackDownloadPanelState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QStringList packIds READ packIds WRITE setPackIds NOTIFY packIdsChanged)
  Q_PROPERTY(QString cancelLabel READ cancelLabel WRITE setCancelLabel NOTIFY changed)
  Q_PROPERTY(QString phase READ phaseName NOTIFY changed)
  Q_PROPERTY(QString iconName READ iconName NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString message READ message NOTIFY changed)
  Q_PROPERTY(bool showProgress READ showProgress NOTIFY changed)
  Q_PROPERTY(QString progressText READ progressText NOTIFY progressChanged)
  Q_PROPERTY(double fraction READ fraction NOTIFY progressChanged)
  Q_PROPERTY(bool indeterminate READ indeterminate NOTIFY progressChanged)
  Q_PROPERTY(QString onceNote READ onceNote NOTIFY changed)
  Q_PROPERTY(bool showDownloadNow READ showDownloadNow NOTIFY changed)
  Q_PROPERTY(bool showTryAgain READ showTryAgain NOTIFY changed)
  Q_PROPERTY(QString cancelText READ cancelText NOTIFY changed)
 public:
  static constexpr qint64 kAskAbove = 20'000'000;  // bytes on mobile data that need a yes

  explicit PackDownloadPanelState(QObject* parent = nullptr);
  // Tests put in their own store.
  void setStore(PackStore* store);

  const QStringList& packIds() const { return packIds_; }
  void setPackIds(const QStringList& ids);
  const QString& cancelLabel() const { return cancelLabel_; }
  void setCancelLabel(const QString& label);

  PackDownloadPhase phase() const { return phase_; }
  bool unavailable() const { return unavailable_; }
  QString phaseName() const;
  QString iconName() const;
  QString title() const;
  QString message() const;
  bool showProgress() const;
  QString progressText() const;
  double fraction() const;
  bool indeterminate() const;
  QString onceNote() const;
  bool showDownloadNow() const { return !unavailable_ && phase_ == PackDownloadPhase::askCellular; }
  bool showTryAgain() const;
  QString cancelText() const;
  qint64 bytesNeeded() const { return bytesNeeded_; }
  qint64 bytesDone() const;

  // The network question, then the downloads (also "Try again").
  Q_INVOKABLE void start();
  // "Download now": downloads without storing a permission.
  Q_INVOKABLE void run();
  Q_INVOKABLE void cancel();

 signals:
  void packIdsChanged();
  void changed();
  void progressChanged();
  void done();
  void cancelled();

 private:
  void takeNeeds();
  void step(int index);
  void setPhase(PackDownloadPhase phase);
  QString names() const;

  QPointer<PackStore> store_;
  QStringList packIds_;
  QString cancelLabel_;
  PackDownloadPhase phase_ = PackDownloadPhase::checking;
  bool unavailable_ = false;
  QStringList missing_;
  qint64 bytesNeeded_ = 0;
  qint64 bytesDone_ = 0;
  QPointer<PackDownloadJob> job_;
  QString currentId_;
  bool cancelled_ = false;
  int run_ = 0;  // a new run makes the answers of an older one stale
};

}  // namespace veltrisa
