#include "app/assignments/assignment_composer_state.h"

#include <QPointer>

#include "app/assignments/assignment_rules.h"
#include "app/assignments/assignment_store.h"
#include "app/atlas/reference_page_state.h"
#include "app/content/body_catalog.h"
#include "app/content/course_catalog.h"
#include "app/content/display_names.h"
#include "app/courses/course_items.h"
#include "app/shell/app_localizations.h"
#include "app/shell/language_settings.h"
#include "app/shell/root_navigator.h"
#include "app/study/study_item.h"

namespace veltrisa {

namespace {

QFuture<QVariant> pushPage(const QString& route, const QVariantMap& args) {
  if (const auto& push = ScreenLaunchers::hooks().push) return push(route, args);
  return RootNavigator::instance().push(route, args);
}

void closeRoute(const QString& route, const QVariant& result) { RootNavigator::instance().routeClosed(route, result); }

}  // namespace

Assignment assignmentFromDraft(const ComposerDraft& draft) {
  Assignment a;
  a.id = newAssignmentId();
  a.title = draft.title.trimmed();
  // The learner's reader drops repeated keys; so does the composer, so both count alike.
  a.items = withoutRepeats(draft.items).mid(0, kAssignmentItemMax);
  a.message = draft.message.trimmed();
  a.due = draft.due;
  a.mode = nameOf(draft.mode);
  a.source = draft.source;
  a.from = draft.sender.trimmed();
  return a;
}

QVariantMap assignmentShareArguments(const Assignment& a) {
  const CatalogRef l10n = catalogOf();
  return {{QStringLiteral("sheetTitle"), l10n->assignmentShareHeading()},
          {QStringLiteral("header"), l10n->assignmentShareItemsHint(int(a.items.size()))},
          {QStringLiteral("subject"), a.title},
          {QStringLiteral("shareText"), assignmentShareText(a)},
          {QStringLiteral("link"), assignmentLink(a)}};
}

QFuture<void> createAssignmentFromDraft(const ComposerDraft& draft) {
  const Assignment a = assignmentFromDraft(draft);
  AssignmentStore::instance().addSent(a);
  return pushPage(kAssignmentShareRoute, assignmentShareArguments(a)).then([](const QVariant&) {});
}

// --- composer ---

AssignmentComposerState::AssignmentComposerState(QObject* parent) : QObject(parent) {
  draft_.sender = ScreenLaunchers::lastSenderName();
  connect(&LanguageSettings::instance(), &LanguageSettings::changed, this, &AssignmentComposerState::changed);
}

void AssignmentComposerState::setItems(const QStringList& keys) {
  // Repeats are dropped at once, so the count shown is the count the learner gets.
  draft_.items = withoutRepeats(keys).mid(0, kComposerItemLimit);
  emit changed();
}
void AssignmentComposerState::setTitle(const QString& t) {
  if (t == draft_.title) return;
  draft_.title = t;
  emit changed();
}
void AssignmentComposerState::setMode(const QString& m) {
  draft_.mode = quizModeNamed(m);
  emit changed();
}
void AssignmentComposerState::setSource(const QString& s) {
  draft_.source = s.isEmpty() ? std::nullopt : std::optional<QString>(s);
  emit changed();
}
void AssignmentComposerState::setMessage(const QString& m) {
  if (m == draft_.message) return;
  draft_.message = m;
  emit changed();
}
void AssignmentComposerState::setSender(const QString& s) {
  if (s == draft_.sender) return;
  draft_.sender = s;
  emit changed();
}

QString AssignmentComposerState::dueText() const {
  const CatalogRef l10n = catalogOf();
  return draft_.due ? l10n->assignmentDueDate(formatDisplayDate(*draft_.due)) : l10n->assignmentNoDueDate();
}

QString AssignmentComposerState::countText() const {
  const CatalogRef l10n = catalogOf();
  return draft_.items.isEmpty() ? l10n->assignmentNothingChosen() : l10n->assignmentItemsChosen(int(draft_.items.size()));
}

QString AssignmentComposerState::previewText() const {
  QStringList labels;
  for (const QString& k : draft_.items.mid(0, 12)) labels << itemLabel(k);
  QString text = labels.join(QStringLiteral(", "));
  if (draft_.items.size() > 12) text += QStringLiteral(", …");
  return text;
}

bool AssignmentComposerState::canCreate() const { return !draft_.title.trimmed().isEmpty() && !draft_.items.isEmpty(); }

void AssignmentComposerState::pickItems() {
  ScreenLaunchers::composerPickItems(this, draft_, [this] {
    draft_.items = withoutRepeats(draft_.items);
    emit changed();
  });
}

void AssignmentComposerState::pickChapter() {
  const QString before = draft_.title;
  ScreenLaunchers::composerPickChapter(this, draft_, [this, before] {
    draft_.items = withoutRepeats(draft_.items);
    if (draft_.title != before) emit titleReplaced(draft_.title);
    emit changed();
  });
}

void AssignmentComposerState::pickDueDate() {
  ScreenLaunchers::composerPickDueDate(this, draft_, [this] { emit changed(); });
}

void AssignmentComposerState::clearDue() {
  draft_.due.reset();
  emit changed();
}

void AssignmentComposerState::create() {
  if (!canCreate()) return;
  QPointer<AssignmentComposerState> self(this);
  ScreenLaunchers::composerCreate(this, draft_, [self] {
    if (!self) return;
    RootNavigator::instance().showSnack(catalogOf()->assignmentSavedSnack());
    emit self->created();
  });
}

// --- item picker ---

AssignmentItemPickerState::AssignmentItemPickerState(QObject* parent) : QAbstractListModel(parent) {
  if (const content::BodyCatalog* body = content::BodyCatalog::instance()) {
    for (const auto& region : body->regions()) {
      Group g;
      g.title = termName(region->name);
      for (const content::Muscle* m : body->musclesOfRegion(region->id)) {
        if (m->parts.empty()) continue;
        g.keys << QStringLiteral("muscle:") + m->id;
        g.names << muscleName(m->id, m->name);
      }
      if (!g.keys.isEmpty()) groups_.push_back(std::move(g));
    }
    for (Limb limb : allMembers<Limb>()) {
      Group g;
      g.title = catalogOf()->assignmentBonesOf(limbLabel(limb));
      for (const content::Bone* b : body->bonesWithLandmarks()) {
        if (content::boneLimb(*b) != limb) continue;
        g.keys << QStringLiteral("bone:") + b->id;
        g.names << boneName(b->id, b->name);
      }
      if (!g.keys.isEmpty()) groups_.push_back(std::move(g));
    }
  }
  rebuild();
}

int AssignmentItemPickerState::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant AssignmentItemPickerState::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= int(rows_.size())) return {};
  const Row& r = rows_[std::size_t(index.row())];
  switch (role) {
    case KindRole: return r.kind;
    case KeyRole: return r.key;
    case TitleRole: return r.title;
    case SubtitleRole: return r.subtitle;
    case CheckRole: return r.check;
    case GroupRole: return r.group;
    case ExpandedRole: return r.expanded;
  }
  return {};
}

QHash<int, QByteArray> AssignmentItemPickerState::roleNames() const {
  return {{KindRole, "kind"},   {KeyRole, "itemKey"}, {TitleRole, "title"},      {SubtitleRole, "subtitle"},
          {CheckRole, "check"}, {GroupRole, "group"}, {ExpandedRole, "expanded"}};
}

void AssignmentItemPickerState::setInitialKeys(const QStringList& keys) {
  initial_ = keys;
  chosen_ = withoutRepeats(keys);
  rebuild();
}

void AssignmentItemPickerState::setSearch(const QString& s) {
  const QString t = s.trimmed();
  if (t == search_) return;
  search_ = t;
  expanded_.clear();
  rebuild();
}

QString AssignmentItemPickerState::countText() const {
  const CatalogRef l10n = catalogOf();
  return chosen_.isEmpty() ? l10n->assignmentNothingChosen() : l10n->assignmentItemsChosen(int(chosen_.size()));
}

bool AssignmentItemPickerState::matches(const QString& name) const {
  return search_.isEmpty() || name.toLower().contains(search_.toLower());
}

void AssignmentItemPickerState::toggleItem(const QString& key) {
  if (chosen_.contains(key)) chosen_.removeAll(key);
  else chosen_ << key;
  rebuild();
}

void AssignmentItemPickerState::toggleGroup(int group) {
  if (group < 0 || group >= int(groups_.size())) return;
  const Group& g = groups_[std::size_t(group)];
  const bool all = std::all_of(g.keys.begin(), g.keys.end(), [&](const QString& k) { return chosen_.contains(k); });
  for (const QString& k : g.keys) {
    if (all) chosen_.removeAll(k);
    else if (!chosen_.contains(k)) chosen_ << k;
  }
  rebuild();
}

void AssignmentItemPickerState::toggleExpanded(int group) {
  if (expanded_.contains(group)) expanded_.remove(group);
  else expanded_.insert(group);
  rebuild();
}

QStringList AssignmentItemPickerState::result() const {
  QStringList out;
  QSet<QString> grouped;
  for (const Group& g : groups_)
    for (const QString& k : g.keys) {
      grouped.insert(k);
      if (chosen_.contains(k) && !out.contains(k)) out << k;
    }
  for (const QString& k : chosen_)
    if (!grouped.contains(k)) out << k;
  return out;
}

void AssignmentItemPickerState::finish() { closeRoute(kItemPickerRoute, QVariant(result())); }

void AssignmentItemPickerState::rebuild() {
  beginResetModel();
  rows_.clear();
  const CatalogRef l10n = catalogOf();
  for (std::size_t gi = 0; gi < groups_.size(); ++gi) {
    const Group& g = groups_[gi];
    std::vector<int> shown;
    for (qsizetype i = 0; i < g.keys.size(); ++i)
      if (matches(g.names[i])) shown.push_back(int(i));
    if (shown.empty()) continue;
    int chosen = 0;
    for (const QString& k : g.keys) chosen += chosen_.contains(k) ? 1 : 0;
    const bool expanded = !search_.isEmpty() != expanded_.contains(int(gi));
    Row head;
    head.kind = QStringLiteral("group");
    head.group = int(gi);
    head.title = g.title;
    head.subtitle = l10n->assignmentChosenOfTotal(chosen, int(g.keys.size()));
    head.check = chosen == 0 ? 0 : (chosen == g.keys.size() ? 2 : 1);
    head.expanded = expanded;
    rows_.push_back(head);
    if (!expanded) continue;
    for (int i : shown) {
      Row r;
      r.kind = QStringLiteral("item");
      r.group = int(gi);
      r.key = g.keys[i];
      r.title = g.names[i];
      r.check = chosen_.contains(r.key) ? 2 : 0;
      rows_.push_back(r);
    }
  }
  endResetModel();
  emit changed();
}

// --- course units ---

CourseUnitChoiceModel::CourseUnitChoiceModel(QObject* parent) : QAbstractListModel(parent) {
  rebuild();
  connect(&LanguageSettings::instance(), &LanguageSettings::changed, this, &CourseUnitChoiceModel::rebuild);
}

int CourseUnitChoiceModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant CourseUnitChoiceModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= int(rows_.size())) return {};
  const Row& r = rows_[std::size_t(index.row())];
  switch (role) {
    case KindRole: return r.kind;
    case TitleRole: return r.title;
    case SubtitleRole: return r.subtitle;
    case EnabledRole: return r.enabled;
    case CourseRole: return r.course;
    case UnitRole: return r.unit;
  }
  return {};
}

QHash<int, QByteArray> CourseUnitChoiceModel::roleNames() const {
  return {{KindRole, "kind"},       {TitleRole, "title"},   {SubtitleRole, "subtitle"},
          {EnabledRole, "usable"},  {CourseRole, "course"}, {UnitRole, "unit"}};
}

void CourseUnitChoiceModel::rebuild() {
  beginResetModel();
  rows_.clear();
  const CatalogRef l10n = catalogOf();
  if (const content::CourseCatalog* catalog = content::CourseCatalog::instance())
    for (const auto& course : catalog->courses()) {
      rows_.push_back({QStringLiteral("course"), termName(course->title), {}, course->id, {}, {}, false});
      for (const auto& unit : course->chapters) {
        Row r{QStringLiteral("unit"), termName(unit->title), {}, course->id, unit->id, {}, true};
        for (const StudyItemRef& i : chapterQuizItems(*unit)) r.keys << i.key;
        r.subtitle = l10n->commonItemCount(int(r.keys.size()));
        r.enabled = !r.keys.isEmpty();
        rows_.push_back(r);
      }
    }
  endResetModel();
}

void CourseUnitChoiceModel::choose(int row) {
  if (row < 0 || row >= int(rows_.size())) return;
  const Row& r = rows_[std::size_t(row)];
  if (r.kind != QLatin1String("unit") || !r.enabled) return;
  closeRoute(kChapterPickerRoute, QVariantMap{{QStringLiteral("courseId"), r.course},
                                              {QStringLiteral("chapterId"), r.unit},
                                              {QStringLiteral("itemKeys"), r.keys},
                                              {QStringLiteral("title"), r.title}});
}

// --- due date ---

DueDateChoice::DueDateChoice(QObject* parent) : QObject(parent) {
  first_ = QDate::currentDate();
  last_ = first_.addDays(365);
  initial_ = chosen_ = first_.addDays(7);
}

void DueDateChoice::setFirst(const QDate& d) {
  if (!d.isValid()) return;
  first_ = d;
  emit changed();
}
void DueDateChoice::setLast(const QDate& d) {
  if (!d.isValid()) return;
  last_ = d;
  emit changed();
}
void DueDateChoice::setInitial(const QDate& d) {
  if (!d.isValid()) return;
  initial_ = d;
  chosen_ = d;
  emit changed();
}
void DueDateChoice::setChosen(const QDate& d) {
  chosen_ = d;
  emit changed();
}
QString DueDateChoice::chosenText() const { return chosen_.isValid() ? formatDisplayDate(chosen_) : QString(); }

bool DueDateChoice::allowed(int year, int month, int day) const {
  const QDate d(year, month, day);
  return d.isValid() && d >= first_ && d <= last_;
}

bool DueDateChoice::isChosen(int year, int month, int day) const { return QDate(year, month, day) == chosen_; }

void DueDateChoice::chooseDay(int year, int month, int day) {
  if (allowed(year, month, day)) setChosen(QDate(year, month, day));
}

QString DueDateChoice::monthTitle(int year, int month) const {
  const QLocale locale(catalogOf()->localeName());
  return locale.standaloneMonthName(month) + QLatin1Char(' ') + QString::number(year);
}

void DueDateChoice::finish() {
  if (chosen_.isValid()) closeRoute(kDatePickerRoute, QVariant(chosen_));
}

}  // namespace veltrisa
