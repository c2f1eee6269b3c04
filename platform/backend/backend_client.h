#pragma once
// Our client of the hosted backend: its auth service under /auth/v1 (one-time codes by
// e-mail, OAuth with PKCE and a custom-scheme redirect, token refresh, sign-out, the user)
// and its data service under /rest/v1 (table reads with filters, remote procedures). Every
// request carries the publishable key in the "apikey" header and, while signed in, the
// session's access token as a bearer token. The session is kept in a SecretStore and
// refreshed before it expires; it never reaches the preference store or a log.
#include <QByteArray>
#include <QException>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "platform/backend/backend_config.h"
#include "platform/backend/secret_store.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace veltrisa::backend {

using ojson = nlohmann::ordered_json;

// What a backend call fails with.
class BackendError : public QException {
 public:
  enum class Kind {
    auth,         // the auth service refused (message, error code, HTTP status)
    authFetch,    // the auth service could not be reached (retryable)
    network,      // the data service could not be reached
    http,         // the data service answered with an error status
    noSession,    // a call that needs a session while signed out
    badResponse,  // an answer that is not what the protocol promises
  };
  BackendError(Kind kind, QString message, QString code = {}, int status = 0);
  void raise() const override { throw *this; }
  BackendError* clone() const override { return new BackendError(*this); }
  const char* what() const noexcept override { return what_.constData(); }

  Kind kind() const { return kind_; }
  const QString& message() const { return message_; }
  const QString& code() const { return code_; }  // "" when the answer had none
  int status() const { return status_; }         // 0 when there was no answer
  QString statusText() const { return status_ ? QString::number(status_) : QString(); }
  bool isAuthFailure() const { return kind_ == Kind::auth || kind_ == Kind::authFetch; }
  bool isConnectionFailure() const { return kind_ == Kind::authFetch || kind_ == Kind::network; }

 private:
  Kind kind_;
  QString message_, code_;
  int status_;
  QByteArray what_;
};

struct SessionUser {
  QString id;
  std::optional<QString> email;
  friend bool operator==(const SessionUser&, const SessionUser&) = default;
};

struct Session {
  QString accessToken;
  QString refreshToken;
  qint64 expiresAt = 0;  // seconds since the epoch
  SessionUser user;
  ojson toJson() const;
  static std::optional<Session> fromJson(const ojson& j);
};

enum class AuthEvent { initialSession, signedIn, signedOut, tokenRefreshed, userUpdated };

struct AuthChange {
  AuthEvent event;
  std::optional<Session> session;
};

// A filter of a table read: column, operator ("eq", "neq", "gt", …) and value.
struct Filter {
  QString column;
  QString op;
  QString value;
};

class BackendClient : public QObject {
  Q_OBJECT
 public:
  using UrlOpener = std::function<bool(const QUrl&)>;

  BackendClient(BackendConfig config, std::shared_ptr<SecretStore> secrets, QObject* parent = nullptr);
  ~BackendClient() override;

  const BackendConfig& config() const { return config_; }
  // How the authorization page is opened (the system browser by default).
  void setUrlOpener(UrlOpener opener) { opener_ = std::move(opener); }
  // Each request's limit; a request that takes longer fails as unreachable.
  void setRequestTimeout(int ms) { timeoutMs_ = ms; }
  QNetworkAccessManager* network() const { return nam_; }

  // Restores the stored session (refreshing it when it has expired) and reports it as
  // the initial-session event. Never fails: a session that cannot be read is none.
  QFuture<void> start();

  const std::optional<Session>& session() const { return session_; }
  // Listeners of auth-state changes, called on the UI thread in registration order.
  int onAuthStateChange(std::function<void(const AuthChange&)> listener);
  void removeAuthListener(int id);

  // Auth service.
  QFuture<void> signInWithOtp(const QString& email);
  // The session of a verified code; none when the answer holds no session or user.
  QFuture<std::optional<Session>> verifyOtp(const QString& email, const QString& token, const QString& type);
  // The authorization address for an OAuth provider with a fresh PKCE challenge; the
  // verifier waits for the callback.
  QUrl authorizeUrl(const QString& provider, const QString& redirectTo);
  // Builds the address and asks the opener to show it; answers whether that worked.
  QFuture<bool> signInWithOAuth(const QString& provider, const QString& redirectTo);
  // The redirect back into the app: exchanges its code for a session (signed-in event).
  QFuture<Session> exchangeCodeFromCallback(const QUrl& callback);
  QFuture<Session> refreshSession();
  QFuture<SessionUser> getUser();
  // Ends the session here at once; the service is told afterwards, and its failure is
  // passed on.
  QFuture<void> signOut();

  // Data service.
  QFuture<ojson> select(const QString& table, const QString& columns, const std::vector<Filter>& filters);
  QFuture<ojson> rpc(const QString& name, const ojson& params);

  // The key under which the session is stored: one per backend address.
  QString secretKey() const;

 private:
  struct Response {
    int status = 0;
    QByteArray body;
  };
  enum class Service { auth, data };
  QFuture<Response> send(const QByteArray& verb, const QString& path, const QUrlQuery& query,
                         const std::optional<ojson>& body, const QString& bearer, Service service);
  QFuture<ojson> authCall(const QByteArray& verb, const QString& path, const QUrlQuery& query,
                          const std::optional<ojson>& body, const QString& bearer);
  QFuture<ojson> dataCall(const QByteArray& verb, const QString& path, const QUrlQuery& query,
                          const std::optional<ojson>& body, bool retried = false);
  QFuture<Session> tokenGrant(const QString& grant, const ojson& body, AuthEvent event);
  void setSession(std::optional<Session> s, AuthEvent event);
  void scheduleRefresh();
  void emitChange(AuthEvent event);
  bool needsRefresh() const;
  QFuture<void> ensureFresh();

  BackendConfig config_;
  std::shared_ptr<SecretStore> secrets_;
  QNetworkAccessManager* nam_;
  UrlOpener opener_;
  int timeoutMs_ = 30000;
  std::optional<Session> session_;
  std::optional<QString> pkceVerifier_;
  std::optional<QFuture<Session>> refreshing_;
  QTimer refreshTimer_;
  std::vector<std::pair<int, std::function<void(const AuthChange&)>>> listeners_;
  int nextListener_ = 1;
  bool persistWarned_ = false;
};

// base64url without padding, as PKCE and our tokens use it.
QString base64Url(const QByteArray& bytes);
// The S256 challenge of a PKCE verifier.
QString pkceChallenge(const QString& verifier);

}  // namespace veltrisa::backend
