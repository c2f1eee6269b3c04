#pragma once
// The key-value preference store of strings and booleans where the app keeps the user's
// documents. One app-wide instance, opened once; an in-memory store stands in for tests.
#include <QDateTime>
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
  // The stored value as JSON text, whatever its type (a text reads as a JSON string);
  // none when absent. Lets a store keep aside a value of a type it cannot read.
  virtual std::optional<QString> getJsonText(const QString& key) const;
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
  std::optional<QString> getJsonText(const QString& key) const override;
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
// read whole into memory when it is opened, written through after every change. A write
// that fails (a full disk) leaves the file as it was and is reported.
class FilePreferenceStore : public MemoryPreferenceStore {
 public:
  // Reads the file. A file that cannot be parsed is moved aside (renamed, never deleted:
  // `damagedCopyName`) and the store starts empty on a new file, which is reported. Throws
  // std::runtime_error when the file cannot be read or the damaged one cannot be moved, so
  // that it is never overwritten by a store that could not read it.
  explicit FilePreferenceStore(QString path);
  // Where a damaged file at `path` is kept: beside it, with the time in its name
  // ("preferences.damaged-20260101-120000.json"); a number is added when that name is taken.
  static QString damagedCopyName(const QString& path, const QDateTime& at);
  WriteResult setString(const QString& key, const QString& value) override;
  WriteResult setBool(const QString& key, bool value) override;
  WriteResult remove(const QString& key) override;
  const QString& path() const { return path_; }

 private:
  WriteResult persist();
  QString path_;
  bool failing_ = false;  // the last write failed (reported once until one succeeds)
};

using StoreRef = std::shared_ptr<PreferenceStore>;

// Trouble with the stored preferences that the user should hear about. Reported to the
// listener once per occurrence: a failed write once until a write succeeds again.
enum class Trouble {
  writeFailed,     // a change could not be written (full disk, folder not writable)
  damagedKeptAside  // the file could not be read; it was kept aside and a new one started
};
using TroubleListener = std::function<void(Trouble, const QString& detail)>;
// Troubles reported before a listener exists wait for it (in order, each kind once).
void setTroubleListener(TroubleListener listener);
void reportTrouble(Trouble trouble, const QString& detail);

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
