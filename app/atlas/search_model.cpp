#include "app/atlas/search_model.h"

#include "app/atlas/entry_routes.h"
#include "app/shell/app_localizations.h"
#include "app/shell/content_i18n.h"
#include "app/shell/language_settings.h"
#include "app/userdata/body_sex_store.h"

namespace veltrisa {

namespace {
QString categoryName(SearchCategory c) {
  switch (c) {
    case SearchCategory::condition: return QStringLiteral("condition");
    case SearchCategory::muscle: return QStringLiteral("muscle");
    case SearchCategory::bone: return QStringLiteral("bone");
    case SearchCategory::structure: return QStringLiteral("structure");
    case SearchCategory::detail: return QStringLiteral("detail");
    case SearchCategory::animal: return QStringLiteral("animal");
  }
  return {};
}
}  // namespace

SearchModel::SearchModel(QObject* parent) : QAbstractListModel(parent) {
  // The results follow the language, the content texts and the body and school settings.
  connect(&ContentI18n::instance(), &ContentI18n::changed, this, &SearchModel::refresh);
  connect(&LanguageSettings::instance(), &LanguageSettings::changed, this, &SearchModel::refresh);
  connect(&BodySexStore::instance(), &BodySexStore::changed, this, &SearchModel::refresh);
  connect(&SchoolModeStore::instance(), &SchoolModeStore::changed, this, &SearchModel::refresh);
  refresh();
}

int SearchModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant SearchModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return {};
  const Row& r = rows_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case RowKindRole: return r.header ? QStringLiteral("header") : QStringLiteral("entry");
    case Qt::DisplayRole:
    case TitleRole: return r.title;
    case SubtitleRole: return r.subtitle;
    case CategoryRole: return categoryName(r.category);
    case ItemIdRole: return r.id;
    case SelectedRole: return !r.header && r.category == SearchCategory::muscle && r.id == selected_;
    default: return {};
  }
}

QHash<int, QByteArray> SearchModel::roleNames() const {
  return {{RowKindRole, "rowKind"},   {TitleRole, "title"},   {SubtitleRole, "subtitle"},
          {CategoryRole, "category"}, {ItemIdRole, "itemId"}, {SelectedRole, "selected"}};
}

void SearchModel::setQuery(const QString& query) {
  if (query == query_) return;
  query_ = query;
  emit queryChanged();
  refresh();
}

void SearchModel::setSelectedMuscle(const QString& id) {
  if (id == selected_) return;
  selected_ = id;
  emit selectedMuscleChanged();
  if (!rows_.empty()) emit dataChanged(index(0), index(rowCount() - 1), {SelectedRole});
}

int SearchModel::entryCount() const {
  int n = 0;
  for (const Row& r : rows_) n += r.header ? 0 : 1;
  return n;
}

std::vector<SearchModel::Row> SearchModel::rowsOf(const SearchResults& results) {
  const CatalogRef l = LanguageSettings::instance().catalog();
  std::vector<Row> rows;
  auto section = [&](const std::vector<const SearchEntry*>& entries, const QString& header) {
    if (entries.empty()) return;
    if (!header.isEmpty()) rows.push_back({true, header.toUpper(), {}, entries.front()->category, {}});
    for (const SearchEntry* e : entries) rows.push_back({false, e->title, e->subtitle, e->category, e->id});
  };
  section(results.conditions, l->cardConditions());
  section(results.muscles, {});
  section(results.bones, {});
  section(results.structures, l->atlasStructures());
  section(results.details, l->tourDetailedOrgans());
  section(results.animals, l->tourAnimals());
  return rows;
}

void SearchModel::refresh() {
  const SearchFilters filters{BodySexStore::instance().female(), SchoolModeStore::instance().enabled()};
  beginResetModel();
  rows_ = rowsOf(SearchIndex::current().search(query_, filters));
  endResetModel();
  emit resultsChanged();
}

void SearchModel::activate(int row, bool wide) {
  if (row < 0 || row >= rowCount()) return;
  const Row r = rows_[static_cast<std::size_t>(row)];
  if (r.header) return;
  openEntryPage(r.category, r.id, wide, [this](const QString& id) { setSelectedMuscle(id); });
}

bool SearchModel::isWide(double width) { return isWideLayout(width); }

}  // namespace veltrisa
