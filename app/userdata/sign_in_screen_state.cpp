#include "app/userdata/sign_in_screen_state.h"

#include <QDesktopServices>
#include <QRegularExpression>
#include <QUrl>

#include "app/shell/app_localizations.h"
#include "app/shell/async.h"
#include "app/userdata/account_state.h"

namespace veltrisa {

bool isValidEmail(const QString& text) {
  static const QRegularExpression re(QStringLiteral(R"(^[^@\s]+@[^@\s]+\.[^@\s]+$)"));
  return re.match(text).hasMatch();
}

bool isValidOtp(const QString& text) {
  static const QRegularExpression re(QStringLiteral(R"(^\d{6}(\d{2})?$)"));
  return re.match(text).hasMatch();
}

QString signInErrorText(std::exception_ptr failure) {
  const CatalogRef l = catalogOf();
  const AccountError e = accountErrorOf(failure);
  switch (e.kind) {
    case AccountErrorKind::badCode: return l->accountCodeDidNotWork();
    case AccountErrorKind::tooMany: return l->accountTooManyTries();
    case AccountErrorKind::offline: return l->accountOffline();
    case AccountErrorKind::other: break;
  }
  return l->accountCouldNotSignIn(e.message && !e.message->isEmpty() ? *e.message : QStringLiteral("other"));
}

SignInScreenState::SignInScreenState(QObject* parent) : SignInScreenState(AccountState::instance(), parent) {}

SignInScreenState::SignInScreenState(AccountState& account, QObject* parent) : QObject(parent), account_(account) {
  init();
}

void SignInScreenState::init() {
  std::weak_ptr<bool> alive = alive_;
  // A user arriving by any way (code, provider, another window) closes the page.
  listener_ = account_.addAuthListener([this, alive](const MaybeUser& user) {
    if (!alive.expired() && user) emit signedIn();
  });
  QFuture<QList<SignInMethod>> probe = account_.service().fetchSignInMethods();
  async::whenFinished(probe, this, [this, probe](std::optional<QString> err) {
    if (err) return;
    QList<SignInMethod> methods = probe.result();
    if (!methods.contains(SignInMethod::email)) methods.prepend(SignInMethod::email);
    methods_ = methods;
    emit changed();
  });
}

SignInScreenState::~SignInScreenState() {
  alive_.reset();
  account_.removeAuthListener(listener_);
}

void SignInScreenState::setEmail(const QString& v) {
  if (v == email_ || codeSent_) return;  // read-only in the code step
  email_ = v;
  emit changed();
}

void SignInScreenState::setCode(const QString& v) {
  QString digits;
  for (QChar c : v)
    if (c.isDigit() && digits.size() < 8) digits += c;
  if (digits == code_) return;
  code_ = digits;
  emit changed();
}

QString SignInScreenState::codeSentText() const { return catalogOf()->accountCodeSent(email_.trimmed()); }

template <typename T>
void SignInScreenState::run(QFuture<T> action, std::function<void()> onSuccess) {
  busy_ = true;
  error_.reset();
  emit changed();
  std::weak_ptr<bool> alive = alive_;
  auto* watcher = new QFutureWatcher<T>(this);
  QObject::connect(watcher, &QFutureWatcher<T>::finished, this, [this, watcher, action, onSuccess, alive]() mutable {
    watcher->deleteLater();
    if (alive.expired()) return;
    std::exception_ptr failure;
    try {
      action.waitForFinished();
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure)
      error_ = signInErrorText(failure);
    else if (onSuccess)
      onSuccess();
    busy_ = false;
    emit changed();
  });
  watcher->setFuture(action);
}

void SignInScreenState::sendCode() {
  if (busy_) return;
  const QString email = email_.trimmed();
  if (!isValidEmail(email)) {
    error_ = catalogOf()->accountEnterEmail();
    emit changed();
    return;
  }
  run(account_.sendCode(email), [this] { codeSent_ = true; });
}

void SignInScreenState::verify() {
  if (busy_) return;
  const QString code = code_.trimmed();
  if (!isValidOtp(code)) {
    error_ = catalogOf()->accountCodeDidNotWork();
    emit changed();
    return;
  }
  run(account_.verifyCode(email_.trimmed(), code), {});
}

void SignInScreenState::signInWith(SignInMethod method) {
  if (busy_) return;
  run(account_.signInWith(method), {});
}

void SignInScreenState::useDifferentEmail() {
  if (busy_) return;
  codeSent_ = false;
  code_.clear();
  error_.reset();
  emit changed();
}

void SignInScreenState::openPrivacy() {
  QDesktopServices::openUrl(QUrl(QStringLiteral("https://") + QStringLiteral(VELTRISA_WEB_HOST) + QStringLiteral("/privacy")));
}

}  // namespace veltrisa
