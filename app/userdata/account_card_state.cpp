#include "app/userdata/account_card_state.h"

#include "app/shell/app_localizations.h"
#include "app/shell/async.h"
#include "app/shell/language_settings.h"
#include <QFutureWatcher>
#include "app/shell/root_navigator.h"
#include "app/userdata/account_state.h"
#include "app/userdata/account_sync.h"

namespace veltrisa {

AccountCardState::AccountCardState(QObject* parent) : AccountCardState(AccountState::instance(), nullptr, parent) {}

AccountCardState::AccountCardState(AccountState& account, AccountSync* sync, QObject* parent)
    : QObject(parent), account_(account), sync_(sync) {
  connect(&account_, &AccountState::changed, this, &AccountCardState::changed);
  // The texts follow the language at once, also while the card is on screen.
  connect(&LanguageSettings::instance(), &LanguageSettings::changed, this, &AccountCardState::changed);
  if (AccountSync* s = this->sync()) connect(s, &AccountSync::changed, this, &AccountCardState::changed);
}

AccountSync* AccountCardState::sync() const { return sync_ ? sync_ : &AccountSync::instance(); }

bool AccountCardState::signedIn() const { return account_.signedIn(); }

bool AccountCardState::available() const { return account_.signedIn() || account_.available(); }

QString AccountCardState::title() const {
  const CatalogRef l = catalogOf();
  if (!available()) return l->accountUnavailableTitle();
  if (!account_.signedIn()) return l->accountSignInToSaveAcrossDevices();
  const QString email = account_.email();
  return email.isEmpty() ? l->accountSignedIn() : l->accountSignedInAs(email);
}

QString AccountCardState::status() const {
  const CatalogRef l = catalogOf();
  if (!available()) return l->accountUnavailableNote();
  if (!account_.signedIn()) return l->accountOptionalAndFree();
  const AccountSync* s = sync();
  switch (s ? s->state() : AccountSyncState::off) {
    case AccountSyncState::syncing: return l->syncStatusSyncing();
    case AccountSyncState::offline: return l->syncStatusOffline();
    case AccountSyncState::error: return l->syncStatusProblem(s->lastErrorText());
    case AccountSyncState::off:
    case AccountSyncState::idle: break;
  }
  return l->syncStatusSynced();
}

bool AccountCardState::canSyncNow() const {
  const AccountSync* s = sync();
  return s && s->state() != AccountSyncState::syncing;
}

void AccountCardState::openSignIn() {
  if (available()) openSignInSheet();
}

void AccountCardState::syncNow() {
  if (AccountSync* s = sync()) s->enqueueRun();
}

void AccountCardState::signOut() {
  QFuture<void> done = sync() ? sync()->signOutAfterSync(account_) : account_.signOut();
  // The message goes to the root page, which outlives this card.
  async::whenFinished(done, &RootNavigator::instance(), [](std::optional<QString>) {
    RootNavigator::instance().showSnack(catalogOf()->accountSignedOutNote());
  });
}

void AccountCardState::deleteConfirmed() {
  QFuture<void> done = sync() ? sync()->deleteAccount(account_) : account_.deleteAccount();
  auto* watcher = new QFutureWatcher<void>(&RootNavigator::instance());
  QObject::connect(watcher, &QFutureWatcher<void>::finished, &RootNavigator::instance(), [watcher, done]() mutable {
    watcher->deleteLater();
    try {
      done.waitForFinished();
      RootNavigator::instance().showSnack(catalogOf()->accountDeleted());
    } catch (...) {
      // The account stays signed in and keeps syncing; say that the deletion failed.
      RootNavigator::instance().showSnack(catalogOf()->accountDeleteFailed(accountErrorOf(std::current_exception()).toString()));
    }
  });
  watcher->setFuture(done);
}

}  // namespace veltrisa
