/*
 * Compares each new answer of packsFor with the previous one and asks the store for the additions,
 * while a one-shot timer and the app's resume event restart the wanted downloads.
 */
#include "app/packs/wanted_packs_watcher.h"

#include <QTimer>

#include "app/packs/pack_store.h"
#include "platform/engine/ui_binding.h"

namespace veltrisa {

WantedPacksWatcher::WantedPacksWatcher(PackStore& store, std::function<QStringList()> packsFor, QObject* parent)
    : QObject(parent), store_(store), packsFor_(std::move(packsFor)) {
  if (packsFor_) {
    const QStringList ids = packsFor_();
    // The first answer is only a baseline: nothing is requested for it here.
    last_ = QSet<QString>(ids.begin(), ids.end());
  }
  QTimer::singleShot(kFirstPassMs, this, [this] { store_.resumeWanted(); });
}

void WantedPacksWatcher::recompute() {
  if (!packsFor_) return;
  const QStringList ids = packsFor_();
  QStringList fresh;
  for (const QString& id : ids)
    if (!last_.contains(id)) fresh << id;
  // Replaced, not merged: an id that drops out and later returns counts as fresh and is requested
  // again.
  last_ = QSet<QString>(ids.begin(), ids.end());
  if (!fresh.isEmpty()) store_.requestPacks(fresh);
}

WantedPacksWatcher& watchWantedPacks(std::function<QStringList()> packsFor) {
  // Only the first call's packsFor is kept; later calls get the same watcher and their argument is
  // ignored.
  static WantedPacksWatcher* watcher = [&] {
    auto* w = new WantedPacksWatcher(PackStore::instance(), std::move(packsFor), &PackStore::instance());
    engine::LifecycleListener listener;
    listener.onResume = [] { PackStore::instance().resumeWanted(); };
    engine::UiBinding::ensureInitialized().addLifecycleListener(std::move(listener));
    return w;
  }();
  return *watcher;
}

}  // namespace veltrisa
