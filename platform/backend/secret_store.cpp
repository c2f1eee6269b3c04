/*
 * Implements the secret store twice, over a hash in memory and over QtKeychain jobs. The memory
 * store answers with futures that are already finished. The keychain methods each build a job and
 * give it to runJob, which settles the future from the job's result or from the time limit,
 * whichever comes first.
 */
#include "platform/backend/secret_store.h"

#include <QCoreApplication>
#include <QTimer>
#include <qt6keychain/keychain.h>

#include "platform/backend/futures.h"

namespace veltrisa::backend {

QFuture<std::optional<QString>> MemorySecretStore::read(const QString& key) {
  // A missing key is told apart here because value would return an empty string for it, just as
  // for a stored empty secret.
  if (unavailable_ || !values_.contains(key)) return readyFuture<std::optional<QString>>(std::nullopt);
  return readyFuture<std::optional<QString>>(values_.value(key));
}

QFuture<bool> MemorySecretStore::write(const QString& key, const QString& value) {
  if (unavailable_) return readyFuture(false);
  values_.insert(key, value);
  return readyFuture(true);
}

QFuture<bool> MemorySecretStore::remove(const QString& key) {
  if (unavailable_) return readyFuture(false);
  values_.remove(key);
  return readyFuture(true);
}

KeychainSecretStore::KeychainSecretStore(QString service, int limitMs) : service_(std::move(service)), limitMs_(limitMs) {}

namespace {

// Runs a keychain job; `settle` is called once, either by the job or by the time limit.
template <typename Job, typename T>
QFuture<T> runJob(Job* job, int limitMs, T onLimit, std::function<T(Job*)> outcome) {
  Completer<T> done;
  job->setAutoDelete(true);
  job->setInsecureFallback(false);  // never a plain-text file in place of the secret service
  // The callbacks hang on the application and capture nothing of the store, so the store may be
  // destroyed while a job runs. They are connected before the job starts.
  QObject::connect(job, &QKeychain::Job::finished, QCoreApplication::instance(),
                   [done, job, outcome](QKeychain::Job*) { done.complete(outcome(job)); });
  // The limit settles the future but does not stop the job; a result that comes later is ignored
  // by the Completer.
  QTimer::singleShot(limitMs, QCoreApplication::instance(), [done, onLimit] { done.complete(onLimit); });
  job->start();
  return done.future();
}

}  // namespace

QFuture<std::optional<QString>> KeychainSecretStore::read(const QString& key) {
  auto* job = new QKeychain::ReadPasswordJob(service_);
  job->setKey(key);
  return runJob<QKeychain::ReadPasswordJob, std::optional<QString>>(
      job, limitMs_, std::nullopt, [](QKeychain::ReadPasswordJob* j) -> std::optional<QString> {
        if (j->error() != QKeychain::NoError) return std::nullopt;
        return j->textData();
      });
}

QFuture<bool> KeychainSecretStore::write(const QString& key, const QString& value) {
  auto* job = new QKeychain::WritePasswordJob(service_);
  job->setKey(key);
  job->setTextData(value);
  return runJob<QKeychain::WritePasswordJob, bool>(
      job, limitMs_, false, [](QKeychain::WritePasswordJob* j) { return j->error() == QKeychain::NoError; });
}

QFuture<bool> KeychainSecretStore::remove(const QString& key) {
  auto* job = new QKeychain::DeletePasswordJob(service_);
  job->setKey(key);
  return runJob<QKeychain::DeletePasswordJob, bool>(job, limitMs_, false, [](QKeychain::DeletePasswordJob* j) {
    // An entry that was not there counts as removed, as in the memory store.
    return j->error() == QKeychain::NoError || j->error() == QKeychain::EntryNotFound;
  });
}

}  // namespace veltrisa::backend
