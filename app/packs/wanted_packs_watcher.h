#pragma once
// Keeps the wanted packs coming: a background pass 4 s after start and on every return of
// the app to the foreground, and the ids a profile newly wants handed to the store.
#include <QObject>
#include <QSet>
#include <QStringList>
#include <functional>
#include <vector>

namespace veltrisa {

class PackStore;

class WantedPacksWatcher : public QObject {
  Q_OBJECT
 public:
  static constexpr int kFirstPassMs = 4000;
  // `packsFor` gives the packs the current profile wants (none when no one computes them);
  // `recompute` is called by the sources that change them.
  WantedPacksWatcher(PackStore& store, std::function<QStringList()> packsFor, QObject* parent = nullptr);
  // A source changed: the ids not wanted before are requested; ids that dropped out stay.
  void recompute();
  const QSet<QString>& last() const { return last_; }

 private:
  PackStore& store_;
  std::function<QStringList()> packsFor_;
  QSet<QString> last_;
};

// Starts the app-wide watcher once (start-up's last steps).
WantedPacksWatcher& watchWantedPacks(std::function<QStringList()> packsFor = {});

}  // namespace veltrisa
