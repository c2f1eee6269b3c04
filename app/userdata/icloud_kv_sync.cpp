/*
 * Mirrors a list of JSON documents between local stores and a key-value backend while no user is
 * signed in. start() reads the on/off preference, asks the backend whether it is available,
 * subscribes to local and remote changes and queues the first run. A run goes through the domains
 * one after another: get the stored text, import it, export the local document and write that back
 * if it differs. Runs are queued through runs_, and lastPushed_ holds the text last seen in or
 * written to the store for each domain.
 */
#include "app/userdata/icloud_kv_sync.h"

#include <QCoreApplication>
#include <QVariantMap>

#include "platform/backend/futures.h"
#include "platform/log/log.h"

namespace veltrisa {

using backend::Completer;
using backend::failureOf;
using backend::textOf;
using backend::whenDone;

namespace {


ICloudKvSync*& published() {
  static ICloudKvSync* sync = nullptr;
  return sync;
}

}  // namespace

// ---- backends ----

QFuture<bool> DefaultKvBackend::available() { return backend::readyFuture(false); }
QFuture<std::optional<QString>> DefaultKvBackend::get(const QString&) {
  return backend::readyFuture<std::optional<QString>>(std::nullopt);
}
QFuture<void> DefaultKvBackend::set(const QString&, const QString&) { return backend::readyVoid(); }

// Kept apart from the outgoing messenger because both directions use the same channel name: the
// app's own handler then cannot make isSupported() true.
engine::Messenger& ICloudKvChannel::hostCalls() {
  static engine::Messenger m;
  return m;
}

ICloudKvChannel::ICloudKvChannel(engine::Messenger& toHost, engine::Messenger& fromHost, QObject* parent)
    : KvBackend(parent), toHost_(&toHost), out_(kChannel, toHost), in_(kChannel, fromHost) {
  in_.setMethodCallHandler([this](const engine::MethodCall& call, engine::ReplyCallback reply) {
    if (call.method == QLatin1String("changed")) {
      const QVariantMap args = call.arguments.toMap();
      emit changed(args.value(QStringLiteral("keys")).toStringList());
    }
    // Calls other than "changed" are answered with success too, and ignored.
    reply(engine::MethodReply::success({}));
  });
}

// The handler captures this, and the messenger can outlive the channel, so it has to be removed
// here.
ICloudKvChannel::~ICloudKvChannel() { in_.setMethodCallHandler({}); }

bool ICloudKvChannel::isSupported() const { return toHost_->hasHandler(kChannel); }

// A ChannelError means "not available" and completes with false; other failures are passed on
// through the future.
QFuture<bool> ICloudKvChannel::available() {
  Completer<bool> done;
  whenDone<QVariant>(out_.invokeMethod(QStringLiteral("available")), this, [done](QFuture<QVariant> f) {
    if (auto e = failureOf(f)) {
      try {
        std::rethrow_exception(e);
      } catch (const engine::ChannelError&) {
        return done.complete(false);  // no handler, or the host's own error: not available
      } catch (...) {
        return done.fail(e);
      }
    }
    const QVariant v = f.result();
    // Only a real boolean counts: a text "true" or the number 1 gives false.
    done.complete(v.typeId() == QMetaType::Bool && v.toBool());
  });
  return done.future();
}

QFuture<std::optional<QString>> ICloudKvChannel::get(const QString& key) {
  Completer<std::optional<QString>> done;
  whenDone<QVariant>(out_.invokeMethod(QStringLiteral("get"), QVariantMap{{QStringLiteral("key"), key}}), this,
                     [done, key](QFuture<QVariant> f) {
    if (auto e = failureOf(f)) return done.fail(e);
    const QVariant v = f.result();
    // A null answer means that the key holds nothing, which is a normal result and not a failure.
    if (!v.isValid() || v.isNull()) return done.complete(std::nullopt);
    if (v.typeId() != QMetaType::QString)
      return done.fail(std::make_exception_ptr(std::runtime_error(("the value of " + key + " is not a text").toStdString())));
    done.complete(v.toString());
  });
  return done.future();
}

QFuture<void> ICloudKvChannel::set(const QString& key, const QString& value) {
  Completer<void> done;
  whenDone<QVariant>(out_.invokeMethod(QStringLiteral("set"), QVariantMap{{QStringLiteral("key"), key}, {QStringLiteral("value"), value}}),
                     this, [done](QFuture<QVariant> f) {
    if (auto e = failureOf(f)) return done.fail(e);
    done.complete();
  });
  return done.future();
}

// ---- the mirror ----

std::function<bool()>& ICloudKvSync::signedInProbe() {
  // Until start-up installs its own probe, nobody counts as signed in.
  static std::function<bool()> probe = [] { return false; };
  return probe;
}

ICloudKvSync& ICloudKvSync::instance() {
  if (!published())
    published() = new ICloudKvSync(std::make_unique<DefaultKvBackend>(), {}, nullptr, QCoreApplication::instance());
  return *published();
}

void ICloudKvSync::publish(ICloudKvSync* sync) { published() = sync; }

ICloudKvSync::ICloudKvSync(std::unique_ptr<KvBackend> backend, std::vector<ICloudKvDomain> domains, SyncClock* clock,
                           QObject* parent)
    : QObject(parent), backend_(std::move(backend)), domains_(std::move(domains)), clock_(clock ? clock : &SyncClock::system()) {}

// The timer and the connections call back into this object, so they end with it. Clearing the
// published pointer lets instance() build a new placeholder.
ICloudKvSync::~ICloudKvSync() {
  clock_->cancel(debounceTimer_);
  QObject::disconnect(subscription_);
  for (const auto& c : listeners_) QObject::disconnect(c);
  if (published() == this) published() = nullptr;
}

bool ICloudKvSync::isActive() const {
  const auto& probe = signedInProbe();
  // An enabled_ without a value counts as on, since an empty optional differs from false; only a
  // stored false switches the mirror off. An empty probe counts as signed out.
  return available_ && enabled_ != false && !(probe && probe());
}

QFuture<void> ICloudKvSync::start() {
  Completer<void> done;
  whenDone<prefs::StoreRef>(prefs::instance(), this, [this, done](QFuture<prefs::StoreRef> f) {
    preferences_ = failureOf(f) ? prefs::current() : f.result();
    if (preferences_) enabled_ = preferences_->getBool(kEnabledKey);
    // Without support nothing is subscribed and available_ stays false, so the mirror remains
    // inactive.
    if (!backend_->isSupported()) return done.complete();
    whenDone<bool>(backend_->available(), this, [this, done](QFuture<bool> a) {
      if (auto e = failureOf(a)) return done.fail(e);
      available_ = a.result();
      // Subscribed even while inactive: onDomainChanged() tests isActive() at each change, so a
      // later sign-out or switch-on needs no new subscription.
      for (const ICloudKvDomain& d : domains_)
        if (d.subscribe) listeners_.push_back(d.subscribe(this, [this] { onDomainChanged(); }));
      // The changed keys are not used; a remote change leads to a run over all domains.
      subscription_ = connect(backend_.get(), &KvBackend::changed, this, [this](const QStringList&) { recheckAndSync(); });
      emit changed();
      if (!isActive()) return done.complete();
      backend::forward<void>(sync(), this, done);
    });
  });
  return done.future();
}

QFuture<void> ICloudKvSync::recheckAndSync() {
  Completer<void> done;
  whenDone<bool>(backend_->available(), this, [this, done](QFuture<bool> a) {
    if (auto e = failureOf(a)) {
      log::raw(QStringLiteral("iCloud sync failed: ") + textOf(e));
      return done.fail(e);
    }
    // Set only on success: after a failed check the previous answer stays in force.
    available_ = a.result();
    emit changed();
    if (!isActive()) return done.complete();
    backend::forward<void>(sync(), this, done);
  });
  return done.future();
}

QFuture<void> ICloudKvSync::setEnabled(bool value) {
  enabled_ = value;
  if (preferences_) preferences_->setBool(kEnabledKey, value);
  emit changed();
  if (!value) return backend::readyVoid();
  return recheckAndSync();
}

void ICloudKvSync::onDomainChanged() {
  if (!isActive()) return;
  // Each change restarts the wait, so a burst gives one run: changes at 0, 1000 and 2000 ms lead
  // to a run at 5000 ms.
  clock_->cancel(debounceTimer_);
  debounceTimer_ = clock_->schedule(kDebounceMs, [this] {
    debounceTimer_ = 0;
    sync();
  });
}

QFuture<void> ICloudKvSync::sync() { return runs_.enqueue(); }

void ICloudKvSync::pull(Done done) {
  // Tested when the run's turn comes, not when it was queued, so a run queued before a sign-in
  // ends without touching the store.
  if (!isActive()) return done();
  pullAt(0, std::move(done));
}

void ICloudKvSync::pullAt(std::size_t index, Done done) {
  if (index == domains_.size()) {
    emit changed();
    return done();
  }
  const ICloudKvDomain& domain = domains_[index];
  // Ends the run at the failing domain; the later domains wait for the next run. The error is
  // logged and not handed to done.
  auto failed = [this, done](std::exception_ptr e) {
    log::raw(QStringLiteral("iCloud sync failed: ") + textOf(e));
    emit changed();
    done();
  };
  // The callback keeps a reference into domains_, which holds because the vector is filled in the
  // constructor and not changed afterwards.
  whenDone<std::optional<QString>>(backend_->get(domain.name), this,
                                   [this, &domain, index, done, failed](QFuture<std::optional<QString>> f) {
    if (auto e = failureOf(f)) return failed(e);
    if (const std::optional<QString> value = f.result()) {
      try {
        const ojson doc = ojson::parse(value->toStdString());
        if (!doc.is_object()) throw std::runtime_error("not a JSON object");
        domain.importDoc(doc);
        // Remembers the text the store now holds, so that push() writes only if the merge added
        // something. With {"a":1} stored, a local export of {"a":1} is not written, while
        // {"a":1,"b":2} is.
        lastPushed_[domain.name] = *value;
      } catch (const std::exception& x) {
        log::raw(QStringLiteral("iCloud sync: unreadable ") + domain.name + QStringLiteral(": ") + QString::fromUtf8(x.what()));
      }
    }
    push(domain, [this, index, done, failed](std::exception_ptr e) {
      if (e) return failed(e);
      pullAt(index + 1, done);
    });
  });
}

void ICloudKvSync::push(const ICloudKvDomain& domain, std::function<void(std::exception_ptr)> done) {
  QString json;
  try {
    json = QString::fromStdString(domain.exportDoc().dump());
  } catch (...) {
    return done(std::current_exception());
  }
  // Compares texts, not JSON values, so a different key order or spacing counts as a change.
  auto last = lastPushed_.find(domain.name);
  if (last != lastPushed_.end() && last->second == json) return done(nullptr);
  // Larger documents are not written: the store refuses values over its limit, and a
  // later push tries again.
  if (json.toUtf8().size() > kMaxValueBytes) return done(nullptr);
  whenDone<void>(backend_->set(domain.name, json), this, [this, name = domain.name, json, done](QFuture<void> f) {
    if (auto e = failureOf(f)) return done(e);
    // Recorded only after the write succeeded, so a failed one is tried again by the next run.
    lastPushed_[name] = json;
    done(nullptr);
  });
}

QFuture<void> setupICloudKvSync(std::vector<ICloudKvDomain> domains) {
  auto* sync = new ICloudKvSync(std::make_unique<ICloudKvChannel>(), std::move(domains), nullptr, QCoreApplication::instance());
  // Published before start(), so that instance() returns this mirror while its start is still
  // pending.
  ICloudKvSync::publish(sync);
  return sync->start();
}

void resumeICloudOnSignOut(const MaybeUser& user) {
  if (user) return;
  ICloudKvSync& mirror = ICloudKvSync::instance();
  // isActive() depends on the probe, which has no signal of its own, so listeners are told here.
  // The probe must already report the sign-out, or the run below is not queued.
  emit mirror.changed();
  if (mirror.isActive()) mirror.sync();
}

}  // namespace veltrisa
