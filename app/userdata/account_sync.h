#pragma once
// The cloud sync of a signed-in learner's documents. Each SyncDomain is a store that
// exports one JSON document and imports (merges) a received one; AccountSync debounces
// their changes into runs, runs every 120 s and on resume, and per domain reads the
// backend's copy from "user_docs", merges it in, and writes the merged document back
// through "put_doc" with the version it read. Its state (off, idle, syncing, offline,
// error) is what the account card shows; "sync.account.v1" remembers, per user, whether
// the first merge has happened and the last versions.
#include <QFuture>
#include <QHash>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app/shell/enums.h"
#include "app/userdata/account_state.h"
#include "app/userdata/stamped.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/futures.h"
#include "platform/prefs/preference_store.h"

namespace veltrisa {

using namespace std::chrono_literals;

// Time for the sync services: the wall clock and one-shot timers on the UI thread. Tests
// use a clock they advance by hand.
class SyncClock {
 public:
  virtual ~SyncClock() = default;
  virtual qint64 nowMs() const = 0;
  // Calls `fn` once, `ms` from now; answers a handle (never 0).
  virtual int schedule(qint64 ms, std::function<void()> fn) = 0;
  virtual void cancel(int handle) = 0;
  virtual bool pending(int handle) const = 0;
  static SyncClock& system();
};

struct SyncDomain {
  // Connects `onChange` to the store's change notification (for the context's lifetime).
  using Subscribe = std::function<QMetaObject::Connection(QObject* context, std::function<void()> onChange)>;

  QString name;
  std::optional<std::chrono::milliseconds> debounce;  // none: 3 s
  Subscribe subscribe;
  std::function<ojson()> exportDoc;
  std::function<bool(const ojson&)> importDoc;  // true when the store changed
  std::function<bool(const ojson&)> merge;      // optional: the first merge after sign-in

  // The subscription to a store's changed() signal.
  template <typename Store>
  static Subscribe changedOf(Store* store) {
    return [store](QObject* context, std::function<void()> onChange) {
      return QObject::connect(store, &Store::changed, context, std::move(onChange));
    };
  }
};

// The backend's copy of one document.
struct RemoteDoc {
  ojson data;
  qint64 version = 0;
};

class AccountSync : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString state READ stateName NOTIFY changed)
  Q_PROPERTY(QString lastError READ lastErrorText NOTIFY changed)
 public:
  using ClientSource = std::function<backend::BackendClient*()>;
  static constexpr qint64 kDefaultDebounceMs = 3000;
  static constexpr qint64 kPeriodMs = 120000;
  static constexpr int kMaxAttempts = 4;
  static inline const QString kStateKey = QStringLiteral("sync.account.v1");

  // The app-wide instance: the published one, else one with no domains and no
  // preference store over the account service's client.
  static AccountSync& instance();
  static void publish(AccountSync* sync);

  // `client` gives the backend client of the signed-in user (the account service's by
  // default); `clock` the time (the system's by default).
  AccountSync(std::vector<SyncDomain> domains, prefs::StoreRef preferences, ClientSource client = {},
              SyncClock* clock = nullptr, QObject* parent = nullptr);
  ~AccountSync() override;

  // Follows the account: a user starts the sync for that user, none stops it.
  void attach(AccountState& account);
  QFuture<void> start(const QString& uid);
  void stop();
  // One more run after any queued ones; its own completion (failing when it fails).
  QFuture<void> enqueueRun();
  // A pending debounced run starts now.
  void runPendingNow();
  void scheduleSync(qint64 delayMs);

  // Lifecycle hooks.
  void syncOnResume(const AccountState& account);
  void flushOnPause(const std::function<void()>& flushViews);
  // Resume → syncOnResume; pause and hide → flushOnPause; inactive → flushViews.
  int bindLifecycle(const AccountState& account, std::function<void()> flushViews);

  // The account card's flows.
  // One more run (waited for at most `limitMs`; its failure is ignored), then sign-out.
  QFuture<void> signOutAfterSync(AccountState& account, qint64 limitMs = 10000);
  // Stops the sync and deletes the account; when the deletion fails the user is still
  // signed in, so the sync starts again for them and the failure is passed on.
  QFuture<void> deleteAccount(AccountState& account);

  AccountSyncState state() const { return state_; }
  QString stateName() const { return nameOf(state_); }
  const std::optional<QString>& lastError() const { return lastError_; }
  QString lastErrorText() const { return lastError_.value_or(QString()); }
  const std::optional<QString>& uid() const { return uid_; }
  bool started() const { return token_ != nullptr; }
  const std::map<QString, qint64>& versions() const { return versions_; }
  bool mergePending() const { return mergePending_; }
  bool applyingRemote() const { return applyingRemote_; }
  std::optional<qint64> due() const { return due_; }
  Q_INVOKABLE void syncNow() { enqueueRun(); }

  QFuture<std::optional<RemoteDoc>> fetchDoc(const QString& name);
  QFuture<std::optional<qint64>> putDoc(const QString& name, const ojson& data, qint64 version);

 signals:
  void changed();

 private:
  using Done = std::function<void(std::exception_ptr)>;
  void restoreState();
  void persistState();
  void run(Done done);
  void syncDomainAt(std::size_t index, std::shared_ptr<int> token, Done done);
  void syncDomain(const SyncDomain& domain, int attempts, Done done);
  void failRun(std::exception_ptr e, Done done);
  void schedulePeriodic();

  std::vector<SyncDomain> domains_;
  prefs::StoreRef preferences_;
  ClientSource client_;
  SyncClock* clock_;
  AccountSyncState state_ = AccountSyncState::off;
  std::optional<QString> lastError_;
  std::optional<QString> uid_;
  std::shared_ptr<int> token_;
  std::map<QString, qint64> versions_;
  bool mergePending_ = false;
  bool applyingRemote_ = false;
  std::optional<qint64> due_;
  int debounceTimer_ = 0;
  int periodicTimer_ = 0;
  std::vector<QMetaObject::Connection> listeners_;
  backend::SerialRuns runs_{[this](Done done) { run(std::move(done)); }};
};

// True when a failure means the backend could not be reached at all.
bool isConnectionFailure(std::exception_ptr failure);

// Start-up's set-up: the AccountSync over the domains and the preference store, attached
// to the account state and published; the iCloud mirror's resume on sign-out; the
// lifecycle hooks (with `flushViews` for the saved views).
QFuture<void> setupCloudSync(std::vector<SyncDomain> domains, std::function<void()> flushViews = {});

}  // namespace veltrisa
