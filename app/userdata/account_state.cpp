#include "app/userdata/account_state.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QTimer>

#include "platform/backend/auth_settings.h"
#include "platform/backend/futures.h"
#include "platform/links/link_intake.h"
#include "platform/log/log.h"

namespace veltrisa {

using backend::BackendError;
using backend::Completer;
using backend::failureOf;
using backend::textOf;
using backend::whenDone;

namespace {

bool hasNetworkMarker(const QString& text) {
  static const char* markers[] = {"SocketException", "ClientException", "Failed host lookup", "XMLHttpRequest"};
  for (const char* m : markers)
    if (text.contains(QLatin1String(m))) return true;
  return false;
}

std::exception_ptr asAccountFailure(std::exception_ptr e) { return std::make_exception_ptr(AccountException(accountErrorOf(e))); }

AccountError notAvailable() { return {AccountErrorKind::other, QStringLiteral("the account is not available")}; }

MaybeUser userOf(const std::optional<backend::Session>& s) {
  if (!s) return std::nullopt;
  return AccountUser{s->user.id, s->user.email};
}

void logLine(const QString& text) { log::line(QStringLiteral("Account"), text); }


}  // namespace

AccountError accountErrorOf(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const AccountException& a) {
    return a.record();
  } catch (const BackendError& b) {
    if (b.isAuthFailure()) {
      const QString lower = b.message().toLower();
      const QString& code = b.code();
      AccountErrorKind kind = AccountErrorKind::other;
      if (code == QLatin1String("otp_expired") || lower.contains(QLatin1String("expired")) ||
          (lower.contains(QLatin1String("invalid")) && lower.contains(QLatin1String("token"))))
        kind = AccountErrorKind::badCode;
      else if (b.statusText() == QLatin1String("429") || code.contains(QLatin1String("rate_limit")) ||
               lower.contains(QLatin1String("rate limit")))
        kind = AccountErrorKind::tooMany;
      else if (b.kind() == BackendError::Kind::authFetch)
        kind = AccountErrorKind::offline;
      return {kind, b.message()};
    }
    const QString text = QString::fromUtf8(b.what());
    return {b.isConnectionFailure() || hasNetworkMarker(text) ? AccountErrorKind::offline : AccountErrorKind::other, text};
  } catch (const std::exception& x) {
    const QString text = QString::fromUtf8(x.what());
    return {hasNetworkMarker(text) ? AccountErrorKind::offline : AccountErrorKind::other, text};
  } catch (...) {
    return {AccountErrorKind::other, QStringLiteral("unknown error")};
  }
}

// ---- AccountService ----

AccountService::AccountService(backend::BackendConfig config, std::shared_ptr<backend::SecretStore> secrets,
                               QObject* parent)
    : QObject(parent), config_(std::move(config)), secrets_(std::move(secrets)), probeNetwork_(new QNetworkAccessManager(this)) {}

AccountService* AccountService::createDefault() {
  return new AccountService(backend::BackendConfig::fromBuild(),
                            std::make_shared<backend::KeychainSecretStore>(QStringLiteral("Veltrisa")),
                            QCoreApplication::instance());
}

void AccountService::setUrlOpener(backend::BackendClient::UrlOpener opener) {
  opener_ = std::move(opener);
  if (client_ && opener_) client_->setUrlOpener(opener_);
}

template <typename T>
QFuture<T> AccountService::guard(QFuture<T> op) {
  Completer<T> done;
  whenDone<T>(op, this, [done](QFuture<T> f) {
    if (auto e = failureOf(f)) return done.fail(asAccountFailure(e));
    if constexpr (std::is_void_v<T>)
      done.complete();
    else
      done.complete(f.result());
  });
  return done.future();
}

QFuture<void> AccountService::start() {
  if (starting_) return *starting_;
  if (!config_.usable()) {
    starting_ = backend::failedFuture<void>(std::make_exception_ptr(std::runtime_error(config_.problem().toStdString())));
    return *starting_;
  }
  client_ = new backend::BackendClient(config_, secrets_, this);
  if (opener_) client_->setUrlOpener(opener_);
  client_->onAuthStateChange([this](const backend::AuthChange& change) {
    const MaybeUser user = userOf(change.session);
    QTimer::singleShot(0, this, [this, user] {
      if (userListener_) userListener_(user);
    });
  });
  // The redirect back from a provider's page completes the sign-in here; it goes nowhere
  // else, and its address is never logged.
  links::LinkIntake::instance().setAuthCallbackHandler([this](const QUrl& callback) {
    whenDone<backend::Session>(client_->exchangeCodeFromCallback(callback), this, [](QFuture<backend::Session> f) {
      if (auto e = failureOf(f)) logLine(textOf(e));
    });
  });
  starting_ = client_->start();
  return *starting_;
}

void AccountService::listenUserChanges(std::function<void(const MaybeUser&)> listener) { userListener_ = std::move(listener); }

MaybeUser AccountService::currentUser() const { return client_ ? userOf(client_->session()) : std::nullopt; }

QFuture<void> AccountService::sendCode(const QString& email) {
  if (!client_) return backend::failedFuture<void>(std::make_exception_ptr(AccountException(notAvailable())));
  return guard(client_->signInWithOtp(email));
}

QFuture<AccountUser> AccountService::verify(const QString& email, const QString& code) {
  if (!client_) return backend::failedFuture<AccountUser>(std::make_exception_ptr(AccountException(notAvailable())));
  Completer<AccountUser> done;
  whenDone<std::optional<backend::Session>>(
      client_->verifyOtp(email, code, QStringLiteral("email")), this, [done](QFuture<std::optional<backend::Session>> f) {
        if (auto e = failureOf(f)) return done.fail(asAccountFailure(e));
        const MaybeUser user = userOf(f.result());
        if (!user) return done.fail(std::make_exception_ptr(AccountException(AccountError{AccountErrorKind::badCode, std::nullopt})));
        done.complete(*user);
      });
  return done.future();
}

QFuture<bool> AccountService::signInWith(SignInMethod method) {
  if (!client_) return backend::failedFuture<bool>(std::make_exception_ptr(AccountException(notAvailable())));
  const QString provider = method == SignInMethod::apple ? QStringLiteral("apple") : QStringLiteral("google");
  return guard(client_->signInWithOAuth(provider, QLatin1String(links::kLoginCallback)));
}

QFuture<void> AccountService::signOut() {
  if (!client_) return backend::readyVoid();
  Completer<void> done;
  whenDone<void>(client_->signOut(), this, [done](QFuture<void> f) {
    if (auto e = failureOf(f)) log::raw(QStringLiteral("Account: sign-out ") + textOf(e));
    done.complete();
  });
  return done.future();
}

QFuture<void> AccountService::deleteAccount() {
  if (!client_) return backend::failedFuture<void>(std::make_exception_ptr(AccountException(notAvailable())));
  Completer<void> done;
  whenDone<backend::ojson>(guard(client_->rpc(QStringLiteral("delete_my_account"), backend::ojson::object())), this,
                           [this, done](QFuture<backend::ojson> f) {
    if (auto e = failureOf(f)) return done.fail(e);
    whenDone<void>(client_->signOut(), this, [done](QFuture<void>) { done.complete(); });
  });
  return done.future();
}

QFuture<QList<SignInMethod>> AccountService::fetchSignInMethods(int limitMs) {
  if (probe_) return *probe_;
  Completer<QList<SignInMethod>> done;
  probe_ = done.future();
  whenDone<QByteArray>(backend::fetchAuthSettings(config_, probeNetwork_, limitMs), this, [this, done](QFuture<QByteArray> f) {
    auto failed = [this, done] {
      probe_.reset();
      done.complete(QList<SignInMethod>{SignInMethod::email});
    };
    if (failureOf(f)) return failed();
    const QByteArray body = f.result();
    const backend::ojson j = backend::ojson::parse(body.constBegin(), body.constEnd(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) return failed();
    backend::ojson external = backend::ojson::object();
    if (auto it = j.find("external"); it != j.end()) {
      if (!it->is_object()) return failed();
      external = *it;
    }
    auto offered = [&external](const char* name) {
      auto it = external.find(name);
      return it != external.end() && it->is_boolean() && it->get<bool>();
    };
    const bool apple = offered("apple");
    const bool google = offered("google");
    QList<SignInMethod> methods{SignInMethod::email};
    if (apple) methods << SignInMethod::apple;
    if (google && apple) methods << SignInMethod::google;
    done.complete(methods);
  });
  return *probe_;
}

// ---- AccountState ----

AccountState& AccountState::instance() {
  static AccountState* state = new AccountState(AccountService::createDefault(), QCoreApplication::instance());
  return *state;
}

AccountState::AccountState(AccountService* service, QObject* parent) : QObject(parent), service_(service) {}

int AccountState::addAuthListener(AuthListener listener) {
  const int id = nextListener_++;
  authListeners_.emplace_back(id, std::move(listener));
  return id;
}

void AccountState::removeAuthListener(int id) {
  std::erase_if(authListeners_, [id](const auto& p) { return p.first == id; });
}

QFuture<void> AccountState::start() {
  if (std::exchange(started_, true)) return backend::readyVoid();
  Completer<void> done;
  whenDone<void>(service_->start(), this, [this, done](QFuture<void> f) {
    if (auto e = failureOf(f)) {
      // Start-up logs "Account: not available (…)"; the card says so from now on.
      startFailed_ = true;
      emit changed();
      return done.fail(e);
    }
    service_->listenUserChanges([this](const MaybeUser& u) { setUser(u); });
    setUser(service_->currentUser());
    done.complete();
  });
  return done.future();
}

void AccountState::setUser(const MaybeUser& user) {
  if (user == user_) return;
  user_ = user;
  emit changed();
  const auto listeners = authListeners_;
  for (const auto& [id, l] : listeners) l(user_);
}

QFuture<void> AccountState::sendCode(const QString& email) { return service_->sendCode(email.trimmed()); }

QFuture<void> AccountState::verifyCode(const QString& email, const QString& code) {
  Completer<void> done;
  whenDone<AccountUser>(service_->verify(email.trimmed(), code.trimmed()), this, [this, done](QFuture<AccountUser> f) {
    if (auto e = failureOf(f)) return done.fail(e);
    setUser(f.result());
    done.complete();
  });
  return done.future();
}

QFuture<bool> AccountState::signInWith(SignInMethod method) { return service_->signInWith(method); }

QFuture<void> AccountState::signOut() {
  Completer<void> done;
  whenDone<void>(service_->signOut(), this, [this, done](QFuture<void> f) {
    setUser(std::nullopt);
    if (auto e = failureOf(f)) return done.fail(e);
    done.complete();
  });
  return done.future();
}

QFuture<void> AccountState::deleteAccount() {
  Completer<void> done;
  whenDone<void>(service_->deleteAccount(), this, [this, done](QFuture<void> f) {
    if (auto e = failureOf(f)) return done.fail(e);
    setUser(std::nullopt);
    done.complete();
  });
  return done.future();
}

QFuture<QList<SignInMethod>> fetchSignInMethods() { return AccountState::instance().service().fetchSignInMethods(); }

}  // namespace veltrisa
