#include "platform/prefs/preference_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPromise>
#include <QSaveFile>
#include <stdexcept>

#include "platform/files/paths.h"

namespace veltrisa::prefs {

std::optional<QString> MemoryPreferenceStore::getString(const QString& key) const {
  auto it = values_.constFind(key);
  if (it == values_.constEnd() || it->typeId() != QMetaType::QString) return std::nullopt;
  return it->toString();
}

std::optional<bool> MemoryPreferenceStore::getBool(const QString& key) const {
  auto it = values_.constFind(key);
  if (it == values_.constEnd() || it->typeId() != QMetaType::Bool) return std::nullopt;
  return it->toBool();
}

WriteResult MemoryPreferenceStore::setString(const QString& key, const QString& value) {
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

FilePreferenceStore::FilePreferenceStore(QString path) : path_(std::move(path)) {
  QFile f(path_);
  if (!f.exists()) return;
  if (!f.open(QIODevice::ReadOnly))
    throw std::runtime_error(("cannot read " + path_ + ": " + f.errorString()).toStdString());
  QJsonParseError err{};
  const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &err);
  if (err.error != QJsonParseError::NoError || !doc.isObject())
    throw std::runtime_error(("damaged preference file " + path_ + ": " + err.errorString()).toStdString());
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
  for (auto it = values_.constBegin(); it != values_.constEnd(); ++it) obj.insert(it.key(), QJsonValue::fromVariant(*it));
  QDir().mkpath(QFileInfo(path_).absolutePath());
  QSaveFile f(path_);
  if (!f.open(QIODevice::WriteOnly)) return WriteResult::failed(f.errorString());
  f.write(QJsonDocument(obj).toJson(QJsonDocument::Compact));
  if (!f.commit()) return WriteResult::failed(f.errorString());
  return {};
}

WriteResult FilePreferenceStore::setString(const QString& key, const QString& value) {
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
  if (s.pending && !(s.pending->isFinished() && s.pending->isCanceled())) return *s.pending;
  QPromise<StoreRef> promise;
  QFuture<StoreRef> future = promise.future();
  s.pending = future;
  promise.start();
  try {
    StoreRef store = s.opener ? s.opener() : defaultOpen();
    if (!store) throw std::runtime_error("no preference store");
    s.open = store;
    promise.addResult(store);
    promise.finish();
  } catch (...) {
    promise.setException(std::current_exception());
    promise.finish();
    s.pending.reset();  // the next request tries again
  }
  return future;
}

StoreRef current() { return shared().open; }

void setOpener(Opener opener) {
  shared().opener = std::move(opener);
  reset();
}

void reset() {
  shared().pending.reset();
  shared().open.reset();
}

void install(StoreRef store) {
  shared().pending.reset();
  shared().open = std::move(store);
}

}  // namespace veltrisa::prefs
