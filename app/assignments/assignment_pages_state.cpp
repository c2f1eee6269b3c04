#include "app/assignments/assignment_pages_state.h"

#include <QBuffer>
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QQuickItemGrabResult>
#include <QUrl>
#include <algorithm>
#include <random>

#include "app/assignments/assignment_composer_state.h"
#include "app/assignments/assignment_rules.h"
#include "app/assignments/attempt_tracker.h"
#include "app/shell/app_localizations.h"
#include "app/shell/language_settings.h"
#include "app/shell/link_payload.h"
#include "app/shell/link_router.h"
#include "app/shell/root_navigator.h"
#include "app/shell/screen_routes.h"
#include "app/study/human_quiz_state.h"
#include "app/study/quiz_attempt.h"

namespace veltrisa {

namespace {


QFuture<QVariant> pushPage(const QString& route, const QVariantMap& args) {
  if (const auto& push = ScreenLaunchers::hooks().push) return push(route, args);
  return RootNavigator::instance().push(route, args);
}

QString stateText(ResultItemState s) {
  const CatalogRef l10n = catalogOf();
  switch (s) {
    case ResultItemState::todo: return l10n->assignmentItemNotDone();
    case ResultItemState::right: return l10n->assignmentItemRight();
    case ResultItemState::wrong: return l10n->assignmentItemWrong();
    case ResultItemState::missing: return l10n->assignmentItemNotInVersion();
  }
  return {};
}

QString receivedSubtitle(const Assignment& a) {
  const CatalogRef l10n = catalogOf();
  QStringList parts{l10n->commonItemCount(int(a.items.size()))};
  if (a.due) parts << l10n->assignmentDueDate(formatDisplayDate(*a.due));
  if (!a.from.isEmpty()) parts << l10n->assignmentFromSender(a.from);
  return parts.join(QStringLiteral(" · "));
}

QString resultSubtitle(const AssignmentResult& r) { return r.title + QStringLiteral(" · ") + formatDisplayDate(r.date); }

}  // namespace

// --- lists ---

AssignmentListModel::AssignmentListModel(QObject* parent) : QAbstractListModel(parent) {
  const auto re = [this] { rebuild(); };
  connect(&AssignmentStore::instance(), &AssignmentStore::changed, this, re);
  connect(&ResultsStore::instance(), &ResultsStore::changed, this, re);
  connect(&LanguageSettings::instance(), &LanguageSettings::changed, this, re);
  rebuild();
}

int AssignmentListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant AssignmentListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= int(rows_.size())) return {};
  const Row& r = rows_[std::size_t(index.row())];
  switch (role) {
    case IdRole: return r.id;
    case TitleRole: return r.title;
    case SubtitleRole: return r.subtitle;
    case OverdueRole: return r.overdue;
    case CompleteRole: return r.complete;
    case ProgressRole: return r.progress;
    case PercentRole: return r.percent;
    case NameRole: return r.name;
    case SerialRole: return r.serial;
  }
  return {};
}

QHash<int, QByteArray> AssignmentListModel::roleNames() const {
  return {{IdRole, "assignmentId"}, {TitleRole, "title"},       {SubtitleRole, "subtitle"},
          {OverdueRole, "overdue"},  {CompleteRole, "complete"}, {ProgressRole, "progress"},
          {PercentRole, "percent"},  {NameRole, "learnerName"},  {SerialRole, "serial"}};
}

void AssignmentListModel::setKind(const QString& k) {
  if (k == kind_) return;
  kind_ = k;
  rebuild();
}
void AssignmentListModel::setLimit(int n) {
  if (n == limit_) return;
  limit_ = n;
  rebuild();
}
void AssignmentListModel::setAssignmentId(const QString& id) {
  if (id == assignmentId_) return;
  assignmentId_ = id;
  rebuild();
}

void AssignmentListModel::rebuild() {
  beginResetModel();
  rows_.clear();
  const CatalogRef l10n = catalogOf();
  const QDateTime now = QDateTime::currentDateTime();
  if (kind_ == QLatin1String("received")) {
    for (const ReceivedAssignment& r : AssignmentStore::instance().received()) {
      Row row;
      row.id = r.assignment.id;
      row.title = r.assignment.title;
      row.subtitle = receivedSubtitle(r.assignment);
      row.overdue = isOverdue(r, now);
      row.complete = hasCompleteAttempt(r);
      row.progress = assignmentProgress(r);
      rows_.push_back(row);
    }
  } else if (kind_ == QLatin1String("sent")) {
    for (const Assignment& a : AssignmentStore::instance().sent()) {
      Row row;
      row.id = a.id;
      row.title = a.title;
      row.subtitle = l10n->commonItemCount(int(a.items.size())) + QStringLiteral(" · ") +
                     l10n->resultsReceivedCount(int(ResultsStore::instance().forAssignment(a.id).size()));
      rows_.push_back(row);
    }
  } else {
    for (const StoredResultRef& s : ResultsStore::instance().results()) {
      if (!assignmentId_.isEmpty() && s->result.assignmentId != assignmentId_) continue;
      Row row;
      row.id = s->result.assignmentId.value_or(QString());
      row.serial = s->serial;
      row.percent = resultPercent(s->result);
      row.name = s->result.name.isEmpty() ? l10n->resultsStudentNoName() : s->result.name;
      row.title = s->result.title;
      row.subtitle = resultSubtitle(s->result);
      rows_.push_back(row);
    }
  }
  if (limit_ > 0 && int(rows_.size()) > limit_) rows_.resize(std::size_t(limit_));
  endResetModel();
  emit changed();
}

void AssignmentListModel::open(int row) {
  if (row < 0 || row >= int(rows_.size())) return;
  const Row& r = rows_[std::size_t(row)];
  if (kind_ == QLatin1String("received")) pushPage(kReceivedAssignmentRoute, {{QStringLiteral("assignmentId"), r.id}});
  else if (kind_ == QLatin1String("sent")) pushPage(kAssignmentResultsRoute, {{QStringLiteral("assignmentId"), r.id}});
  else pushPage(kResultsRoute, {{QStringLiteral("resultSerial"), r.serial}});
}

// --- overview ---

AssignmentsOverview::AssignmentsOverview(QObject* parent) : QObject(parent) {
  connect(&AssignmentStore::instance(), &AssignmentStore::changed, this, &AssignmentsOverview::changed);
  connect(&ResultsStore::instance(), &ResultsStore::changed, this, &AssignmentsOverview::changed);
  connect(&LanguageSettings::instance(), &LanguageSettings::changed, this, &AssignmentsOverview::changed);
}

int AssignmentsOverview::receivedCount() const { return int(AssignmentStore::instance().received().size()); }
int AssignmentsOverview::sentCount() const { return int(AssignmentStore::instance().sent().size()); }
int AssignmentsOverview::resultCount() const { return int(ResultsStore::instance().results().size()); }

QString AssignmentsOverview::resultsLine() const {
  const CatalogRef l10n = catalogOf();
  return resultCount() == 0 ? l10n->assignmentEntrySubtitle() : l10n->resultsReceivedCount(resultCount());
}

bool AssignmentsOverview::canOpenLink() const { return true; }

void AssignmentsOverview::openAssignmentsPage() { pushPage(kAssignmentsRoute, {}); }
void AssignmentsOverview::openComposer() { pushPage(kAssignmentComposerPage, {}); }
// The link router's open-a-link dialog, prefilled from the clipboard.
void AssignmentsOverview::openLinkDialog() { LinkRouter::instance().openLinkDialog(); }

// --- item rows ---

int ItemStateListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant ItemStateListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= int(rows_.size())) return {};
  const auto& r = rows_[std::size_t(index.row())];
  switch (role) {
    case LabelRole: return r.first;
    case StateRole: return nameOf(r.second);
    case StateTextRole: return stateText(r.second);
  }
  return {};
}

QHash<int, QByteArray> ItemStateListModel::roleNames() const {
  return {{LabelRole, "label"}, {StateRole, "itemState"}, {StateTextRole, "stateText"}};
}

void ItemStateListModel::setRows(std::vector<std::pair<QString, ResultItemState>> rows) {
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

// --- one received assignment ---

ReceivedAssignmentState::ReceivedAssignmentState(QObject* parent) : QObject(parent), items_(this) {
  const auto re = [this] { rebuild(); };
  connect(&AssignmentStore::instance(), &AssignmentStore::changed, this, re);
  connect(&LanguageSettings::instance(), &LanguageSettings::changed, this, re);
}

void ReceivedAssignmentState::setAssignmentId(const QString& id) {
  if (id == id_) return;
  id_ = id;
  rebuild();
}

const ReceivedAssignment* ReceivedAssignmentState::entry() const { return AssignmentStore::instance().receivedById(id_); }

void ReceivedAssignmentState::rebuild() {
  available_.clear();
  missing_ = 0;
  std::vector<std::pair<QString, ResultItemState>> rows;
  if (const ReceivedAssignment* r = entry()) {
    const QSet<QString> right = rightKeysOf(*r);
    const std::optional<AttemptResult> last = latestAttempt(*r);
    for (const QString& key : r->assignment.items) {
      const std::optional<StudyItem> item = assignmentStudyItem(key);
      if (item) available_.push_back(*item);
      else ++missing_;
      ResultItemState s = ResultItemState::todo;
      if (!item) s = ResultItemState::missing;
      else if (right.contains(key)) s = ResultItemState::right;
      else if (last && last->answerOf(key) == std::optional<bool>(false)) s = ResultItemState::wrong;
      rows.push_back({item ? item->name() : itemLabel(key), s});
    }
  }
  items_.setRows(std::move(rows));
  emit changed();
}

QString ReceivedAssignmentState::title() const { return entry() ? entry()->assignment.title : QString(); }

QString ReceivedAssignmentState::infoLine() const {
  const ReceivedAssignment* r = entry();
  if (!r) return {};
  const CatalogRef l10n = catalogOf();
  QStringList parts;
  if (!r->assignment.from.isEmpty()) parts << l10n->assignmentFromSender(r->assignment.from);
  if (r->assignment.due) parts << l10n->assignmentDueDate(formatDisplayDate(*r->assignment.due));
  parts << l10n->assignmentOpenedOn(formatDisplayDate(r->receivedAt.date()));
  return parts.join(QStringLiteral(" · "));
}

QString ReceivedAssignmentState::message() const { return entry() ? entry()->assignment.message : QString(); }
double ReceivedAssignmentState::progress() const { return entry() ? assignmentProgress(*entry()) : 0; }

QString ReceivedAssignmentState::progressText() const {
  const ReceivedAssignment* r = entry();
  if (!r) return {};
  const QSet<QString> right = rightKeysOf(*r);
  int n = 0;
  for (const QString& k : r->assignment.items) n += right.contains(k) ? 1 : 0;
  return catalogOf()->assignmentAnsweredCorrectly(n, int(r->assignment.items.size()));
}

bool ReceivedAssignmentState::hasAttempt() const { return entry() && !entry()->attempts.isEmpty(); }

QString ReceivedAssignmentState::lastRunText() const {
  const ReceivedAssignment* r = entry();
  const std::optional<AttemptResult> l = r ? latestAttempt(*r) : std::nullopt;
  if (!l) return {};
  return catalogOf()->assignmentLastRun(l->correctCount(), int(l->answers.size()), formatMinSec(l->seconds));
}

QString ReceivedAssignmentState::playLabel() const {
  const CatalogRef l10n = catalogOf();
  const int n = int(available_.size());
  return hasAttempt() ? l10n->assignmentTryAgain(n) : l10n->assignmentStart(n);
}

QString ReceivedAssignmentState::missingText() const {
  return missing_ > 0 ? catalogOf()->assignmentItemsMissing(missing_) : QString();
}

QString ReceivedAssignmentState::lastLearnerName() const { return veltrisa::lastLearnerName(); }

void ReceivedAssignmentState::play() {
  const ReceivedAssignment* r = entry();
  if (!r || available_.empty()) return;
  std::vector<StudyItem> items = available_;
  std::shuffle(items.begin(), items.end(), std::mt19937(std::random_device{}()));
  const Assignment a = r->assignment;
  QPointer<ReceivedAssignmentState> self(this);
  startQuizAttempt(courseActivityPath(a), items, a.title, a.id, quizModeNamed(a.mode))
      .then(this, [self](const QVariant& result) {
        if (!self || !result.canConvert<AttemptResult>()) return;
        if (result.value<AttemptResult>().complete) emit self->sendOffered();
      });
}

QVariantMap ReceivedAssignmentState::resultShareArguments(const QString& name) const {
  const ReceivedAssignment* r = entry();
  const std::optional<AttemptResult> l = r ? latestAttempt(*r) : std::nullopt;
  if (!l) return {};
  const AssignmentResult result = buildAssignmentResult(r->assignment, *l, name.trimmed());
  const CatalogRef l10n = catalogOf();
  const QString link = resultsLink(result);
  return {{QStringLiteral("sheetTitle"), l10n->resultsSendToTeacher()},
          {QStringLiteral("subject"), l10n->resultsShareSubject(result.title)},
          {QStringLiteral("shareText"), resultsText(result) + QLatin1Char('\n') + link},
          {QStringLiteral("link"), link},
          {QStringLiteral("resultPayload"), resultsPayload(result)}};
}

void ReceivedAssignmentState::sendResults(const QString& name) {
  const QVariantMap args = resultShareArguments(name);
  if (args.isEmpty()) return;
  veltrisa::lastLearnerName() = name.trimmed();
  emit changed();
  pushPage(kAssignmentShareRoute, args);
}

void ReceivedAssignmentState::remove() {
  if (!id_.isEmpty()) AssignmentStore::instance().removeReceived(id_);
}

// --- one result ---

ResultViewState::ResultViewState(QObject* parent) : QObject(parent), items_(this) {
  const auto re = [this] { rebuild(); };
  connect(&ResultsStore::instance(), &ResultsStore::changed, this, re);
  connect(&AssignmentStore::instance(), &AssignmentStore::changed, this, re);
  connect(&LanguageSettings::instance(), &LanguageSettings::changed, this, re);
}

void ResultViewState::setSerial(int s) {
  serial_ = s;
  stored_ = ResultsStore::instance().bySerial(s);
  rebuild();
}

void ResultViewState::setPayload(const QString& p) {
  payload_ = p;
  rebuild();
}

void ResultViewState::rebuild() {
  result_.reset();
  if (stored_) {
    result_ = stored_->result;
  } else if (!payload_.isEmpty()) {
    const DecodedPayload d = tryDecodeSharePayload(payload_);
    if (d.object) try {
        result_ = readResultsPayload(*d.object);
      } catch (const PayloadException&) {
      }
  }
  std::vector<std::pair<QString, ResultItemState>> rows;
  if (result_)
    for (qsizetype j = 0; j < result_->items.size(); ++j)
      rows.push_back({itemLabel(result_->items[j]), result_->answers.value(j) ? ResultItemState::right : ResultItemState::wrong});
  items_.setRows(std::move(rows));
  emit changed();
}

QString ResultViewState::title() const { return result_ ? result_->title : QString(); }
QString ResultViewState::name() const { return result_ ? result_->name : QString(); }
QString ResultViewState::displayName() const {
  return name().isEmpty() ? catalogOf()->resultsStudentNoName() : name();
}
int ResultViewState::percent() const { return result_ ? resultPercent(*result_) : 0; }
double ResultViewState::fraction() const {
  if (!result_ || result_->items.isEmpty()) return 0;
  return double(rightCount(*result_)) / double(result_->items.size());
}
QString ResultViewState::cardLine() const {
  if (!result_) return {};
  return catalogOf()->assignmentAnsweredCorrectly(rightCount(*result_), int(result_->items.size())) +
         QStringLiteral(" · ") + formatMinSec(result_->seconds) + QStringLiteral(" · ") + formatDisplayDate(result_->date);
}
QString ResultViewState::weakLabels() const {
  if (!result_) return {};
  QStringList labels;
  for (const QString& g : result_->wrong) labels << groupLabel(g);
  return labels.join(QStringLiteral(", "));
}
QString ResultViewState::weakLine() const {
  return result_ && !result_->wrong.isEmpty() ? catalogOf()->resultsWeakAreasLine(weakLabels()) : QString();
}
QString ResultViewState::scoreText() const {
  if (!result_) return {};
  return catalogOf()->assignmentAnsweredCorrectly(rightCount(*result_), int(result_->items.size())) + QStringLiteral(" (") +
         QString::number(percent()) + QStringLiteral("%)");
}
QString ResultViewState::timeText() const { return result_ ? formatMinSec(result_->seconds) : QString(); }
QString ResultViewState::dateText() const { return result_ ? formatDisplayDate(result_->date) : QString(); }
QString ResultViewState::note() const {
  const CatalogRef l10n = catalogOf();
  const bool own = result_ && result_->assignmentId && AssignmentStore::instance().sentById(*result_->assignmentId);
  return own ? l10n->resultsFromThisDevice() : l10n->resultsFromOtherDevice();
}

void ResultViewState::share() {
  if (!result_) return;
  const QString link = resultsLink(*result_);
  pushPage(kAssignmentShareRoute, {{QStringLiteral("sheetTitle"), catalogOf()->shareEllipsis()},
                                   {QStringLiteral("shareText"), resultsText(*result_) + QLatin1Char('\n') + link},
                                   {QStringLiteral("link"), link}});
}

void ResultViewState::remove() {
  if (stored_) ResultsStore::instance().remove(stored_);
}

// --- results of one sent assignment ---

AssignmentResultsState::AssignmentResultsState(QObject* parent) : QObject(parent), missed_(this) {
  const auto re = [this] { rebuild(); };
  connect(&ResultsStore::instance(), &ResultsStore::changed, this, re);
  connect(&AssignmentStore::instance(), &AssignmentStore::changed, this, re);
  connect(&LanguageSettings::instance(), &LanguageSettings::changed, this, re);
}

void AssignmentResultsState::setAssignmentId(const QString& id) {
  id_ = id;
  rebuild();
}

void AssignmentResultsState::rebuild() {
  // The page keeps showing the assignment it was opened for.
  if (const Assignment* a = AssignmentStore::instance().sentById(id_)) assignment_ = *a;
  std::vector<std::pair<QString, ResultItemState>> rows;
  for (const auto& [key, count] : mostMissedResultItems(ResultsStore::instance().forAssignment(id_)).mid(0, 8))
    rows.push_back({itemLabel(key) + QStringLiteral(" (") + QString::number(count) + QLatin1Char(')'), ResultItemState::wrong});
  missed_.setRows(std::move(rows));
  emit changed();
}

QString AssignmentResultsState::infoLine() const {
  if (!assignment_) return {};
  const CatalogRef l10n = catalogOf();
  QString line = l10n->commonItemCount(int(assignment_->items.size()));
  if (assignment_->due) line += QStringLiteral(" · ") + l10n->assignmentDueDate(formatDisplayDate(*assignment_->due));
  return line;
}

int AssignmentResultsState::resultCount() const { return int(ResultsStore::instance().forAssignment(id_).size()); }
int AssignmentResultsState::average() const { return averagePercent(ResultsStore::instance().forAssignment(id_)); }
QString AssignmentResultsState::summaryLine() const { return catalogOf()->resultsStudentsAverage(resultCount(), average()); }

void AssignmentResultsState::shareAgain() {
  if (assignment_) pushPage(kAssignmentShareRoute, assignmentShareArguments(*assignment_));
}

void AssignmentResultsState::remove() {
  if (!id_.isEmpty()) AssignmentStore::instance().removeSent(id_);
}

// --- share actions ---

QByteArray encodePng(const QImage& image) {
  if (image.isNull()) return {};
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) return {};
  return bytes;
}

void AssignmentShareActions::copyLink(const QString& link) {
  if (QClipboard* c = QGuiApplication::clipboard()) c->setText(link);
  RootNavigator::instance().showSnack(catalogOf()->shareLinkCopied());
}

void AssignmentShareActions::mail(const QString& subject, const QString& body) {
  QDesktopServices::openUrl(QUrl(mailtoLink(subject, body), QUrl::StrictMode));
}

void AssignmentShareActions::capture(QQuickItem* item) {
  png_.clear();
  if (!item || item->width() <= 0 || item->height() <= 0 || !item->window()) {
    emit pictureReady(false);
    return;
  }
  const QSize size(qRound(item->width() * 3), qRound(item->height() * 3));
  QSharedPointer<QQuickItemGrabResult> grab = item->grabToImage(size);
  if (!grab) {
    emit pictureReady(false);
    return;
  }
  QPointer<AssignmentShareActions> self(this);
  connect(grab.data(), &QQuickItemGrabResult::ready, this, [self, grab] {
    if (!self) return;
    self->png_ = encodePng(grab->image());
    emit self->pictureReady(!self->png_.isEmpty());
  });
}

void AssignmentShareActions::copyPicture() {
  if (png_.isEmpty()) return;
  QImage image;
  if (!image.loadFromData(png_, "PNG")) return;
  if (QClipboard* c = QGuiApplication::clipboard()) c->setImage(image);
  RootNavigator::instance().showSnack(catalogOf()->resultsPictureCopied());
}

// --- hooks ---

void installAssignmentHooks() {
  StudyHooks::instance().openAssignmentComposer = [](const QString& mode, const QString& title,
                                                     const std::vector<StudyItem>& items) {
    pushPage(kAssignmentComposerPage,
             {{QStringLiteral("mode"), mode}, {QStringLiteral("title"), title}, {QStringLiteral("items"), keysOf(items)}});
  };
}

std::shared_ptr<AttemptTracking> makeAttemptTracker(const std::vector<StudyItemRef>& items) {
  QStringList keys;
  for (const StudyItemRef& i : items) keys << i.key;
  return std::make_shared<AttemptTracker>(keys);
}

}  // namespace veltrisa
