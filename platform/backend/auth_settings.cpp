/*
 * Sends one GET for the auth settings and races the answer against a single-shot timer, with both
 * outcomes reported through the same Completer. An unusable configuration gives a failed future
 * before the network is touched.
 */
#include "platform/backend/auth_settings.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include "platform/backend/backend_client.h"
#include "platform/backend/futures.h"

namespace veltrisa::backend {

QFuture<QByteArray> fetchAuthSettings(const BackendConfig& config, QNetworkAccessManager* network, int limitMs) {
  if (!config.usable())
    return failedFuture<QByteArray>(std::make_exception_ptr(BackendError(BackendError::Kind::authFetch, config.problem())));
  QNetworkRequest req(QUrl(config.baseUrl + QStringLiteral("/auth/v1/settings")));
  req.setRawHeader("apikey", config.publishableKey.toUtf8());
  QNetworkReply* reply = network->get(req);
  Completer<QByteArray> done;
  // The reply owns the timer, so deleting the reply also cancels a limit that is still pending.
  auto* limit = new QTimer(reply);
  limit->setSingleShot(true);
  QObject::connect(limit, &QTimer::timeout, reply, [reply, done] {
    done.fail(std::make_exception_ptr(BackendError(BackendError::Kind::authFetch, QStringLiteral("no answer in time"))));
    // abort() makes the reply emit finished, so the handler below still runs and schedules its
    // deletion.
    reply->abort();
  });
  QObject::connect(reply, &QNetworkReply::finished, reply, [reply, done] {
    reply->deleteLater();
    // Status 0 means that no HTTP answer came.
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 0)
      return done.fail(std::make_exception_ptr(BackendError(BackendError::Kind::authFetch, reply->errorString())));
    done.complete(reply->readAll());
  });
  limit->start(limitMs);
  return done.future();
}

}  // namespace veltrisa::backend
