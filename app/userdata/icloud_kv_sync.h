#pragma once
// The iCloud key-value mirror: while nobody is signed in, the review and notes documents
// follow the learner to their other devices through the key-value store of their Apple
// account, reached over the channel "veltrisa/icloud_kv". Each run reads a key, merges
// the stored document into the local store, and writes the local document back when its
// text changed. Where nothing answers the channel the mirror finds no store and stays off.
#include <QFuture>
#include <QObject>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app/userdata/account_state.h"
#include "app/userdata/account_sync.h"
#include "app/userdata/stamped.h"
#include "platform/engine/method_channel.h"
#include "platform/prefs/preference_store.h"

namespace veltrisa {

struct ICloudKvDomain {
  QString name;  // the key: "review" or "notes"
  SyncDomain::Subscribe subscribe;
  std::function<ojson()> exportDoc;
  std::function<void(const ojson&)> importDoc;  // merges and saves; throws when it refuses
};

// The key-value store.
class KvBackend : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  virtual bool isSupported() const = 0;
  virtual QFuture<bool> available() = 0;
  virtual QFuture<std::optional<QString>> get(const QString& key) = 0;
  virtual QFuture<void> set(const QString& key, const QString& value) = 0;
 signals:
  // Keys changed by another device (empty when the host named none).
  void changed(const QStringList& keys);
};

// No store at all: never available, no changes.
class DefaultKvBackend : public KvBackend {
  Q_OBJECT
 public:
  using KvBackend::KvBackend;
  bool isSupported() const override { return false; }
  QFuture<bool> available() override;
  QFuture<std::optional<QString>> get(const QString& key) override;
  QFuture<void> set(const QString& key, const QString& value) override;
};

// The store over the channel. Calls go to the host through `toHost`; the host's calls
// ("changed") arrive through `fromHost`, on which the channel installs its handler at once.
class ICloudKvChannel : public KvBackend {
  Q_OBJECT
 public:
  static inline const QString kChannel = QStringLiteral("veltrisa/icloud_kv");
  // The messenger that carries the host's calls into the app for this channel.
  static engine::Messenger& hostCalls();

  explicit ICloudKvChannel(engine::Messenger& toHost = engine::Messenger::instance(),
                           engine::Messenger& fromHost = hostCalls(), QObject* parent = nullptr);
  ~ICloudKvChannel() override;
  // Supported where a host has registered the channel (here: never by the program).
  bool isSupported() const override;
  QFuture<bool> available() override;
  QFuture<std::optional<QString>> get(const QString& key) override;
  QFuture<void> set(const QString& key, const QString& value) override;

 private:
  engine::Messenger* toHost_;
  engine::MethodChannel out_;
  engine::MethodChannel in_;
};

class ICloudKvSync : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool available READ available NOTIFY changed)
  Q_PROPERTY(bool active READ isActive NOTIFY changed)
  Q_PROPERTY(bool supported READ isSupported CONSTANT)
 public:
  static constexpr qint64 kDebounceMs = 3000;
  static constexpr qsizetype kMaxValueBytes = 900 * 1024;
  static inline const QString kEnabledKey = QStringLiteral("sync.icloud");

  // Whether a user is signed in; start-up installs the account's answer.
  static std::function<bool()>& signedInProbe();

  // The app-wide instance: the published one, else a placeholder with no store.
  static ICloudKvSync& instance();
  static void publish(ICloudKvSync* sync);

  ICloudKvSync(std::unique_ptr<KvBackend> backend, std::vector<ICloudKvDomain> domains, SyncClock* clock = nullptr,
               QObject* parent = nullptr);
  ~ICloudKvSync() override;

  QFuture<void> start();
  // Queues one run behind the earlier ones; its completion.
  QFuture<void> sync();
  QFuture<void> setEnabled(bool value);
  void onDomainChanged();

  bool isActive() const;
  bool isSupported() const { return backend_->isSupported(); }
  bool available() const { return available_; }
  std::optional<bool> enabled() const { return enabled_; }
  const std::map<QString, QString>& lastPushed() const { return lastPushed_; }
  KvBackend& backend() const { return *backend_; }

 signals:
  void changed();

 private:
  using Done = std::function<void()>;
  void pull(Done done);
  void pullAt(std::size_t index, Done done);
  void push(const ICloudKvDomain& domain, std::function<void(std::exception_ptr)> done);
  QFuture<void> recheckAndSync();

  std::unique_ptr<KvBackend> backend_;
  std::vector<ICloudKvDomain> domains_;
  SyncClock* clock_;
  bool available_ = false;
  std::optional<bool> enabled_;
  prefs::StoreRef preferences_;
  QMetaObject::Connection subscription_;
  std::vector<QMetaObject::Connection> listeners_;
  int debounceTimer_ = 0;
  std::map<QString, QString> lastPushed_;
  // A failed pull never fails its run nor blocks the ones after it.
  backend::SerialRuns runs_{[this](backend::SerialRuns::Done done) { pull([done] { done(nullptr); }); }};
};

// Start-up's set-up of the mirror over the channel and the given domains.
QFuture<void> setupICloudKvSync(std::vector<ICloudKvDomain> domains);
// Account listener: after a sign-out the mirror tells its listeners and catches up.
void resumeICloudOnSignOut(const MaybeUser& user);

}  // namespace veltrisa
