/*
 * Leads a foreground download through its phases: start() checks that packs can be had, asks for
 * the network state and then either stops in a phase that needs the user or calls run(). run()
 * hands the missing packs to step(), which downloads them one after another and ends in done().
 * Answers can arrive late, so start(), run() and cancel() count run_ up, and an answer that
 * carries an older number is dropped. The texts and flags are worked out from the phase,
 * unavailable_ and the needs on each read.
 */
#include "app/packs/pack_download_panel_state.h"

#include "app/packs/pack_names.h"
#include "app/packs/pack_store.h"
#include "app/packs/pack_wait.h"
#include "app/shell/app_localizations.h"
#include "app/shell/language_settings.h"
#include "platform/log/log.h"

namespace veltrisa {

using packs::packErrorOf;
using packs::whenDone;

PackDownloadPanelState::PackDownloadPanelState(QObject* parent) : QObject(parent), store_(&PackStore::instance()) {
  connect(&LanguageSettings::instance(), &LanguageSettings::changed, this, &PackDownloadPanelState::changed);
}

void PackDownloadPanelState::setStore(PackStore* store) { store_ = store; }

void PackDownloadPanelState::setPackIds(const QStringList& ids) {
  if (ids == packIds_) return;
  packIds_ = ids;
  // Only the names and sizes are refreshed here; the download waits for start() or run().
  takeNeeds();
  emit packIdsChanged();
  emit changed();
}

void PackDownloadPanelState::setCancelLabel(const QString& label) {
  if (label == cancelLabel_) return;
  cancelLabel_ = label;
  emit changed();
}

// Leaves an empty list and 0 bytes when there is no store. It sends no signal, so callers must
// follow with one.
void PackDownloadPanelState::takeNeeds() {
  missing_.clear();
  bytesNeeded_ = 0;
  if (!store_) return;
  for (const PackEntry* p : store_->missingPacks(packIds_)) missing_ << p->id;
  bytesNeeded_ = store_->bytesNeeded(packIds_);
}

void PackDownloadPanelState::setPhase(PackDownloadPhase phase) {
  phase_ = phase;
  // Both signals are needed: title and icon listen to changed(), indeterminate to
  // progressChanged(), and all of them depend on the phase.
  emit changed();
  emit progressChanged();
}

void PackDownloadPanelState::start() {
  if (!store_) return;
  const int pass = ++run_;
  cancelled_ = false;
  unavailable_ = false;
  // Must come before the network question, whose answer compares bytesNeeded_ with the limit.
  takeNeeds();
  setPhase(PackDownloadPhase::checking);
  if (!store_->available()) {
    // Nothing can be fetched: say so instead of opening onto files that are not there.
    unavailable_ = true;
    setPhase(PackDownloadPhase::failed);
    return;
  }
  whenDone(store_->networkState(), this, [this, pass](QFuture<NetworkState> f) {
    if (pass != run_ || cancelled_ || !store_) return;
    const NetworkState net = f.result();
    if (!net.online) return setPhase(PackDownloadPhase::offline);
    // On an expensive network exactly 20,000,000 bytes still go ahead, while 20,000,001 ask first.
    // The question is skipped when the store's cellular() is true.
    if (net.expensive && !store_->cellular() && bytesNeeded_ > kAskAbove) return setPhase(PackDownloadPhase::askCellular);
    run();
  });
}

void PackDownloadPanelState::run() {
  if (!store_) return;
  // Makes a network answer still on its way stale, so it cannot start a second pass over the
  // packs.
  ++run_;
  cancelled_ = false;
  takeNeeds();
  bytesDone_ = 0;
  setPhase(PackDownloadPhase::downloading);
  step(0);
}

void PackDownloadPanelState::step(int index) {
  if (cancelled_ || !store_) return;
  if (index >= missing_.size()) {
    currentId_.clear();
    emit done();
    return;
  }
  const int pass = run_;
  currentId_ = missing_[index];
  QFuture<void> f = store_->download(currentId_);
  job_ = store_->jobFor(currentId_);
  // Kept now, since job_ is cleared before the finished pack is added to bytesDone_.
  const qint64 bytes = job_ ? job_->bytes() : 0;
  QMetaObject::Connection follow;
  if (job_) follow = connect(job_, &PackDownloadJob::receivedChanged, this, &PackDownloadPanelState::progressChanged);
  emit progressChanged();
  whenDone(f, this, [this, pass, index, bytes, follow](QFuture<void> r) {
    disconnect(follow);
    job_ = nullptr;
    if (pass != run_) return;
    const auto error = packErrorOf(r);
    if (error) {
      // A cancelled download is not shown as a failure; the phase stays as it is.
      if (cancelled_ || error->kind == PackErrorKind::cancelled) return;
      log::raw(QStringLiteral("PackDownloadPanel: ") + nameOf(error->kind) + QLatin1Char(' ') + error->message);
      currentId_.clear();
      setPhase(error->kind == PackErrorKind::offline   ? PackDownloadPhase::offline
               : error->kind == PackErrorKind::noSpace ? PackDownloadPhase::noSpace
                                                       : PackDownloadPhase::failed);
      return;
    }
    // With packs of 10 MB and 5 MB, bytesDone() goes on from 10 MB while the second one arrives.
    bytesDone_ += bytes;
    emit progressChanged();
    step(index + 1);
  });
}

void PackDownloadPanelState::cancel() {
  // The flag and the new run number come before leave(), so that an answer it brings about at once
  // is already stale.
  cancelled_ = true;
  ++run_;
  // A job another caller shares (the background batch, a second panel) goes on for them.
  if (!currentId_.isEmpty() && store_) store_->leave(currentId_);
  currentId_.clear();
  emit cancelled();
}

// phase_ is failed in this case too, so unavailable_ has to be asked first, here and in the
// getters below.
QString PackDownloadPanelState::phaseName() const { return unavailable_ ? QStringLiteral("unavailable") : nameOf(phase_); }

QString PackDownloadPanelState::iconName() const {
  if (unavailable_) return QStringLiteral("cloud_off");
  switch (phase_) {
    case PackDownloadPhase::checking:
    case PackDownloadPhase::downloading: return QStringLiteral("download");
    case PackDownloadPhase::askCellular: return QStringLiteral("signal_cellular_alt");
    case PackDownloadPhase::offline: return QStringLiteral("cloud_off");
    case PackDownloadPhase::failed: return QStringLiteral("error");
    case PackDownloadPhase::noSpace: return QStringLiteral("sd_storage");
  }
  return QStringLiteral("download");
}

QString PackDownloadPanelState::names() const {
  QStringList out;
  if (store_)
    for (const QString& id : missing_)
      if (const PackEntry* p = store_->byId(id)) out << packDisplayName(*p);
  return out.join(QStringLiteral(", "));
}

QString PackDownloadPanelState::title() const {
  const CatalogRef l = catalogOf();
  if (unavailable_) return names().isEmpty() ? l->downloadsLabel() : names();
  if (phase_ == PackDownloadPhase::checking || phase_ == PackDownloadPhase::downloading ||
      phase_ == PackDownloadPhase::askCellular)
    return l->downloadDownloadingPack(names());
  return names();
}

QString PackDownloadPanelState::message() const {
  const CatalogRef l = catalogOf();
  const QString size = formatByteSize(bytesNeeded_);
  if (unavailable_) return l->downloadPacksUnavailable();
  switch (phase_) {
    case PackDownloadPhase::askCellular: return l->downloadOnMobileDataConfirm(names(), size);
    case PackDownloadPhase::offline: return l->downloadOfflineNote(names(), size);
    case PackDownloadPhase::failed: return l->downloadDidNotFinish();
    case PackDownloadPhase::noSpace: return l->downloadNotEnoughSpace(names(), size);
    default: return {};
  }
}

bool PackDownloadPanelState::showProgress() const {
  return !unavailable_ && (phase_ == PackDownloadPhase::checking || phase_ == PackDownloadPhase::downloading);
}

// Adds the running job to the packs already finished. With 30 MB needed, 10 MB done and 8 MB
// received the result is 18 MB; the clamp holds it at 30 MB should the job report more.
qint64 PackDownloadPanelState::bytesDone() const {
  const qint64 received = job_ ? std::clamp<qint64>(job_->received(), 0, bytesNeeded_) : 0;
  return std::clamp<qint64>(bytesDone_ + received, 0, bytesNeeded_);
}

QString PackDownloadPanelState::progressText() const {
  return catalogOf()->commonCurrentOfTotal(formatByteSize(bytesDone()), formatByteSize(bytesNeeded_));
}

double PackDownloadPanelState::fraction() const {
  if (bytesNeeded_ < 1) return 0;
  return std::clamp(double(bytesDone()) / double(bytesNeeded_), 0.0, 1.0);
}

bool PackDownloadPanelState::indeterminate() const { return phase_ == PackDownloadPhase::checking || bytesNeeded_ < 1; }

QString PackDownloadPanelState::onceNote() const {
  return catalogOf()->downloadOnceNote(names(), formatByteSize(bytesNeeded_));
}

// While packs cannot be had, another try would end the same way, so the button is left out
// although the phase is failed.
bool PackDownloadPanelState::showTryAgain() const {
  return !unavailable_ && (phase_ == PackDownloadPhase::offline || phase_ == PackDownloadPhase::failed ||
                           phase_ == PackDownloadPhase::noSpace);
}

QString PackDownloadPanelState::cancelText() const {
  return cancelLabel_.isEmpty() ? catalogOf()->actionCancel() : cancelLabel_;
}

}  // namespace veltrisa
