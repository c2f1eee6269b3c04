#pragma once
// The state of the sign-in page: the e-mail and code steps, the busy flag, the error line
// and the offered sign-in methods.
#include <QObject>
#include <QFutureWatcher>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <exception>
#include <optional>

#include "app/shell/enums.h"

namespace veltrisa {

bool isValidEmail(const QString& text);
bool isValidOtp(const QString& text);
// The error line for a failed account action.
QString signInErrorText(std::exception_ptr failure);

class AccountState;

class SignInScreenState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY changed)
  Q_PROPERTY(QString code READ code WRITE setCode NOTIFY changed)
  Q_PROPERTY(bool codeSent READ codeSent NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(QString error READ errorText NOTIFY changed)
  Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
  Q_PROPERTY(bool showApple READ showApple NOTIFY changed)
  Q_PROPERTY(bool showGoogle READ showGoogle NOTIFY changed)
  Q_PROPERTY(bool showDivider READ showDivider NOTIFY changed)
  Q_PROPERTY(QString codeSentText READ codeSentText NOTIFY changed)
 public:
  explicit SignInScreenState(QObject* parent = nullptr);
  // The page over a given account state (tests); the app-wide one otherwise.
  explicit SignInScreenState(AccountState& account, QObject* parent = nullptr);
  ~SignInScreenState() override;

  QString email() const { return email_; }
  void setEmail(const QString& v);
  QString code() const { return code_; }
  void setCode(const QString& v);
  bool codeSent() const { return codeSent_; }
  bool busy() const { return busy_; }
  QString errorText() const { return error_.value_or(QString()); }
  bool hasError() const { return error_.has_value(); }
  bool showApple() const { return methods_.contains(SignInMethod::apple); }
  bool showGoogle() const { return methods_.contains(SignInMethod::google); }
  bool showDivider() const { return methods_.size() > 1; }
  QString codeSentText() const;
  const QList<SignInMethod>& methods() const { return methods_; }

  Q_INVOKABLE void sendCode();
  Q_INVOKABLE void verify();
  Q_INVOKABLE void signInWithApple() { signInWith(SignInMethod::apple); }
  Q_INVOKABLE void signInWithGoogle() { signInWith(SignInMethod::google); }
  void signInWith(SignInMethod method);
  Q_INVOKABLE void useDifferentEmail();
  Q_INVOKABLE void openPrivacy();

 signals:
  void changed();
  // A user is signed in: the page closes with true.
  void signedIn();

 private:
  template <typename T>
  void run(QFuture<T> action, std::function<void()> onSuccess);
  void init();
  AccountState& account_;
  QString email_, code_;
  bool codeSent_ = false;
  bool busy_ = false;
  std::optional<QString> error_;
  QList<SignInMethod> methods_{SignInMethod::email};
  int listener_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace veltrisa
