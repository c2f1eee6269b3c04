/*
 * Answers whether the listed packs let a screen part open, asking the store anew on each read.
 * changed() follows a new list, a new store, a change in the store or another language.
 */
#include "app/packs/pack_gate_state.h"

#include "app/packs/pack_store.h"
#include "app/shell/app_localizations.h"
#include "app/shell/language_settings.h"

namespace veltrisa {

PackGateState::PackGateState(QObject* parent) : QObject(parent) {
  setStore(&PackStore::instance());
  connect(&LanguageSettings::instance(), &LanguageSettings::changed, this, &PackGateState::changed);
}

void PackGateState::setStore(PackStore* store) {
  if (store_) disconnect(store_, nullptr, this, nullptr);
  store_ = store;
  if (store_) connect(store_, &PackStore::changed, this, &PackGateState::changed);
  emit changed();
}

void PackGateState::setPackIds(const QStringList& ids) {
  if (ids == packIds_) return;
  packIds_ = ids;
  emit changed();
}

bool PackGateState::open() const {
  // Without a store nothing can be confirmed as ready, so only an empty list opens.
  if (!store_) return packIds_.isEmpty();
  return std::all_of(packIds_.begin(), packIds_.end(),
                     [this](const QString& id) { return store_->byId(id) && store_->isPackReady(id); });
}

bool PackGateState::absent() const {
  // While packs cannot be had at all, an unknown id is not reported here; the gate just stays
  // closed.
  if (!store_ || !store_->available()) return false;
  return std::any_of(packIds_.begin(), packIds_.end(), [this](const QString& id) { return !store_->byId(id); });
}

QString PackGateState::absentText() const { return catalogOf()->downloadPackNotAvailable(); }

}  // namespace veltrisa
