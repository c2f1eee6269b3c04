#pragma once
// Waiting on futures and signing a client in against the stand-in backend.
#include <gtest/gtest.h>

#include <QFuture>
#include <memory>

#include "platform/backend/backend_client.h"
#include "platform/backend/futures.h"
#include "standin_backend.h"
#include "support/qt_wait.h"

namespace veltrisa::testing {

// Waits for the future and answers its failure (null when it completed).
template <typename T>
std::exception_ptr settle(QFuture<T> f) {
  EXPECT_TRUE(waitFor(f)) << "the future did not finish";
  return backend::failureOf(f);
}

template <typename T>
T valueOf(QFuture<T> f) {
  const std::exception_ptr e = settle(f);
  if (e) std::rethrow_exception(e);
  return f.result();
}

inline void finish(QFuture<void> f) {
  if (const std::exception_ptr e = settle(f)) std::rethrow_exception(e);
}

inline QString whatOf(std::exception_ptr e) {
  if (!e) return {};
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& x) {
    return QString::fromUtf8(x.what());
  } catch (...) {
    return QStringLiteral("?");
  }
}

// A started client signed in by a one-time code.
inline backend::BackendClient* signedInClient(StandInBackend& server, const QString& email, QObject* parent,
                                              std::shared_ptr<backend::SecretStore> secrets = nullptr) {
  if (!secrets) secrets = std::make_shared<backend::MemorySecretStore>();
  auto* client = new backend::BackendClient(server.config(), secrets, parent);
  finish(client->start());
  finish(client->signInWithOtp(email));
  valueOf(client->verifyOtp(email, server.codeFor(email), QStringLiteral("email")));
  return client;
}

}  // namespace veltrisa::testing
