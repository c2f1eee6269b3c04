#pragma once
// The banner of the background download of wanted packs, and of the packs that wait for
// Wi-Fi. It takes no space while neither is the case.
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace veltrisa {

class PackStore;

class PackDownloadBannerState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool shown READ shown NOTIFY changed)
  Q_PROPERTY(bool downloading READ downloading NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString progressText READ progressText NOTIFY changed)
  Q_PROPERTY(double fraction READ fraction NOTIFY changed)
  Q_PROPERTY(bool indeterminate READ indeterminate NOTIFY changed)
 public:
  explicit PackDownloadBannerState(QObject* parent = nullptr);
  void setStore(PackStore* store);

  bool shown() const;
  bool downloading() const;
  QString title() const;
  QString progressText() const;
  double fraction() const;
  bool indeterminate() const;

 signals:
  void changed();

 private:
  void follow();
  QStringList waiting() const;
  QPointer<PackStore> store_;
  QMetaObject::Connection batchFollow_;
};

}  // namespace veltrisa
