/*
 * Turns auth and data operations into HTTP requests and keeps one session for all of them.
 * Requests go through send(), which fails when no HTTP status came back; authCall() and dataCall()
 * then judge the status and parse the body. dataCall() also refreshes an ageing token first and
 * retries once after a 401. New and ended sessions pass through setSession(), which starts the
 * store update, re-arms the timer and then tells the listeners, while start() puts a stored
 * session in place itself. Answers arrive asynchronously, so session_ can change during a wait and
 * is checked again afterwards.
 */
#include "platform/backend/backend_client.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDesktopServices>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <algorithm>

#include "platform/backend/futures.h"
#include "platform/log/log.h"

namespace veltrisa::backend {
namespace {

qint64 nowSeconds() { return QDateTime::currentSecsSinceEpoch(); }

// A missing key, a value that is not a string and a j that is not an object all give an empty
// text, which lets callers chain fallbacks without type checks.
QString textOf(const ojson& j, const char* key) {
  if (!j.is_object()) return {};
  auto it = j.find(key);
  if (it == j.end() || !it->is_string()) return {};
  return QString::fromStdString(it->get<std::string>());
}

// An empty or blank body counts as valid and gives null, so answers without content pass.
// Malformed JSON gives null too, and only *ok tells the two apart.
ojson parseBody(const QByteArray& body, bool* ok) {
  *ok = true;
  if (body.trimmed().isEmpty()) return ojson(nullptr);
  ojson j = ojson::parse(body.constBegin(), body.constEnd(), nullptr, false);
  if (j.is_discarded()) {
    *ok = false;
    return ojson(nullptr);
  }
  return j;
}

// The id is required, the e-mail is not: a null email, as Session::toJson() writes it for a user
// without one, reads back as no value.
std::optional<SessionUser> userFromJson(const ojson& u) {
  if (!u.is_object()) return std::nullopt;
  const QString id = textOf(u, "id");
  if (id.isEmpty()) return std::nullopt;
  SessionUser user{id, std::nullopt};
  if (auto e = u.find("email"); e != u.end() && e->is_string()) user.email = QString::fromStdString(e->get<std::string>());
  return user;
}

// A session from the token answer of the auth service.
std::optional<Session> sessionFromAnswer(const ojson& j) {
  if (!j.is_object()) return std::nullopt;
  Session s;
  s.accessToken = textOf(j, "access_token");
  s.refreshToken = textOf(j, "refresh_token");
  // The contains() test has to come first, because operator[] on a const JSON object requires the
  // key to exist.
  auto user = userFromJson(j.contains("user") ? j["user"] : ojson());
  if (s.accessToken.isEmpty() || s.refreshToken.isEmpty() || !user) return std::nullopt;
  s.user = *user;
  // An absolute expires_at wins. Otherwise the lifetime is counted from now: expires_in 600 gives
  // now + 600, and an answer with neither field gets 3600 seconds. Reading through double accepts
  // fractional numbers and drops the fraction.
  if (auto at = j.find("expires_at"); at != j.end() && at->is_number()) {
    s.expiresAt = static_cast<qint64>(at->get<double>());
  } else {
    qint64 in = 3600;
    if (auto e = j.find("expires_in"); e != j.end() && e->is_number()) in = static_cast<qint64>(e->get<double>());
    s.expiresAt = nowSeconds() + in;
  }
  return s;
}

// The first non-empty field becomes the message, with the bare status as last resort. "error"
// serves as the code only beside an "error_description":
// {"error":"invalid_grant","error_description":"expired"} gives message "expired" and code
// "invalid_grant", while "error" alone becomes the message and leaves the code empty.
BackendError authErrorFrom(int status, const ojson& body) {
  QString message = textOf(body, "msg");
  if (message.isEmpty()) message = textOf(body, "message");
  if (message.isEmpty()) message = textOf(body, "error_description");
  if (message.isEmpty()) message = textOf(body, "error");
  if (message.isEmpty()) message = QStringLiteral("HTTP %1").arg(status);
  QString code = textOf(body, "error_code");
  if (code.isEmpty() && body.is_object() && body.contains("error_description")) code = textOf(body, "error");
  return BackendError(BackendError::Kind::auth, message, code, status);
}

}  // namespace

// The text is built here and kept in what_, because what() is noexcept and returns a pointer that
// must stay valid as long as the error does. An auth error with message "expired", status 400 and
// no code reads "AuthError(expired, status 400)"; status 0 is written as "none". A new Kind needs
// its own case, or its text stays empty.
BackendError::BackendError(Kind kind, QString message, QString code, int status)
    : kind_(kind), message_(std::move(message)), code_(std::move(code)), status_(status) {
  QString text;
  switch (kind_) {
    case Kind::auth:
      text = QStringLiteral("AuthError(%1, status %2%3)")
                 .arg(message_, statusText().isEmpty() ? QStringLiteral("none") : statusText(),
                      code_.isEmpty() ? QString() : QStringLiteral(", code ") + code_);
      break;
    case Kind::authFetch: text = QStringLiteral("AuthRetryableFetchError(%1)").arg(message_); break;
    case Kind::network: text = QStringLiteral("BackendUnreachable(%1)").arg(message_); break;
    case Kind::http:
      text = QStringLiteral("BackendError(%1: %2%3)")
                 .arg(QString::number(status_), message_, code_.isEmpty() ? QString() : QStringLiteral(", code ") + code_);
      break;
    case Kind::noSession: text = QStringLiteral("BackendError(not signed in)"); break;
    case Kind::badResponse: text = QStringLiteral("BackendError(unexpected answer: %1)").arg(message_); break;
  }
  what_ = text.toUtf8();
}

// The keys match those of the auth service's token answer, which is why fromJson() can hand the
// object to sessionFromAnswer(). Renaming one here would make sessions unreadable after a restart.
ojson Session::toJson() const {
  ojson j = ojson::object();
  j["access_token"] = accessToken.toStdString();
  j["refresh_token"] = refreshToken.toStdString();
  j["expires_at"] = expiresAt;
  ojson u = ojson::object();
  u["id"] = user.id.toStdString();
  u["email"] = user.email ? ojson(user.email->toStdString()) : ojson(nullptr);
  j["user"] = u;
  return j;
}

std::optional<Session> Session::fromJson(const ojson& j) {
  // A stored session must carry its absolute expiry. Without this test sessionFromAnswer() would
  // fall back to a lifetime counted from now, and an old token would look fresh.
  if (!j.is_object() || !j.contains("expires_at") || !j["expires_at"].is_number()) return std::nullopt;
  return sessionFromAnswer(j);
}

// 32 bytes become 43 characters here, as the single padding sign is left off.
QString base64Url(const QByteArray& bytes) {
  return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The hash runs over the characters of the verifier text, not over the random bytes it was made
// from, since the text is what exchangeCodeFromCallback() later sends.
QString pkceChallenge(const QString& verifier) {
  return base64Url(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256));
}

// Trailing slashes are cut from the base address because the request paths begin with one.
// secretKey() uses the trimmed form too, so an address written with or without the slash finds the
// same stored session.
BackendClient::BackendClient(BackendConfig config, std::shared_ptr<SecretStore> secrets, QObject* parent)
    : QObject(parent), config_(std::move(config)), secrets_(std::move(secrets)), nam_(new QNetworkAccessManager(this)) {
  while (config_.baseUrl.endsWith(QLatin1Char('/'))) config_.baseUrl.chop(1);
  opener_ = [](const QUrl& u) { return QDesktopServices::openUrl(u); };
  refreshTimer_.setSingleShot(true);
  // Nobody waits for this refresh, so a failure is just logged. Whether the session survives it is
  // decided in refreshSession().
  connect(&refreshTimer_, &QTimer::timeout, this, [this] {
    whenDone<Session>(refreshSession(), this, [](QFuture<Session> f) {
      if (auto e = failureOf(f)) {
        try {
          std::rethrow_exception(e);
        } catch (const std::exception& ex) {
          log::line(QStringLiteral("Account"), QStringLiteral("token refresh failed (") + QString::fromUtf8(ex.what()) + ')');
        }
      }
    });
  });
}

BackendClient::~BackendClient() = default;

QString BackendClient::secretKey() const { return QStringLiteral("session ") + config_.baseUrl; }

// Ids count up from 1 and are not given out again after a removal, so an old id cannot remove a
// newer listener.
int BackendClient::onAuthStateChange(std::function<void(const AuthChange&)> listener) {
  const int id = nextListener_++;
  listeners_.emplace_back(id, std::move(listener));
  return id;
}

void BackendClient::removeAuthListener(int id) {
  std::erase_if(listeners_, [id](const auto& p) { return p.first == id; });
}

// The change and the listener list are both copied first, so a listener may add or remove
// listeners or change the session while the loop runs. One removed during the loop still receives
// this event.
void BackendClient::emitChange(AuthEvent event) {
  const AuthChange change{event, session_};
  const auto copy = listeners_;
  for (const auto& [id, l] : copy) l(change);
}

// Any HTTP status, including 4xx and 5xx, completes the future; judging it is left to authCall()
// and dataCall(). An absent body also leaves out the Content-Type header.
QFuture<BackendClient::Response> BackendClient::send(const QByteArray& verb, const QString& path, const QUrlQuery& query,
                                                     const std::optional<ojson>& body, const QString& bearer,
                                                     Service service) {
  QUrl url(config_.baseUrl + path);
  if (!query.isEmpty()) url.setQuery(query);
  QNetworkRequest req(url);
  req.setRawHeader("apikey", config_.publishableKey.toUtf8());
  if (!bearer.isEmpty()) req.setRawHeader("Authorization", "Bearer " + bearer.toUtf8());
  req.setRawHeader("Accept", "application/json");
  QByteArray bytes;
  if (body) {
    req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    bytes = QByteArray::fromStdString(body->dump());
  }
  req.setTransferTimeout(timeoutMs_);
  QNetworkReply* reply = nam_->sendCustomRequest(req, verb, bytes);
  Completer<Response> done;
  connect(reply, &QNetworkReply::finished, this, [reply, done, service] {
    // Deletion is deferred to the event loop, so the reply can still be read below.
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 0) {
      // The kind matters beyond the message: refreshSession() ends the session on auth but keeps
      // it on authFetch.
      const auto kind = service == Service::auth ? BackendError::Kind::authFetch : BackendError::Kind::network;
      done.fail(std::make_exception_ptr(BackendError(kind, reply->errorString())));
      return;
    }
    done.complete(Response{status, reply->readAll()});
  });
  return done.future();
}

QFuture<ojson> BackendClient::authCall(const QByteArray& verb, const QString& path, const QUrlQuery& query,
                                       const std::optional<ojson>& body, const QString& bearer) {
  Completer<ojson> done;
  whenDone<Response>(send(verb, path, query, body, bearer, Service::auth), this, [done](QFuture<Response> f) {
    if (auto e = failureOf(f)) return done.fail(e);
    const Response r = f.result();
    bool ok = false;
    ojson j = parseBody(r.body, &ok);
    // The status is judged before the JSON, so a 502 with an HTML page is reported as "HTTP 502"
    // with its status, not as a malformed answer.
    if (r.status >= 400) return done.fail(std::make_exception_ptr(authErrorFrom(r.status, ok ? j : ojson())));
    if (!ok) return done.fail(std::make_exception_ptr(BackendError(BackendError::Kind::badResponse, QStringLiteral("not JSON"))));
    done.complete(std::move(j));
  });
  return done.future();
}

// With 29 seconds left this is true, with 30 it is not. The timer aims at 60 seconds before
// expiry, so this check catches the cases where the timer's refresh failed or came late.
bool BackendClient::needsRefresh() const { return session_ && session_->expiresAt - nowSeconds() < 30; }

// Completes at once when signed out as well, so success does not prove that a session exists;
// callers test session_ again.
QFuture<void> BackendClient::ensureFresh() {
  if (!needsRefresh()) return readyVoid();
  Completer<void> done;
  whenDone<Session>(refreshSession(), this, [done](QFuture<Session> f) {
    if (auto e = failureOf(f)) return done.fail(e);
    done.complete();
  });
  return done.future();
}

// Refreshes if needed, sends, then interprets the answer. retried is true just for the second
// attempt after a 401, which limits the repeat to one.
QFuture<ojson> BackendClient::dataCall(const QByteArray& verb, const QString& path, const QUrlQuery& query,
                                       const std::optional<ojson>& body, bool retried) {
  if (!session_) return failedFuture<ojson>(std::make_exception_ptr(BackendError(BackendError::Kind::noSession, {})));
  Completer<ojson> done;
  whenDone<void>(ensureFresh(), this, [this, done, verb, path, query, body, retried](QFuture<void> fresh) {
    if (auto e = failureOf(fresh)) return done.fail(e);
    // The session may have ended while the refresh was awaited.
    if (!session_) return done.fail(std::make_exception_ptr(BackendError(BackendError::Kind::noSession, {})));
    // The token is kept to compare it later with the session's: a 401 leads to a refresh only if
    // the session still holds the token that was refused.
    const QString token = session_->accessToken;
    whenDone<Response>(send(verb, path, query, body, token, Service::data), this,
                       [this, done, verb, path, query, body, retried, token](QFuture<Response> f) {
      if (auto e = failureOf(f)) return done.fail(e);
      const Response r = f.result();
      bool ok = false;
      ojson j = parseBody(r.body, &ok);
      // An access token the service no longer takes: refresh once and ask again.
      if (r.status == 401 && !retried && session_ && session_->accessToken == token) {
        whenDone<Session>(refreshSession(), this, [this, done, verb, path, query, body](QFuture<Session> rf) {
          if (auto e = failureOf(rf)) return done.fail(e);
          // The repeat goes through dataCall() again and so picks up the new access token from
          // session_.
          forward<ojson>(dataCall(verb, path, query, body, true), this, done);
        });
        return;
      }
      if (r.status >= 400) {
        QString message = ok ? textOf(j, "message") : QString();
        if (message.isEmpty() && ok) message = textOf(j, "msg");
        if (message.isEmpty()) message = QStringLiteral("HTTP %1").arg(r.status);
        return done.fail(std::make_exception_ptr(
            BackendError(BackendError::Kind::http, message, ok ? textOf(j, "code") : QString(), r.status)));
      }
      if (!ok) return done.fail(std::make_exception_ptr(BackendError(BackendError::Kind::badResponse, QStringLiteral("not JSON"))));
      done.complete(std::move(j));
    });
  });
  return done.future();
}

void BackendClient::setSession(std::optional<Session> s, AuthEvent event) {
  // Assigned before anything else, since the secret written, the timer and the event are all
  // derived from session_.
  session_ = std::move(s);
  if (session_) {
    whenDone<bool>(secrets_->write(secretKey(), QString::fromStdString(session_->toJson().dump())), this,
                   [this](QFuture<bool> f) {
      // failureOf() is asked first because result() on a failed future throws.
      if (!failureOf(f) && f.result()) return;
      // exchange() returns the old value, so the first failed write logs the warning and later
      // ones stay silent.
      if (std::exchange(persistWarned_, true)) return;
      log::line(QStringLiteral("Account"), QStringLiteral("no secret service answers; the session lasts for this run only"));
    });
  } else {
    whenDone<bool>(secrets_->remove(secretKey()), this, [](QFuture<bool>) {});
  }
  scheduleRefresh();
  emitChange(event);
}

void BackendClient::scheduleRefresh() {
  refreshTimer_.stop();
  if (!session_) return;
  // Aims at one minute before expiry: 3600 seconds left gives 3540. A token that is nearly or
  // already expired gives 1 second, and a very long lifetime is cut to 7 days, or 604,800,000 ms,
  // which fits a 32-bit count.
  const qint64 in = std::clamp<qint64>(session_->expiresAt - nowSeconds() - 60, 1, 7 * 24 * 3600);
  refreshTimer_.start(std::chrono::seconds(in));
}

// A failed read, an absent entry, bad JSON and an incomplete session all end as "no session", and
// the future still completes.
QFuture<void> BackendClient::start() {
  Completer<void> done;
  whenDone<std::optional<QString>>(secrets_->read(secretKey()), this, [this, done](QFuture<std::optional<QString>> f) {
    std::optional<Session> restored;
    if (!failureOf(f) && f.result()) {
      const ojson j = ojson::parse(f.result()->toStdString(), nullptr, false);
      if (!j.is_discarded()) restored = Session::fromJson(j);
    }
    // Set directly instead of through setSession(), which would write the secret just read back to
    // the store and emit a second event.
    session_ = restored;
    auto finish = [this, done] {
      scheduleRefresh();
      emitChange(AuthEvent::initialSession);
      done.complete();
    };
    // On the refresh path listeners hear tokenRefreshed, or signedOut after a refusal, before
    // initialSession. If the service is unreachable the expired session is kept, and
    // scheduleRefresh() tries again after 1 second.
    if (!needsRefresh()) return finish();
    // An expired session is refreshed before it is reported; unreachable keeps it.
    whenDone<Session>(refreshSession(), this, [finish](QFuture<Session>) { finish(); });
  });
  return done.future();
}

QFuture<void> BackendClient::signInWithOtp(const QString& email) {
  ojson body = ojson::object();
  body["email"] = email.toStdString();
  body["create_user"] = true;
  Completer<void> done;
  // The answer's content is not used and the session stays as it is; signing in happens when the
  // code reaches verifyOtp().
  whenDone<ojson>(authCall("POST", QStringLiteral("/auth/v1/otp"), {}, body, {}), this, [done](QFuture<ojson> f) {
    if (auto e = failureOf(f)) return done.fail(e);
    done.complete();
  });
  return done.future();
}

QFuture<std::optional<Session>> BackendClient::verifyOtp(const QString& email, const QString& token, const QString& type) {
  ojson body = ojson::object();
  body["email"] = email.toStdString();
  body["token"] = token.toStdString();
  body["type"] = type.toStdString();
  Completer<std::optional<Session>> done;
  whenDone<ojson>(authCall("POST", QStringLiteral("/auth/v1/verify"), {}, body, {}), this, [this, done](QFuture<ojson> f) {
    if (auto e = failureOf(f)) return done.fail(e);
    auto s = sessionFromAnswer(f.result());
    // An answer without tokens or user raises no event and completes with no value, whereas
    // tokenGrant() treats the same answer as a failure.
    if (s) setSession(*s, AuthEvent::signedIn);
    done.complete(s);
  });
  return done.future();
}

QUrl BackendClient::authorizeUrl(const QString& provider, const QString& redirectTo) {
  QByteArray random(32, Qt::Uninitialized);
  // The generator fills whole 32-bit words: 32 bytes are 8 of them, so the size must stay a
  // multiple of 4 or the tail would be left uninitialized.
  QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(random.data()), random.size() / 4);
  const QString verifier = base64Url(random);
  // Replaces the verifier of an earlier attempt, so just the latest authorization page can be
  // completed.
  pkceVerifier_ = verifier;
  QUrl url(config_.baseUrl + QStringLiteral("/auth/v1/authorize"));
  QUrlQuery q;
  q.addQueryItem(QStringLiteral("provider"), provider);
  // Encoded beforehand so that an "&" in the redirect travels as %26 and does not start a new
  // parameter.
  q.addQueryItem(QStringLiteral("redirect_to"), QString::fromLatin1(QUrl::toPercentEncoding(redirectTo)));
  q.addQueryItem(QStringLiteral("code_challenge"), pkceChallenge(verifier));
  q.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("s256"));
  url.setQuery(q);
  return url;
}

// The result says whether the page was opened, not whether the user signed in; the session comes
// later through exchangeCodeFromCallback(). Without an opener it is false.
QFuture<bool> BackendClient::signInWithOAuth(const QString& provider, const QString& redirectTo) {
  const QUrl url = authorizeUrl(provider, redirectTo);
  return readyFuture(opener_ ? opener_(url) : false);
}

QFuture<Session> BackendClient::exchangeCodeFromCallback(const QUrl& callback) {
  const QUrlQuery q(callback);
  const QString error = q.queryItemValue(QStringLiteral("error"), QUrl::FullyDecoded);
  if (!error.isEmpty()) {
    QString description = q.queryItemValue(QStringLiteral("error_description"), QUrl::FullyDecoded);
    if (description.isEmpty()) description = error;
    return failedFuture<Session>(std::make_exception_ptr(BackendError(BackendError::Kind::auth, description, error)));
  }
  const QString code = q.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
  if (code.isEmpty())
    return failedFuture<Session>(
        std::make_exception_ptr(BackendError(BackendError::Kind::badResponse, QStringLiteral("sign-in callback without a code"))));
  if (!pkceVerifier_)
    return failedFuture<Session>(std::make_exception_ptr(
        BackendError(BackendError::Kind::auth, QStringLiteral("no sign-in is waiting for this callback"), QStringLiteral("flow_state_not_found"))));
  ojson body = ojson::object();
  body["auth_code"] = code.toStdString();
  // The verifier is consumed even if the exchange then fails, so a repeated callback ends in
  // flow_state_not_found and a new authorizeUrl() is needed.
  body["code_verifier"] = std::exchange(pkceVerifier_, std::nullopt)->toStdString();
  return tokenGrant(QStringLiteral("pkce"), body, AuthEvent::signedIn);
}

QFuture<Session> BackendClient::tokenGrant(const QString& grant, const ojson& body, AuthEvent event) {
  QUrlQuery q;
  q.addQueryItem(QStringLiteral("grant_type"), grant);
  Completer<Session> done;
  whenDone<ojson>(authCall("POST", QStringLiteral("/auth/v1/token"), q, body, {}), this, [this, done, event](QFuture<ojson> f) {
    if (auto e = failureOf(f)) return done.fail(e);
    auto s = sessionFromAnswer(f.result());
    if (!s) return done.fail(std::make_exception_ptr(BackendError(BackendError::Kind::badResponse, QStringLiteral("no session"))));
    // The session is in place and announced before the future completes, so whoever waits for it,
    // such as the retry in dataCall(), already finds the new token.
    setSession(*s, event);
    done.complete(*s);
  });
  return done.future();
}

QFuture<Session> BackendClient::refreshSession() {
  // Callers that arrive during a refresh share its future, so one refresh token is not sent twice
  // in parallel. The member is not cleared afterwards; isFinished() tells an old refresh from a
  // running one.
  if (refreshing_ && !refreshing_->isFinished()) return *refreshing_;
  if (!session_) return failedFuture<Session>(std::make_exception_ptr(BackendError(BackendError::Kind::noSession, {})));
  ojson body = ojson::object();
  body["refresh_token"] = session_->refreshToken.toStdString();
  // Remembered so that a late refusal cannot end a session that has meanwhile been replaced by
  // another sign-in.
  const QString used = session_->refreshToken;
  Completer<Session> done;
  whenDone<Session>(tokenGrant(QStringLiteral("refresh_token"), body, AuthEvent::tokenRefreshed), this,
                    [this, done, used](QFuture<Session> f) {
    if (auto e = failureOf(f)) {
      // A refresh token the service refuses ends the session; an unreachable service
      // keeps it for the next try.
      try {
        std::rethrow_exception(e);
      } catch (const BackendError& err) {
        // A refusal with status 400 to 499 ends the session. A 503 is also of kind auth but falls
        // outside the range, so the session stays.
        if (err.kind() == BackendError::Kind::auth && err.status() >= 400 && err.status() < 500 && session_ &&
            session_->refreshToken == used)
          setSession(std::nullopt, AuthEvent::signedOut);
      } catch (...) {
      }
      return done.fail(e);
    }
    done.complete(f.result());
  });
  refreshing_ = done.future();
  return *refreshing_;
}

QFuture<SessionUser> BackendClient::getUser() {
  if (!session_)
    return failedFuture<SessionUser>(std::make_exception_ptr(BackendError(BackendError::Kind::noSession, {})));
  Completer<SessionUser> done;
  whenDone<void>(ensureFresh(), this, [this, done](QFuture<void> fresh) {
    if (auto e = failureOf(fresh)) return done.fail(e);
    if (!session_) return done.fail(std::make_exception_ptr(BackendError(BackendError::Kind::noSession, {})));
    whenDone<ojson>(authCall("GET", QStringLiteral("/auth/v1/user"), {}, std::nullopt, session_->accessToken), this,
                    [this, done](QFuture<ojson> f) {
      if (auto e = failureOf(f)) return done.fail(e);
      auto user = userFromJson(f.result());
      if (!user) return done.fail(std::make_exception_ptr(BackendError(BackendError::Kind::badResponse, QStringLiteral("no user"))));
      // The id must match because another user may have signed in during the request. Equal data
      // is skipped to avoid a needless store write and event.
      if (session_ && session_->user.id == user->id && !(session_->user == *user)) {
        // Changes a copy, so the tokens and expiry carry over and the update still passes through
        // setSession().
        Session s = *session_;
        s.user = *user;
        setSession(s, AuthEvent::userUpdated);
      }
      done.complete(*user);
    });
  });
  return done.future();
}

QFuture<void> BackendClient::signOut() {
  // Taken before setSession() clears the session, as the logout call below needs it as its bearer.
  const QString token = session_ ? session_->accessToken : QString();
  // A callback from a sign-in page that is still open can then no longer bring a session back.
  pkceVerifier_.reset();
  if (session_) setSession(std::nullopt, AuthEvent::signedOut);
  if (token.isEmpty()) return readyVoid();
  Completer<void> done;
  whenDone<ojson>(authCall("POST", QStringLiteral("/auth/v1/logout"), {}, std::nullopt, token), this, [done](QFuture<ojson> f) {
    if (auto e = failureOf(f)) return done.fail(e);
    done.complete();
  });
  return done.future();
}

// A filter with column "name", op "eq" and value "a&b" becomes name=eq.a%26b. Several filters on
// one column are sent as repeated parameters.
QFuture<ojson> BackendClient::select(const QString& table, const QString& columns, const std::vector<Filter>& filters) {
  QUrlQuery q;
  q.addQueryItem(QStringLiteral("select"), columns);
  for (const Filter& f : filters) {
    // Values travel percent-encoded, so an outside text cannot add parameters of its own.
    q.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(f.column)),
                   f.op + QLatin1Char('.') + QString::fromLatin1(QUrl::toPercentEncoding(f.value)));
  }
  return dataCall("GET", QStringLiteral("/rest/v1/") + QString::fromLatin1(QUrl::toPercentEncoding(table)), q,
                  std::nullopt);
}

// Null params are sent as an empty object, so the POST body is {} and not the JSON text null.
QFuture<ojson> BackendClient::rpc(const QString& name, const ojson& params) {
  return dataCall("POST", QStringLiteral("/rest/v1/rpc/") + QString::fromLatin1(QUrl::toPercentEncoding(name)), {},
                  params.is_null() ? ojson::object() : params);
}

}  // namespace veltrisa::backend
