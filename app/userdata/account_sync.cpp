#include "app/userdata/account_sync.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>
#include <cmath>
#include <stdexcept>

#include "app/userdata/icloud_kv_sync.h"
#include "app/userdata/json_fields.h"
#include "platform/backend/futures.h"
#include "platform/engine/ui_binding.h"
#include "platform/log/log.h"

namespace veltrisa {

using backend::BackendError;
using backend::Completer;
using backend::failureOf;
using backend::textOf;
using backend::whenDone;

namespace {

class SystemSyncClock : public SyncClock {
 public:
  qint64 nowMs() const override { return QDateTime::currentMSecsSinceEpoch(); }
  int schedule(qint64 ms, std::function<void()> fn) override {
    const int id = next_++;
    auto* t = new QTimer(QCoreApplication::instance());
    t->setSingleShot(true);
    QObject::connect(t, &QTimer::timeout, t, [this, id, t, fn = std::move(fn)] {
      timers_.erase(id);
      t->deleteLater();
      fn();
    });
    timers_[id] = t;
    t->start(std::chrono::milliseconds(std::max<qint64>(ms, 0)));
    return id;
  }
  void cancel(int handle) override {
    auto it = timers_.find(handle);
    if (it == timers_.end()) return;
    it->second->stop();
    it->second->deleteLater();
    timers_.erase(it);
  }
  bool pending(int handle) const override { return timers_.count(handle) != 0; }

 private:
  std::map<int, QTimer*> timers_;
  int next_ = 1;
};


std::exception_ptr failure(const QString& text) { return std::make_exception_ptr(std::runtime_error(text.toStdString())); }

// A version number as sent or stored; one outside the 64-bit range reads as 0.
qint64 truncated(const ojson& n) { return userdata::truncatedOrZero(n); }

AccountSync*& published() {
  static AccountSync* sync = nullptr;
  return sync;
}

}  // namespace

SyncClock& SyncClock::system() {
  static SystemSyncClock clock;
  return clock;
}

bool isConnectionFailure(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const BackendError& b) {
    if (b.isConnectionFailure()) return true;
  } catch (...) {
  }
  const QString text = textOf(e);
  for (const char* m : {"SocketException", "ClientException", "Failed host lookup", "XMLHttpRequest"})
    if (text.contains(QLatin1String(m))) return true;
  return false;
}

AccountSync& AccountSync::instance() {
  if (!published()) published() = new AccountSync({}, nullptr, {}, nullptr, QCoreApplication::instance());
  return *published();
}

void AccountSync::publish(AccountSync* sync) { published() = sync; }

AccountSync::AccountSync(std::vector<SyncDomain> domains, prefs::StoreRef preferences, ClientSource client,
                         SyncClock* clock, QObject* parent)
    : QObject(parent),
      domains_(std::move(domains)),
      preferences_(std::move(preferences)),
      client_(client ? std::move(client) : ClientSource([] { return AccountState::instance().service().client(); })),
      clock_(clock ? clock : &SyncClock::system()) {}

AccountSync::~AccountSync() {
  clock_->cancel(debounceTimer_);
  clock_->cancel(periodicTimer_);
  if (published() == this) published() = nullptr;
}

void AccountSync::attach(AccountState& account) {
  account.addAuthListener([this](const MaybeUser& user) {
    if (user)
      start(user->id);
    else
      stop();
  });
  if (account.user()) start(account.user()->id);
}

QFuture<void> AccountSync::start(const QString& uid) {
  if (started() && uid_ == uid) return enqueueRun();
  stop();
  uid_ = uid;
  token_ = std::make_shared<int>(0);
  restoreState();
  for (const SyncDomain& d : domains_) {
    if (!d.subscribe) continue;
    const qint64 delay = d.debounce ? d.debounce->count() : kDefaultDebounceMs;
    listeners_.push_back(d.subscribe(this, [this, delay] { scheduleSync(delay); }));
  }
  schedulePeriodic();
  return enqueueRun();
}

void AccountSync::schedulePeriodic() {
  periodicTimer_ = clock_->schedule(kPeriodMs, [this] {
    periodicTimer_ = 0;
    if (!started()) return;
    schedulePeriodic();
    enqueueRun();
  });
}

void AccountSync::stop() {
  clock_->cancel(debounceTimer_);
  clock_->cancel(periodicTimer_);
  debounceTimer_ = periodicTimer_ = 0;
  due_.reset();
  if (started())
    for (const auto& c : listeners_) QObject::disconnect(c);
  listeners_.clear();
  token_.reset();
  uid_.reset();
  state_ = AccountSyncState::off;
  emit changed();
}

void AccountSync::restoreState() {
  versions_.clear();
  mergePending_ = true;
  if (!preferences_) return;
  try {
    const std::optional<QString> text = preferences_->getString(kStateKey);
    if (!text) return;
    const ojson j = ojson::parse(text->toStdString(), nullptr, false);
    if (!j.is_object() || !j.contains("uid") || !j["uid"].is_string() || !uid_ ||
        QString::fromStdString(j["uid"].get<std::string>()) != *uid_)
      return;
    mergePending_ = !(j.contains("merged") && j["merged"].is_boolean() && j["merged"].get<bool>());
    if (auto v = j.find("versions"); v != j.end() && v->is_object())
      for (auto it = v->begin(); it != v->end(); ++it)
        if (it.value().is_number()) versions_[QString::fromStdString(it.key())] = truncated(it.value());
  } catch (...) {
  }
}

void AccountSync::persistState() {
  if (!preferences_) return;
  ojson j = ojson::object();
  j["uid"] = uid_ ? ojson(uid_->toStdString()) : ojson(nullptr);
  j["merged"] = !mergePending_;
  ojson v = ojson::object();
  for (const auto& [name, version] : versions_) v[name.toStdString()] = version;
  j["versions"] = v;
  const prefs::WriteResult w = preferences_->setString(kStateKey, QString::fromStdString(j.dump()));
  if (!w) log::line(QStringLiteral("AccountSync"), QStringLiteral("cannot store ") + kStateKey + QStringLiteral(" (") + w.error + ')');
}

void AccountSync::scheduleSync(qint64 delayMs) {
  if (!started() || applyingRemote_) return;
  const qint64 newDue = clock_->nowMs() + delayMs;
  if (clock_->pending(debounceTimer_) && due_ && *due_ < newDue) return;
  clock_->cancel(debounceTimer_);
  due_ = newDue;
  debounceTimer_ = clock_->schedule(delayMs, [this] {
    debounceTimer_ = 0;
    due_.reset();
    enqueueRun();
  });
}

void AccountSync::runPendingNow() {
  if (!started() || !clock_->pending(debounceTimer_)) return;
  clock_->cancel(debounceTimer_);
  debounceTimer_ = 0;
  due_.reset();
  enqueueRun();
}

QFuture<void> AccountSync::enqueueRun() { return runs_.enqueue(); }

void AccountSync::run(Done done) {
  if (!started()) return done(nullptr);
  std::shared_ptr<int> token = token_;
  state_ = AccountSyncState::syncing;
  emit changed();
  syncDomainAt(0, token, std::move(done));
}

void AccountSync::syncDomainAt(std::size_t index, std::shared_ptr<int> token, Done done) {
  if (index == domains_.size()) {
    mergePending_ = false;
    persistState();
    lastError_.reset();
    state_ = AccountSyncState::idle;
    emit changed();
    return done(nullptr);
  }
  syncDomain(domains_[index], 0, [this, index, token, done](std::exception_ptr e) {
    if (e) return failRun(e, done);
    if (token_ != token) return done(nullptr);  // stopped or restarted meanwhile
    syncDomainAt(index + 1, token, done);
  });
}

void AccountSync::failRun(std::exception_ptr e, Done done) {
  const QString text = textOf(e);
  if (isConnectionFailure(e)) {
    state_ = AccountSyncState::offline;
    lastError_.reset();
  } else {
    state_ = AccountSyncState::error;
    lastError_ = text;
  }
  log::line(QStringLiteral("AccountSync"), text);
  emit changed();
  done(e);
}

void AccountSync::syncDomain(const SyncDomain& domain, int attempts, Done done) {
  if (attempts >= kMaxAttempts)
    return done(failure(QStringLiteral("sync of ") + domain.name + QStringLiteral(" kept conflicting")));
  whenDone<std::optional<RemoteDoc>>(fetchDoc(domain.name), this,
                                     [this, &domain, attempts, done](QFuture<std::optional<RemoteDoc>> f) {
    if (auto e = failureOf(f)) return done(e);
    const std::optional<RemoteDoc> remote = f.result();
    ojson local;
    try {
      if (remote) {
        applyingRemote_ = true;
        struct Reset {
          bool& flag;
          ~Reset() { flag = false; }
        } reset{applyingRemote_};
        if (mergePending_ && domain.merge)
          domain.merge(remote->data);
        else
          domain.importDoc(remote->data);
      }
      versions_[domain.name] = remote ? remote->version : 0;
      local = domain.exportDoc();
    } catch (...) {
      return done(std::current_exception());
    }
    if (remote && sameJson(local, remote->data)) return done(nullptr);
    const qint64 version = versions_[domain.name];
    whenDone<std::optional<qint64>>(putDoc(domain.name, local, version), this,
                                    [this, &domain, attempts, done](QFuture<std::optional<qint64>> p) {
      if (auto e = failureOf(p)) return done(e);
      if (const std::optional<qint64> v = p.result()) {
        versions_[domain.name] = *v;
        return done(nullptr);
      }
      syncDomain(domain, attempts + 1, done);  // another device wrote first: read, merge, try again
    });
  });
}

QFuture<std::optional<RemoteDoc>> AccountSync::fetchDoc(const QString& name) {
  backend::BackendClient* client = client_();
  if (!client)
    return backend::failedFuture<std::optional<RemoteDoc>>(
        std::make_exception_ptr(BackendError(BackendError::Kind::noSession, {})));
  Completer<std::optional<RemoteDoc>> done;
  whenDone<ojson>(client->select(QStringLiteral("user_docs"), QStringLiteral("data,version"),
                                 {{QStringLiteral("doc"), QStringLiteral("eq"), name}}),
                  this, [done, name](QFuture<ojson> f) {
    if (auto e = failureOf(f)) return done.fail(e);
    const ojson rows = f.result();
    if (!rows.is_array()) return done.fail(failure(QStringLiteral("user_docs answered no list for ") + name));
    if (rows.empty()) return done.complete(std::nullopt);
    const ojson& row = rows.front();
    if (!row.is_object() || !row.contains("version") || !row["version"].is_number())
      return done.fail(failure(QStringLiteral("user_docs row of ") + name + QStringLiteral(" has no version")));
    RemoteDoc doc;
    doc.data = row.contains("data") && row["data"].is_object() ? row["data"] : ojson::object();
    doc.version = truncated(row["version"]);
    done.complete(doc);
  });
  return done.future();
}

QFuture<std::optional<qint64>> AccountSync::putDoc(const QString& name, const ojson& data, qint64 version) {
  backend::BackendClient* client = client_();
  if (!client)
    return backend::failedFuture<std::optional<qint64>>(
        std::make_exception_ptr(BackendError(BackendError::Kind::noSession, {})));
  ojson params = ojson::object();
  params["p_doc"] = name.toStdString();
  params["p_data"] = data;
  params["p_version"] = version;
  Completer<std::optional<qint64>> done;
  whenDone<ojson>(client->rpc(QStringLiteral("put_doc"), params), this, [done, name](QFuture<ojson> f) {
    if (auto e = failureOf(f)) return done.fail(e);
    const ojson r = f.result();
    if (r.is_null()) return done.complete(std::nullopt);
    if (!r.is_number()) return done.fail(failure(QStringLiteral("put_doc of ") + name + QStringLiteral(" answered no version")));
    done.complete(truncated(r));
  });
  return done.future();
}

void AccountSync::syncOnResume(const AccountState& account) {
  if (account.user()) enqueueRun();
}

void AccountSync::flushOnPause(const std::function<void()>& flushViews) {
  if (flushViews) flushViews();
  runPendingNow();
}

int AccountSync::bindLifecycle(const AccountState& account, std::function<void()> flushViews) {
  engine::LifecycleListener l;
  l.onResume = [this, &account] { syncOnResume(account); };
  l.onPause = [this, flushViews] { flushOnPause(flushViews); };
  l.onHide = [this, flushViews] { flushOnPause(flushViews); };
  l.onInactive = [flushViews] {
    if (flushViews) flushViews();
  };
  return engine::UiBinding::ensureInitialized().addLifecycleListener(std::move(l));
}

QFuture<void> AccountSync::signOutAfterSync(AccountState& account, qint64 limitMs) {
  Completer<void> done;
  auto proceeded = std::make_shared<bool>(false);
  auto timer = std::make_shared<int>(0);
  auto proceed = [this, &account, done, proceeded, timer] {
    if (std::exchange(*proceeded, true)) return;
    clock_->cancel(*timer);
    whenDone<void>(account.signOut(), this, [done](QFuture<void> f) {
      if (auto e = failureOf(f)) return done.fail(e);
      done.complete();
    });
  };
  *timer = clock_->schedule(limitMs, proceed);
  whenDone<void>(enqueueRun(), this, [proceed](QFuture<void>) { proceed(); });
  return done.future();
}

QFuture<void> AccountSync::deleteAccount(AccountState& account) {
  stop();
  Completer<void> done;
  whenDone<void>(account.deleteAccount(), this, [this, &account, done](QFuture<void> f) {
    if (auto e = failureOf(f)) {
      if (account.user()) start(account.user()->id);
      return done.fail(e);
    }
    done.complete();
  });
  return done.future();
}

QFuture<void> setupCloudSync(std::vector<SyncDomain> domains, std::function<void()> flushViews) {
  Completer<void> done;
  whenDone<prefs::StoreRef>(prefs::instance(), QCoreApplication::instance(),
                            [done, domains = std::move(domains), flushViews](QFuture<prefs::StoreRef> f) mutable {
    prefs::StoreRef store = failureOf(f) ? prefs::current() : f.result();
    AccountState& account = AccountState::instance();
    auto* sync = new AccountSync(std::move(domains), store, {}, nullptr, QCoreApplication::instance());
    AccountSync::publish(sync);
    sync->attach(account);
    account.addAuthListener(&resumeICloudOnSignOut);
    sync->bindLifecycle(account, std::move(flushViews));
    done.complete();
  });
  return done.future();
}

}  // namespace veltrisa
