#pragma once
// The key-value preference store of strings and booleans where the app keeps the user's
// documents. One app-wide instance, opened once; an in-memory store stands in for tests.
#include <QFuture>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

namespace veltrisa::prefs {

// The outcome of a write: a failing write is reported to the caller, never swallowed.
struct WriteResult {
  bool ok = true;
  QString error;
  explicit operator bool() const { return ok; }
  static WriteResult failed(QString why) { return {false, std::move(why)}; }
};

class PreferenceStore {
 public:
  virtual ~PreferenceStore() = default;
  // A value of the other type reads as absent.
  virtual std::optional<QString> getString(const QString& key) const = 0;
  virtual std::optional<bool> getBool(const QString& key) const = 0;
  virtual bool contains(const QString& key) const = 0;
  virtual QStringList keys() const = 0;
  virtual WriteResult setString(const QString& key, const QString& value) = 0;
  virtual WriteResult setBool(const QString& key, bool value) = 0;
  virtual WriteResult remove(const QString& key) = 0;
};

// Values kept in memory only. Tests can make every write fail.
class MemoryPreferenceStore : public PreferenceStore {
 public:
  MemoryPreferenceStore() = default;
  explicit MemoryPreferenceStore(QHash<QString, QVariant> initial) : values_(std::move(initial)) {}
  std::optional<QString> getString(const QString& key) const override;
  std::optional<bool> getBool(const QString& key) const override;
  bool contains(const QString& key) const override { return values_.contains(key); }
  QStringList keys() const override { return values_.keys(); }
  WriteResult setString(const QString& key, const QString& value) override;
  WriteResult setBool(const QString& key, bool value) override;
  WriteResult remove(const QString& key) override;

  void setFailWrites(bool fail) { failWrites_ = fail; }
  int writeCount() const { return writes_; }

 protected:
  QHash<QString, QVariant> values_;
  bool failWrites_ = false;
  int writes_ = 0;
};

// The store on disk: a JSON file of typed values in the application support directory,
// read whole into memory when it is opened, written through after every change.
class FilePreferenceStore : public MemoryPreferenceStore {
 public:
  // Reads the file; throws std::runtime_error when it exists but cannot be read or parsed,
  // so that a damaged file is never overwritten by a store that could not read it.
  explicit FilePreferenceStore(QString path);
  WriteResult setString(const QString& key, const QString& value) override;
  WriteResult setBool(const QString& key, bool value) override;
  WriteResult remove(const QString& key) override;
  const QString& path() const { return path_; }

 private:
  WriteResult persist();
  QString path_;
};

using StoreRef = std::shared_ptr<PreferenceStore>;

// The app-wide instance. The first request opens it; later requests share the same pending
// or finished result; a failed open is passed to the waiting requests and the next request
// tries again.
QFuture<StoreRef> instance();
// The instance when it has been opened, else null.
StoreRef current();

// Tests (and the start-up fallback) replace how the instance is opened. The opener may
// throw to simulate a store that cannot be opened. Resetting forgets the open instance.
using Opener = std::function<StoreRef()>;
void setOpener(Opener opener);
void reset();
// Installs the given store as the open instance (start-up's fallback to memory).
void install(StoreRef store);

}  // namespace veltrisa::prefs
