#pragma once
// The auth service's public settings (which sign-in providers it offers), read without a
// session: one GET of /auth/v1/settings with the publishable key as the only header of
// our own, waiting at most `limitMs` for the whole answer.
#include <QByteArray>
#include <QFuture>

#include "platform/backend/backend_config.h"

class QNetworkAccessManager;

namespace veltrisa::backend {

// The answer's body, whatever its status; fails when nothing arrives in time.
QFuture<QByteArray> fetchAuthSettings(const BackendConfig& config, QNetworkAccessManager* network, int limitMs);

}  // namespace veltrisa::backend
