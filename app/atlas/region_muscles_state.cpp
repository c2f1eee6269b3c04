/*
 * Lists the muscles of one body region, with the learner's progress and a selection. The region id
 * drives rebuild(), which reads the body catalog, the translations and the review cards into rows;
 * changes in language, content translations or reviews run it again. The same rows then supply the
 * practice label, the item keys and the quiz. The selection is kept outside the rows, so it
 * survives a rebuild.
 */
#include "app/atlas/region_muscles_state.h"

#include "app/atlas/entry_routes.h"
#include "app/content/body_catalog.h"
#include "app/shell/app_localizations.h"
#include "app/shell/content_i18n.h"
#include "app/shell/language_settings.h"
#include "app/shell/screen_launchers.h"
#include "app/shell/screen_routes.h"
#include "app/userdata/review_store.h"

namespace veltrisa {

using namespace content;

RegionMusclesModel::RegionMusclesModel(QObject* parent) : QAbstractListModel(parent) {
  connect(&ContentI18n::instance(), &ContentI18n::changed, this, &RegionMusclesModel::rebuild);
  connect(&LanguageSettings::instance(), &LanguageSettings::changed, this, &RegionMusclesModel::rebuild);
  connect(&ReviewStore::instance(), &ReviewStore::changed, this, &RegionMusclesModel::rebuild);
  // A change of routes can alter quizAvailable() but no row, so the signal is passed on without a
  // rebuild.
  connect(&ScreenRoutes::instance(), &ScreenRoutes::changed, this, &RegionMusclesModel::regionChanged);
}

int RegionMusclesModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant RegionMusclesModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return {};
  const Row& r = rows_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole:
    case TitleRole: return r.title;
    case SubtitleRole: return r.subtitle;
    case ItemIdRole: return r.id;
    case KnownRole: return r.known;
    // Computed on each read from the selected id, so a new selection needs no change to the rows.
    case SelectedRole: return r.id == selected_;
    default: return {};
  }
}

QHash<int, QByteArray> RegionMusclesModel::roleNames() const {
  return {{TitleRole, "title"}, {SubtitleRole, "subtitle"}, {ItemIdRole, "itemId"}, {KnownRole, "known"},
          {SelectedRole, "selected"}};
}

void RegionMusclesModel::setRegionId(const QString& id) {
  if (id == regionId_) return;
  regionId_ = id;
  rebuild();
}

// Runs inside a model reset because the number of rows may change. An absent catalog leaves both
// the name and the rows empty.
void RegionMusclesModel::rebuild() {
  beginResetModel();
  rows_.clear();
  regionName_.clear();
  if (const BodyCatalog* body = BodyCatalog::instance()) {
    for (const auto& r : body->regions())
      if (r->id == regionId_) regionName_ = ContentI18n::instance().translateText(r->name);
    for (const Muscle* m : body->musclesOfRegion(regionId_)) {
      // Cards and translations are both looked up under "muscle:" plus the id; itemKeys() has to
      // build the same form.
      const ReviewCard card = ReviewStore::instance().cardForKey(QStringLiteral("muscle:") + m->id);
      // A muscle counts as known once its card's box reaches kKnownBox.
      rows_.push_back({m->id, ContentI18n::instance().name(QStringLiteral("muscle:") + m->id, m->name),
                       ContentI18n::instance().translateText(m->action), card.box >= kKnownBox});
    }
  }
  endResetModel();
  // Emitted after the reset has ended, so listeners read the new name and row count.
  emit regionChanged();
}

QString RegionMusclesModel::practiseLabel() const {
  return LanguageSettings::instance().catalog()->quizPractiseMuscles(static_cast<int>(rows_.size()));
}

bool RegionMusclesModel::quizAvailable() const { return ScreenRoutes::instance().hasRoute(kHumanQuizRoute); }

void RegionMusclesModel::setSelectedMuscle(const QString& id) {
  if (id == selected_) return;
  selected_ = id;
  emit selectedMuscleChanged();
  // Both the old and the new selection change their look, so the whole range is announced, but for
  // this one role only. The check for rows matters because an empty model has no valid first or
  // last index.
  if (!rows_.empty()) emit dataChanged(index(0), index(rowCount() - 1), {SelectedRole});
}

// Keys come in the order of the rows and are empty when the region has none.
QStringList RegionMusclesModel::itemKeys() const {
  QStringList keys;
  for (const Row& r : rows_) keys << QStringLiteral("muscle:") + r.id;
  return keys;
}

// Rows out of range are ignored. The category is always muscle, so the width decides: in a wide
// window the callback selects the muscle beside the list, otherwise its page is pushed.
void RegionMusclesModel::activate(int row, bool wide) {
  if (row < 0 || row >= rowCount()) return;
  openEntryPage(SearchCategory::muscle, rows_[static_cast<std::size_t>(row)].id, wide,
                [this](const QString& id) { setSelectedMuscle(id); });
}

// Starts a quiz in name mode over every muscle listed, known ones included. Each item carries only
// its key, with the other two fields left empty.
void RegionMusclesModel::practise() {
  std::vector<StudyItemRef> items;
  for (const QString& key : itemKeys()) items.push_back({key, {}, {}});
  ScreenLaunchers::startQuizForItems(this, regionName_, items, QuizMode::name);
}

}  // namespace veltrisa
