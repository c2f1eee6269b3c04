#pragma once
// Where the sign-in session is kept between runs: the desktop's secret service through
// QtKeychain (the system keychain on macOS). Never the preference store, never a log.
// When no secret service answers, reads find nothing and writes report failure, so the
// session lives for the running process only.
#include <QFuture>
#include <QHash>
#include <QString>
#include <memory>
#include <optional>

namespace veltrisa::backend {

class SecretStore {
 public:
  virtual ~SecretStore() = default;
  // The stored text, or none when there is none or the store cannot be reached.
  virtual QFuture<std::optional<QString>> read(const QString& key) = 0;
  // True when the secret was stored.
  virtual QFuture<bool> write(const QString& key, const QString& value) = 0;
  virtual QFuture<bool> remove(const QString& key) = 0;
};

// Kept in memory: tests, and a stand-in for a store that is not there.
class MemorySecretStore : public SecretStore {
 public:
  QFuture<std::optional<QString>> read(const QString& key) override;
  QFuture<bool> write(const QString& key, const QString& value) override;
  QFuture<bool> remove(const QString& key) override;
  // A store that answers like an absent secret service: nothing found, nothing kept.
  void setUnavailable(bool unavailable) { unavailable_ = unavailable; }
  bool contains(const QString& key) const { return values_.contains(key); }

 private:
  QHash<QString, QString> values_;
  bool unavailable_ = false;
};

// The desktop's secret service. Each job waits at most `limitMs` (a session bus without a
// secret service may otherwise keep a job waiting on activation).
class KeychainSecretStore : public SecretStore {
 public:
  explicit KeychainSecretStore(QString service, int limitMs = 5000);
  QFuture<std::optional<QString>> read(const QString& key) override;
  QFuture<bool> write(const QString& key, const QString& value) override;
  QFuture<bool> remove(const QString& key) override;

 private:
  QString service_;
  int limitMs_;
};

}  // namespace veltrisa::backend
