/*
 * Holds preferences in a map and, in the file store, writes the whole map as one JSON object after
 * each change. The map changes first, so after a failed write it is ahead of the file until a
 * later write succeeds. instance() opens one shared store on demand, and reportTrouble passes
 * damage and write failures to a listener or keeps them until there is one. The shared store and
 * the trouble list are statics without a lock, so calls to them belong on one thread.
 */
#include "platform/prefs/preference_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPromise>
#include <stdexcept>
#include <vector>

#include "platform/files/paths.h"
#include "platform/files/save_file.h"
#include "platform/log/log.h"

namespace veltrisa::prefs {

std::optional<QString> PreferenceStore::getJsonText(const QString& key) const {
  if (const auto s = getString(key)) {
    // QJsonDocument takes only arrays and objects, so the text is wrapped in an array and the
    // brackets are cut off: on becomes ["on"], and the 4 characters after the first bracket are
    // "on" with its quotes.
    const QByteArray a = QJsonDocument(QJsonArray{*s}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(a.mid(1, a.size() - 2));
  }
  if (const auto b = getBool(key)) return *b ? QStringLiteral("true") : QStringLiteral("false");
  return std::nullopt;
}

// Works on a value of any type, unlike the base version, which knows texts and booleans. PrefSlot
// relies on this to keep a number or an object aside: 12 becomes [12], then 12.
std::optional<QString> MemoryPreferenceStore::getJsonText(const QString& key) const {
  auto it = values_.constFind(key);
  if (it == values_.constEnd()) return std::nullopt;
  const QByteArray a = QJsonDocument(QJsonArray{QJsonValue::fromVariant(*it)}).toJson(QJsonDocument::Compact);
  return QString::fromUtf8(a.mid(1, a.size() - 2));
}

std::optional<QString> MemoryPreferenceStore::getString(const QString& key) const {
  auto it = values_.constFind(key);
  // The type has to match exactly. QVariant would gladly turn a boolean into the text "true", and
  // a caller could then not tell a value of the wrong type from a good one.
  if (it == values_.constEnd() || it->typeId() != QMetaType::QString) return std::nullopt;
  return it->toString();
}

std::optional<bool> MemoryPreferenceStore::getBool(const QString& key) const {
  auto it = values_.constFind(key);
  if (it == values_.constEnd() || it->typeId() != QMetaType::Bool) return std::nullopt;
  return it->toBool();
}

WriteResult MemoryPreferenceStore::setString(const QString& key, const QString& value) {
  // Counts attempts, so a refused write is included.
  ++writes_;
  if (failWrites_) return WriteResult::failed(QStringLiteral("write refused"));
  values_.insert(key, value);
  return {};
}

WriteResult MemoryPreferenceStore::setBool(const QString& key, bool value) {
  ++writes_;
  if (failWrites_) return WriteResult::failed(QStringLiteral("write refused"));
  values_.insert(key, value);
  return {};
}

WriteResult MemoryPreferenceStore::remove(const QString& key) {
  ++writes_;
  if (failWrites_) return WriteResult::failed(QStringLiteral("write refused"));
  values_.remove(key);
  return {};
}

// Turns preferences.json into preferences.damaged-<time>.json in the same folder. When that name
// is taken, as by a second damage within the same second, -2, -3 and so on follow the time, so an
// earlier copy is not replaced.
QString FilePreferenceStore::damagedCopyName(const QString& path, const QDateTime& at) {
  const QFileInfo info(path);
  const QString stem = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".damaged-") +
                       at.toString(QStringLiteral("yyyyMMdd-HHmmss"));
  const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
  QString name = stem + suffix;
  for (int n = 2; QFileInfo::exists(name); ++n) name = stem + QStringLiteral("-%1").arg(n) + suffix;
  return name;
}

// A missing file gives an empty store. A file that exists but cannot be opened throws, since going
// on with an empty map would overwrite it at the first change.
FilePreferenceStore::FilePreferenceStore(QString path) : path_(std::move(path)) {
  QFile f(path_);
  if (!f.exists()) return;
  if (!f.open(QIODevice::ReadOnly))
    throw std::runtime_error(("cannot read " + path_ + ": " + f.errorString()).toStdString());
  QJsonParseError err{};
  const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &err);
  f.close();
  if (err.error != QJsonParseError::NoError || !doc.isObject()) {
    // Kept whole under another name, so that nothing in it is lost, and this run writes a
    // new file instead of keeping its changes in memory only.
    const QString why = err.error != QJsonParseError::NoError ? err.errorString() : QStringLiteral("not an object");
    const QString aside = damagedCopyName(path_, QDateTime::currentDateTime());
    // When the damaged file cannot be moved, the constructor gives up: persist() below would write
    // over the only copy.
    if (!QFile::rename(path_, aside))
      throw std::runtime_error(("damaged preference file " + path_ + ": " + why).toStdString());
    files::syncFolder(QFileInfo(path_).absolutePath());
    log::line(QStringLiteral("Preferences"), QStringLiteral("the preference file could not be read (") + why +
                                                 QStringLiteral("); kept it as ") + QFileInfo(aside).fileName() +
                                                 QStringLiteral(" and started a new one"));
    // The map is still empty here, so this puts an empty object under the old name.
    persist();
    reportTrouble(Trouble::damagedKeptAside, aside);
    return;
  }
  const QJsonObject obj = doc.object();
  for (auto it = obj.begin(); it != obj.end(); ++it) {
    if (it->isString())
      values_.insert(it.key(), it->toString());
    else if (it->isBool())
      values_.insert(it.key(), it->toBool());
    // Anything else was not written by this store; it is kept out of the way but not lost:
    // it is written back unchanged.
    else
      values_.insert(it.key(), it->toVariant());
  }
}

WriteResult FilePreferenceStore::persist() {
  QJsonObject obj;
  // Every value goes back in, including those of types that the setters do not write.
  for (auto it = values_.constBegin(); it != values_.constEnd(); ++it) obj.insert(it.key(), QJsonValue::fromVariant(*it));
  QDir().mkpath(QFileInfo(path_).absolutePath());
  // replaceFile answers with a reason on failure and with nothing on success.
  if (const auto why = files::replaceFile(path_, QJsonDocument(obj).toJson(QJsonDocument::Compact))) {
    // The file keeps its last good content; the change lives in memory and the next change
    // writes everything again.
    log::line(QStringLiteral("Preferences"), QStringLiteral("could not write ") + QFileInfo(path_).fileName() +
                                                 QStringLiteral(" (") + *why + QStringLiteral("); it keeps its last saved content"));
    // Only the first failure of a row is reported, though each is logged. Fail, fail, success,
    // fail gives two reports, because a success clears failing_.
    if (!failing_) reportTrouble(Trouble::writeFailed, *why);
    failing_ = true;
    return WriteResult::failed(*why);
  }
  failing_ = false;
  return {};
}

WriteResult FilePreferenceStore::setString(const QString& key, const QString& value) {
  // A change that the map refuses ends here and does not touch the file.
  if (auto r = MemoryPreferenceStore::setString(key, value); !r) return r;
  return persist();
}

WriteResult FilePreferenceStore::setBool(const QString& key, bool value) {
  if (auto r = MemoryPreferenceStore::setBool(key, value); !r) return r;
  return persist();
}

WriteResult FilePreferenceStore::remove(const QString& key) {
  if (auto r = MemoryPreferenceStore::remove(key); !r) return r;
  return persist();
}

namespace {
// Without an opener, defaultOpen is used. At most one of the other two matters at a time: open
// once a store is there, pending while it is being opened.
struct Shared {
  Opener opener;
  std::optional<QFuture<StoreRef>> pending;
  StoreRef open;
};
Shared& shared() {
  static Shared s;
  return s;
}
StoreRef defaultOpen() {
  return std::make_shared<FilePreferenceStore>(paths::appDataDir() + QStringLiteral("/preferences.json"));
}
}  // namespace

QFuture<StoreRef> instance() {
  Shared& s = shared();
  if (s.open) return QtFuture::makeReadyFuture(s.open);
  // Qt marks a future that ended with an exception as cancelled. Such a one is not handed out
  // again, so that a failed opening can be retried.
  if (s.pending && !(s.pending->isFinished() && s.pending->isCanceled())) return *s.pending;
  QPromise<StoreRef> promise;
  QFuture<StoreRef> future = promise.future();
  // Noted before the opener runs: a request made from inside the opener gets this same future and
  // does not start a second opening.
  s.pending = future;
  promise.start();
  try {
    StoreRef store = s.opener ? s.opener() : defaultOpen();
    // An opener that returns no store counts as failed, so a successful future does not carry a
    // null store.
    if (!store) throw std::runtime_error("no preference store");
    s.open = store;
    promise.addResult(store);
    promise.finish();
  } catch (...) {
    promise.setException(std::current_exception());
    promise.finish();
    // The caller still gets the exception, as future shares its state with the promise.
    s.pending.reset();  // the next request tries again
  }
  return future;
}

// Null until instance() has opened a store or install() has set one; it does not open anything
// itself.
StoreRef current() { return shared().open; }

void setOpener(Opener opener) {
  shared().opener = std::move(opener);
  // Drops the store that is already open, as instance() would otherwise go on returning it and not
  // call the new opener.
  reset();
}

// Lets go of the references kept here; whoever still holds a StoreRef keeps using the old store.
void reset() {
  shared().pending.reset();
  shared().open.reset();
}

void install(StoreRef store) {
  shared().pending.reset();
  // From now on instance() returns this store at once. A null one makes the next request open a
  // store again.
  shared().open = std::move(store);
}

namespace {
struct Troubles {
  TroubleListener listener;
  std::vector<std::pair<Trouble, QString>> waiting;
};
Troubles& troubles() {
  static Troubles t;
  return t;
}
}  // namespace

void setTroubleListener(TroubleListener listener) {
  Troubles& t = troubles();
  t.listener = std::move(listener);
  // Clearing the listener leaves the waiting troubles in place for the next one.
  if (!t.listener) return;
  // The list is taken out before the calls, so a listener that reports trouble or sets another
  // listener does not change the list being walked.
  auto waiting = std::exchange(t.waiting, {});
  for (const auto& [trouble, detail] : waiting) t.listener(trouble, detail);
}

void reportTrouble(Trouble trouble, const QString& detail) {
  Troubles& t = troubles();
  if (t.listener) {
    t.listener(trouble, detail);
    return;
  }
  // One entry for each kind of trouble waits, with the detail of the first: three reports of
  // writeFailed before a listener is set lead to a single call.
  for (const auto& w : t.waiting)
    if (w.first == trouble) return;
  t.waiting.emplace_back(trouble, detail);
}

}  // namespace veltrisa::prefs
