/*
 * Lists the packs for the packs page and turns the user's choices into downloads and removals in
 * the PackStore. The store's changed signal leads to rebuild(), which gives the sorted ids to the
 * model and then has the page read its texts again; byte progress goes straight from a job to its
 * row. Downloads pass through confirmNetwork() first, and questions go through ask() and answer(),
 * which hold one callback at a time. Callbacks run later, so they check the store pointer again
 * before they use it.
 */
#include "app/packs/pack_page_state.h"

#include "app/content/animal_content.h"
#include "app/packs/pack_names.h"
#include "app/packs/pack_store.h"
#include "app/packs/pack_wait.h"
#include "app/shell/app_localizations.h"
#include "app/shell/language_settings.h"

namespace veltrisa {

using packs::packErrorOf;
using packs::whenDone;

namespace {

// The kinds female and attach share one label and so form one section; data() compares these
// labels to find where a section starts.
QString kindLabel(PackKind kind) {
  const CatalogRef l = catalogOf();
  switch (kind) {
    case PackKind::female:
    case PackKind::attach: return l->downloadSectionBodies();
    case PackKind::ar: return l->downloadSectionAr();
    case PackKind::detail: return l->tourDetailedOrgans();
    case PackKind::animal: return l->tourAnimals();
    case PackKind::animaltext: return l->downloadSectionTranslations();
  }
  return {};
}

}  // namespace

QHash<int, QByteArray> PackListModel::roleNames() const {
  return {{IdRole, "packId"},         {NameRole, "name"},         {SectionRole, "section"},
          {StatusRole, "status"},     {HasJobRole, "hasJob"},     {ProgressRole, "progressText"},
          {FractionRole, "fraction"}, {ActionRole, "action"}, {FirstOfSectionRole, "firstOfSection"}};
}

// Resets the model even when the ids are the same: sizes, states and actions are looked up in the
// store when a view asks, and the reset makes views ask again.
void PackListModel::setIds(const QStringList& ids) {
  const bool countChange = ids.size() != ids_.size();
  beginResetModel();
  ids_ = ids;
  endResetModel();
  followJobs();
  if (countChange) emit countChanged();
}

// Replaces the old connections with one for each job running now. The lambda keeps a row number,
// which stays right because setIds() alone changes ids_ and then calls this. A job that starts
// later is picked up through the store's changed signal.
void PackListModel::followJobs() {
  for (const auto& c : follows_) disconnect(c);
  follows_.clear();
  if (!store_) return;
  for (int row = 0; row < ids_.size(); ++row) {
    if (PackDownloadJob* job = store_->jobFor(ids_[row])) {
      follows_ << connect(job, &PackDownloadJob::receivedChanged, this, [this, row] {
        const QModelIndex i = index(row);
        emit dataChanged(i, i, {ProgressRole, FractionRole});
      });
    }
  }
}

// A running job comes first and can only be cancelled. A pack that is not ready can be downloaded
// if the store is available, and a ready one removed unless it is built in.
QString PackListModel::actionOf(const QString& id) const {
  if (!store_) return {};
  if (store_->jobFor(id)) return QStringLiteral("cancel");
  if (!store_->isPackReady(id)) return store_->available() ? QStringLiteral("download") : QString();
  return store_->isPackBuiltIn(id) ? QString() : QStringLiteral("remove");
}

QString PackListModel::statusOf(const QString& id) const {
  const PackEntry* p = store_ ? store_->byId(id) : nullptr;
  if (!p) return {};
  const CatalogRef l = catalogOf();
  const bool ready = store_->isPackReady(id);
  // A ready pack shows its unpacked size, a missing one the bytes to fetch: with 12 MB compressed
  // and 40 MB unpacked, the row changes from 12 MB to 40 MB after the download.
  return formatByteSize(ready ? p->unpackedBytes() : p->compressedBytes()) + QStringLiteral(" · ") +
         (ready ? l->downloadStatusDownloaded() : l->downloadStatusNotDownloaded());
}

QVariant PackListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= ids_.size() || !store_) return {};
  const QString& id = ids_[index.row()];
  const PackEntry* p = store_->byId(id);
  if (!p) return {};
  PackDownloadJob* job = store_->jobFor(id);
  switch (role) {
    case IdRole: return id;
    case NameRole: return packDisplayName(*p);
    case SectionRole: return kindLabel(p->kind);
    case StatusRole: return statusOf(id);
    case HasJobRole: return job != nullptr;
    case ProgressRole:
      return job ? catalogOf()->commonCurrentOfTotal(formatByteSize(job->received()), formatByteSize(job->bytes()))
                 : QString();
    case FractionRole: return job ? job->fraction() : 0.0;
    case ActionRole: return actionOf(id);
    case FirstOfSectionRole: {
      if (index.row() == 0) return true;
      const PackEntry* before = store_->byId(ids_[index.row() - 1]);
      // Labels are compared, not kinds: rows of kind female, female, attach at the top give true,
      // false, false.
      return !before || kindLabel(before->kind) != kindLabel(p->kind);
    }
  }
  return {};
}

PackPageState::PackPageState(QObject* parent) : QObject(parent) {
  messageTimer_.setSingleShot(true);
  messageTimer_.setInterval(kMessageMs);
  connect(&messageTimer_, &QTimer::timeout, this, [this] {
    message_.clear();
    emit messageChanged();
  });
  connect(&LanguageSettings::instance(), &LanguageSettings::changed, this, &PackPageState::rebuild);
  setStore(&PackStore::instance());
  // Animal packs are named after their species once the animal content is there.
  if (!content::AnimalContent::loaded())
    whenDone(content::animalContent(), this, [this](QFuture<void>) { rebuild(); });
}

// The old store is disconnected first, or its signals would still rebuild the page. The model gets
// the new store before rebuild(), because setIds() looks up jobs in it. A null store gives an
// empty list.
void PackPageState::setStore(PackStore* store) {
  if (store_) disconnect(store_, nullptr, this, nullptr);
  store_ = store;
  model_.setStore(store);
  if (store_) connect(store_, &PackStore::changed, this, &PackPageState::rebuild);
  rebuild();
}

void PackPageState::rebuild() {
  model_.setIds(visibleIds());
  emit changed();
}

// Leaves out ar packs, and translations for other languages unless they are on the device, where
// they can still be removed. Rows go by the kind's enum value, then by name; equal names keep the
// manifest's order.
QStringList PackPageState::visibleIds() const {
  if (!store_) return {};
  const QString lang = LanguageSettings::instance().option().code;
  std::vector<std::pair<const PackEntry*, QString>> rows;
  for (const auto& p : store_->manifest().packs()) {
    if (p.kind == PackKind::ar) continue;
    if (p.kind == PackKind::animaltext && p.subject() != lang && !store_->isPackReady(p.id)) continue;
    rows.emplace_back(&p, packDisplayName(p));
  }
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
    if (a.first->kind != b.first->kind) return int(a.first->kind) < int(b.first->kind);
    return a.second < b.second;
  });
  QStringList ids;
  for (const auto& r : rows) ids << r.first->id;
  return ids;
}

QStringList PackPageState::downloadAllIds() const {
  const QString lang = LanguageSettings::instance().option().code;
  QStringList ids;
  // Without a store visibleIds() is empty, so the loop body can use store_ unchecked.
  for (const QString& id : visibleIds()) {
    const PackEntry* p = store_->byId(id);
    if (p && p->kind == PackKind::animaltext && p->subject() != lang) continue;
    ids << id;
  }
  return ids;
}

QString PackPageState::storageText() const {
  return catalogOf()->downloadStorageUsed(formatByteSize(store_ ? store_->installedBytes() : 0));
}

bool PackPageState::showDownloadAll() const {
  return store_ && store_->available() && store_->bytesNeeded(visibleIds()) > 0;
}

QString PackPageState::downloadAllText() const {
  return catalogOf()->downloadAll() + QStringLiteral(" · ") + formatByteSize(store_ ? store_->bytesNeeded(visibleIds()) : 0);
}

bool PackPageState::cellular() const { return store_ && store_->cellular(); }

QString PackPageState::unavailableText() const {
  return store_ && !store_->available() ? catalogOf()->downloadPacksUnavailable() : QString();
}

void PackPageState::showMessage(const QString& text) {
  message_ = text;
  emit messageChanged();
  messageTimer_.start();
}

void PackPageState::ask(const QString& text, const QString& ok, std::function<void(bool)> then) {
  if (pendingAnswer_) pendingAnswer_(false);  // one question at a time
  questionText_ = text;
  questionOk_ = ok;
  pendingAnswer_ = std::move(then);
  emit questionChanged();
}

// The callback is moved out and cleared before it runs, because it may ask again: a yes in
// downloadAll() leads to confirmNetwork(), which can open the mobile-data question. Clearing
// afterwards would wipe out that new question.
void PackPageState::answer(bool yes) {
  auto then = std::move(pendingAnswer_);
  pendingAnswer_ = nullptr;
  emit questionChanged();
  if (then) then(yes);
}

// Passes true to the callback when the download may start. On an expensive connection without the
// mobile-data permission, more than 20,000,000 bytes need a question first: 25 MB asks, exactly 20
// MB does not. The callback then waits for the answer.
void PackPageState::confirmNetwork(qint64 bytes, std::function<void(bool)> then) {
  if (!store_) return then(false);
  whenDone(store_->networkState(), this, [this, bytes, then](QFuture<NetworkState> f) {
    const NetworkState net = f.result();
    const CatalogRef l = catalogOf();
    if (!net.online) {
      showMessage(l->downloadDidNotFinish());
      return then(false);
    }
    if (net.expensive && !cellular() && bytes > kAskAbove)
      return ask(l->downloadOnMobileDataConfirm(l->downloadsLabel(), formatByteSize(bytes)), l->downloadNow(), then);
    then(true);
  });
}

void PackPageState::downloadOne(const QString& id) {
  if (!store_ || !store_->byId(id)) return;
  confirmNetwork(store_->bytesNeeded({id}), [this, id](bool ok) {
    if (!ok || !store_) return;
    whenDone(store_->download(id), this, [this, id](QFuture<void> f) {
      const auto error = packErrorOf(f);
      if (!error || error->kind == PackErrorKind::cancelled || !store_) return;
      const CatalogRef l = catalogOf();
      const PackEntry* p = store_->byId(id);
      if (error->kind == PackErrorKind::noSpace && p)
        showMessage(l->downloadNotEnoughSpace(packDisplayName(*p), formatByteSize(p->unpackedBytes())));
      else
        showMessage(l->downloadDidNotFinish());
    });
  });
}

void PackPageState::downloadAll() {
  if (!store_) return;
  const QStringList ids = downloadAllIds();
  const qint64 d = store_->bytesNeeded(ids);
  if (d == 0) return;
  const CatalogRef l = catalogOf();
  ask(l->downloadAllConfirm(formatByteSize(d)), l->downloadAction(), [this, ids, d](bool yes) {
    if (!yes) return;
    confirmNetwork(d, [this, ids, d](bool ok) {
      if (ok) downloadEach(ids, 0, d);
    });
  });
}

// Fetches one pack at a time, each finished download starting the next. Packs that became ready
// meanwhile are skipped. The first error or cancel ends the chain and leaves the later packs
// alone.
void PackPageState::downloadEach(QStringList ids, int index, qint64 total) {
  if (!store_) return;
  while (index < ids.size() && store_->isPackReady(ids[index])) ++index;
  if (index >= ids.size()) return;
  const QString id = ids[index];
  whenDone(store_->download(id), this, [this, ids, index, total, id](QFuture<void> f) {
    const auto error = packErrorOf(f);
    if (!error) return downloadEach(ids, index + 1, total);
    if (error->kind == PackErrorKind::cancelled || !store_) return;
    const CatalogRef l = catalogOf();
    const PackEntry* p = store_->byId(id);
    if (error->kind == PackErrorKind::noSpace && p)
      showMessage(l->downloadNotEnoughSpace(packDisplayName(*p), formatByteSize(total)));
    else
      showMessage(l->downloadDidNotFinish());
  });
}

void PackPageState::confirmRemove(const QString& id) {
  const PackEntry* p = store_ ? store_->byId(id) : nullptr;
  if (!p) return;
  const CatalogRef l = catalogOf();
  // Keeps the id, not the entry pointer, since the manifest may be replaced before the answer
  // comes.
  ask(l->downloadRemoveConfirm(packDisplayName(*p)), l->downloadRemove(), [this, id](bool yes) {
    if (yes && store_) store_->remove(id);
  });
}

void PackPageState::cancel(const QString& id) {
  if (store_) store_->cancel(id);
}

void PackPageState::setCellular(bool on) {
  if (store_ && store_->cellular() != on) store_->setCellular(on);
}

}  // namespace veltrisa
