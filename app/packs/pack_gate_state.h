#pragma once
// The pack gate stands in for a screen part that needs packs: it opens once every pack is
// ready (also when they arrive another way, such as the background batch), shows the
// download panel while they are missing, and says so when a pack is not part of this
// version of the app.
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace veltrisa {

class PackStore;

class PackGateState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QStringList packIds READ packIds WRITE setPackIds NOTIFY changed)
  Q_PROPERTY(bool open READ open NOTIFY changed)
  Q_PROPERTY(bool absent READ absent NOTIFY changed)
  Q_PROPERTY(QString absentText READ absentText NOTIFY changed)
  Q_PROPERTY(QString panelKey READ panelKey NOTIFY changed)
 public:
  explicit PackGateState(QObject* parent = nullptr);
  void setStore(PackStore* store);

  const QStringList& packIds() const { return packIds_; }
  void setPackIds(const QStringList& ids);
  // Every pack is known and ready (no packs: open).
  bool open() const;
  // A pack the manifest does not carry, while packs can be had: there is nothing to fetch.
  bool absent() const;
  QString absentText() const;
  QString panelKey() const { return packIds_.join(QLatin1Char(',')); }

 signals:
  void changed();

 private:
  QPointer<PackStore> store_;
  QStringList packIds_;
};

}  // namespace veltrisa
