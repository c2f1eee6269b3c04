#pragma once
// Two small settings that shape every 3D view and list: the body sex of the human model
// ("body.v1") and school mode ("school.v1"), which hides a fixed set of genital and breast
// structures everywhere.
#include <QFuture>
#include <QObject>
#include <QString>

#include "platform/prefs/flag_slot.h"

namespace veltrisa {

inline const QString kBodySexKey = QStringLiteral("body.v1");
inline const QString kSchoolModeKey = QStringLiteral("school.v1");

class BodySexStore : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool female READ female NOTIFY changed)
 public:
  explicit BodySexStore(prefs::StoreRef preferences = nullptr, bool female = false);
  // The app-wide store; male and without a preference store before start-up.
  static BodySexStore& instance();
  static void install(BodySexStore* store);

  bool female() const { return flag_.value(); }
  // Sets it, writes "female" or "male", notifies (also when unchanged).
  Q_INVOKABLE void setFemale(bool female);
  userdata::FlagSlot& flag() { return flag_; }
  userdata::PrefSlot& slot() { return flag_.slot(); }

 signals:
  void changed();

 private:
  userdata::FlagSlot flag_;
};

class SchoolModeStore : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
 public:
  explicit SchoolModeStore(prefs::StoreRef preferences = nullptr, bool enabled = false);
  static SchoolModeStore& instance();
  static void install(SchoolModeStore* store);

  bool enabled() const { return flag_.value(); }
  // Nothing when unchanged (a failed earlier write is retried); else sets, writes, notifies.
  Q_INVOKABLE void setEnabled(bool enabled);

  bool hidesScenePart(const QString& partId) const;
  bool hidesAnimalItem(const QString& itemId) const;
  bool hidesStructure(const QString& structureId) const;
  bool hidesAnimalNode(const QString& nodeName) const;
  userdata::FlagSlot& flag() { return flag_; }
  userdata::PrefSlot& slot() { return flag_.slot(); }

 signals:
  void changed();

 private:
  userdata::FlagSlot flag_;
};

// Start-up loaders; they never fail and install the store.
QFuture<void> loadBodySex();
QFuture<void> loadSchoolMode();

}  // namespace veltrisa
