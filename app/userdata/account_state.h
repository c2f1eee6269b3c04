#pragma once
// The optional account: the app-wide AccountState (who is signed in, and who wants to
// know when that changes) and the AccountService that wraps the backend client (start,
// the auth-state stream, sign-in by an e-mailed one-time code or with Apple or Google,
// sign-out, account deletion), the probe of the offered sign-in methods, and the mapping
// of failures to AccountError.
#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/shell/enums.h"
#include "app/shell/records.h"
#include "platform/backend/backend_client.h"

class QNetworkAccessManager;

namespace veltrisa {

struct AccountUser {
  QString id;
  std::optional<QString> email;
  friend bool operator==(const AccountUser&, const AccountUser&) = default;
};

using MaybeUser = std::optional<AccountUser>;

// The AccountError of a failed account operation (an AccountError passes unchanged).
AccountError accountErrorOf(std::exception_ptr failure);

class AccountService : public QObject {
  Q_OBJECT
 public:
  static constexpr int kProbeLimitMs = 8000;

  AccountService(backend::BackendConfig config, std::shared_ptr<backend::SecretStore> secrets,
                 QObject* parent = nullptr);
  // The service of the shipped app: build settings, the desktop's secret service, the
  // system browser.
  static AccountService* createDefault();

  // Initialises the backend client once and follows its auth-state changes. Fails when
  // the client cannot be initialised (no usable backend address or key).
  QFuture<void> start();
  // Whether this build has a backend to sign in to (its address and key are set).
  bool configured() const { return config_.usable(); }
  // The client after a successful start, else null.
  backend::BackendClient* client() const { return client_; }
  // How provider pages are opened; takes effect for the next sign-in.
  void setUrlOpener(backend::BackendClient::UrlOpener opener);

  // The auth-state stream: one subscriber; each value arrives on a later turn of the
  // event loop, in order.
  void listenUserChanges(std::function<void(const MaybeUser&)> listener);
  MaybeUser currentUser() const;

  QFuture<void> sendCode(const QString& email);
  QFuture<AccountUser> verify(const QString& email, const QString& code);
  // Opens the provider's sign-in page; answers whether the browser was asked to.
  QFuture<bool> signInWith(SignInMethod method);
  // Never fails: failures are logged "Account: sign-out …" and swallowed.
  QFuture<void> signOut();
  QFuture<void> deleteAccount();
  // Memoised; a failed probe answers {email} and the next call probes again.
  QFuture<QList<SignInMethod>> fetchSignInMethods(int limitMs = kProbeLimitMs);

  // Maps the failure of `op` to an AccountError.
  template <typename T>
  QFuture<T> guard(QFuture<T> op);

 private:
  backend::BackendConfig config_;
  std::shared_ptr<backend::SecretStore> secrets_;
  backend::BackendClient* client_ = nullptr;
  backend::BackendClient::UrlOpener opener_;
  std::function<void(const MaybeUser&)> userListener_;
  QNetworkAccessManager* probeNetwork_;
  std::optional<QFuture<QList<SignInMethod>>> probe_;
  std::optional<QFuture<void>> starting_;
};

class AccountState : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
  Q_PROPERTY(QString email READ email NOTIFY changed)
  // False in a build without a backend and once the service failed to start: nobody can
  // sign in for the rest of the process.
  Q_PROPERTY(bool available READ available NOTIFY changed)
 public:
  using AuthListener = std::function<void(const MaybeUser&)>;

  // The app-wide instance, created with the default service on first use.
  static AccountState& instance();
  explicit AccountState(AccountService* service, QObject* parent = nullptr);

  AccountService& service() const { return *service_; }
  const MaybeUser& user() const { return user_; }
  bool signedIn() const { return user_.has_value(); }
  QString email() const { return user_ && user_->email ? *user_->email : QString(); }
  bool started() const { return started_; }
  bool available() const { return !startFailed_ && service_->configured(); }

  // Called after every change of the user, in registration order.
  int addAuthListener(AuthListener listener);
  void removeAuthListener(int id);

  // Once per process: starts the service, then follows its auth-state stream. A failed
  // service start fails this future with its reason; the app then stays signed out.
  QFuture<void> start();
  void setUser(const MaybeUser& user);

  QFuture<void> sendCode(const QString& email);
  QFuture<void> verifyCode(const QString& email, const QString& code);
  QFuture<bool> signInWith(SignInMethod method);
  QFuture<void> signOut();
  QFuture<void> deleteAccount();

 signals:
  void changed();

 private:
  AccountService* service_;
  MaybeUser user_;
  std::vector<std::pair<int, AuthListener>> authListeners_;
  int nextListener_ = 1;
  bool started_ = false;
  bool startFailed_ = false;
};

// The sign-in methods to offer, through the app-wide account service.
QFuture<QList<SignInMethod>> fetchSignInMethods();

}  // namespace veltrisa
