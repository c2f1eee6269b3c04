/*
 * Turns the state of the pack store into the texts and numbers of a banner, working out each
 * answer when it is asked instead of keeping a copy. A running batch comes first: its packs and
 * byte counts are shown, and only without one do the waiting packs decide. The store's signals,
 * the batch's byte count and a language change all end in changed(), which makes the properties be
 * read again.
 */
#include "app/packs/pack_download_banner_state.h"

#include "app/packs/pack_names.h"
#include "app/packs/pack_store.h"
#include "app/shell/app_localizations.h"
#include "app/shell/language_settings.h"

namespace veltrisa {

PackDownloadBannerState::PackDownloadBannerState(QObject* parent) : QObject(parent) {
  setStore(&PackStore::instance());
  connect(&LanguageSettings::instance(), &LanguageSettings::changed, this, &PackDownloadBannerState::changed);
}

void PackDownloadBannerState::setStore(PackStore* store) {
  // Cuts the old store's links first, so that it no longer reports here and a store set twice does
  // not report twice.
  if (store_) disconnect(store_, nullptr, this, nullptr);
  store_ = store;
  if (store_) {
    connect(store_, &PackStore::changed, this, &PackDownloadBannerState::changed);
    connect(store_, &PackStore::batchChanged, this, [this] {
      follow();
      emit changed();
    });
  }
  follow();
  emit changed();
}

void PackDownloadBannerState::follow() {
  // Each batch brings its own progress object, so the old link goes before a new one is made;
  // without a batch none is made.
  disconnect(batchFollow_);
  if (store_ && store_->batchProgress())
    batchFollow_ = connect(store_->batchProgress(), &PackBatchProgress::receivedChanged, this, &PackDownloadBannerState::changed);
}

QStringList PackDownloadBannerState::waiting() const {
  QStringList out;
  if (!store_) return out;
  for (const QString& id : store_->waitingPacks())
    if (!store_->isPackReady(id)) out << id;
  return out;
}

bool PackDownloadBannerState::downloading() const { return store_ && store_->batchProgress(); }

bool PackDownloadBannerState::shown() const { return downloading() || !waiting().isEmpty(); }

QString PackDownloadBannerState::title() const {
  if (!store_) return {};
  const CatalogRef l = catalogOf();
  std::vector<const PackEntry*> packs;
  const QStringList ids = downloading() ? store_->batchProgress()->packIds() : waiting();
  for (const QString& id : ids)
    if (const PackEntry* p = store_->byId(id)) packs.push_back(p);
  const QString names = packBatchNames(packs);
  if (downloading()) return l->downloadBannerDownloading(names);
  // None of the waiting ids has an entry, so there is no name to show.
  if (packs.empty()) return {};
  return l->downloadBannerWaitingForWifi(names, formatByteSize(store_->bytesNeeded(ids)));
}

QString PackDownloadBannerState::progressText() const {
  if (!downloading()) return {};
  const PackBatchProgress* b = store_->batchProgress();
  return catalogOf()->commonCurrentOfTotal(formatByteSize(std::clamp<qint64>(b->received(), 0, b->total())),
                                           formatByteSize(b->total()));
}

double PackDownloadBannerState::fraction() const {
  // With a total below 1 the answer is 0, which avoids a division by zero; indeterminate() is true
  // in that case.
  if (!downloading() || store_->batchProgress()->total() < 1) return 0;
  const PackBatchProgress* b = store_->batchProgress();
  return std::clamp(double(b->received()) / double(b->total()), 0.0, 1.0);
}

bool PackDownloadBannerState::indeterminate() const { return downloading() && store_->batchProgress()->total() < 1; }

}  // namespace veltrisa
