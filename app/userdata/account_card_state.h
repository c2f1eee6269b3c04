#pragma once
// What the account card shows and what its buttons do: signed out it opens the sign-in
// page; signed in it shows the user and the sync state and offers sync, sign-out, delete.
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace veltrisa {

class AccountState;
class AccountSync;

class AccountCardState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
  // False where nobody can sign in (no backend in this build, or it failed to start): the
  // card then says so and opens nothing.
  Q_PROPERTY(bool available READ available NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString status READ status NOTIFY changed)
  Q_PROPERTY(bool canSyncNow READ canSyncNow NOTIFY changed)
 public:
  explicit AccountCardState(QObject* parent = nullptr);
  AccountCardState(AccountState& account, AccountSync* sync, QObject* parent = nullptr);

  bool signedIn() const;
  bool available() const;
  QString title() const;
  QString status() const;
  bool canSyncNow() const;

  Q_INVOKABLE void openSignIn();
  Q_INVOKABLE void syncNow();
  // One more sync run, then sign out; the message shows when it is done.
  Q_INVOKABLE void signOut();
  // Called once the user confirmed the deletion.
  Q_INVOKABLE void deleteConfirmed();

 signals:
  void changed();
  void message(const QString& text);

 private:
  AccountSync* sync() const;
  AccountState& account_;
  AccountSync* sync_;
};

}  // namespace veltrisa
