/*
 * Builds the rows of three reference views from the loaded catalogs: conditions by area,
 * structures of one system by group, and the branches around one node. Each state object rebuilds
 * all its rows when the language or the content translations change, then emits changed(). The two
 * list pages fill a ReferenceRowModel, while the branch sheet hands out a list of maps. A catalog
 * or tree that is absent leaves the rows empty.
 */
#include "app/atlas/reference_lists.h"

#include <algorithm>
#include <functional>

#include "app/atlas/atlas_focus.h"
#include "app/atlas/branch_tree.h"
#include "app/atlas/reference_page_state.h"
#include "app/content/condition_catalog.h"
#include "app/content/display_names.h"
#include "app/content/structure_catalog.h"
#include "app/shell/content_i18n.h"
#include "app/shell/language_settings.h"
#include "app/userdata/body_sex_store.h"

namespace veltrisa {

// An invalid index, a row past the end or an unknown role gives an empty QVariant.
QVariant ReferenceRowModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= int(rows_.size())) return {};
  const Row& r = rows_[std::size_t(index.row())];
  switch (role) {
    case HeadingRole: return r.heading;
    case TitleRole: return r.title;
    case SubtitleRole: return r.subtitle;
    case ItemIdRole: return r.itemId;
    case RouteRole: return r.route;
    default: return {};
  }
}

QHash<int, QByteArray> ReferenceRowModel::roleNames() const {
  return {{HeadingRole, "heading"}, {TitleRole, "title"}, {SubtitleRole, "subtitle"}, {ItemIdRole, "itemId"}, {RouteRole, "route"}};
}

// Replaces all rows inside a model reset, so attached views drop their old indexes and read
// everything again.
void ReferenceRowModel::reset(std::vector<Row> rows) {
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

// ---------------------------------------------------------------- conditions

ConditionsPageState::ConditionsPageState(QObject* parent) : QObject(parent) {
  connect(&ContentI18n::instance(), &ContentI18n::changed, this, &ConditionsPageState::rebuild);
  connect(&LanguageSettings::instance(), &LanguageSettings::changed, this, &ConditionsPageState::rebuild);
  // This page needs no item id, so it can fill itself here; the other two states wait for
  // setItemId().
  rebuild();
}

QString ConditionsPageState::title() const { return catalogOf()->cardConditions(); }
QString ConditionsPageState::notice() const { return catalogOf()->cardNotForDiagnosis(); }

QString ConditionsPageState::countLine() {
  const auto* catalog = content::ConditionCatalog::instance();
  return catalogOf()->conditionCount(catalog ? int(catalog->conditions().size()) : 0);
}

// Areas follow the catalog's area order, and within an area the conditions keep their catalog
// order. Every area scans the full condition list, so a condition whose area is not among areas()
// gets no row.
void ConditionsPageState::rebuild() {
  std::vector<ReferenceRowModel::Row> rows;
  if (const auto* catalog = content::ConditionCatalog::instance()) {
    const ContentI18n& i18n = ContentI18n::instance();
    for (const QString& area : catalog->areas()) {
      std::vector<ReferenceRowModel::Row> entries;
      for (const auto& c : catalog->conditions()) {
        if (c->area != area) continue;
        // The first synonym serves as subtitle, and the area name stands in when there is none.
        const QString subtitle = c->synonyms.isEmpty() ? termName(c->area) : i18n.translateText(c->synonyms.first());
        entries.push_back({false, termName(c->name), subtitle, c->id, QStringLiteral("condition")});
      }
      // Entries are collected before the heading is written, so an area without conditions leaves
      // no lone heading.
      if (entries.empty()) continue;
      rows.push_back({true, termName(area).toUpper(), {}, {}, {}});
      rows.insert(rows.end(), entries.begin(), entries.end());
    }
  }
  rows_.reset(std::move(rows));
  emit changed();
}

// ---------------------------------------------------------------- system structures

SystemStructuresPageState::SystemStructuresPageState(QObject* parent) : QObject(parent) {
  connect(&ContentI18n::instance(), &ContentI18n::changed, this, &SystemStructuresPageState::rebuild);
  connect(&LanguageSettings::instance(), &LanguageSettings::changed, this, &SystemStructuresPageState::rebuild);
}

void SystemStructuresPageState::setItemId(const QString& system) {
  // There is no check for an equal key, so setting the same system again rebuilds the list, for
  // example after the catalog has loaded.
  system_ = system;
  rebuild();
}

void SystemStructuresPageState::rebuild() {
  const CatalogRef c = catalogOf();
  // Maps a system key to the localization method that names it. Storing the method instead of its
  // text lets this static table survive a language change.
  static const QHash<QString, QString (AppLocalizations::*)() const> labels{
      {QStringLiteral("organ"), &AppLocalizations::layerOrgans},     {QStringLiteral("artery"), &AppLocalizations::layerArteries},
      {QStringLiteral("vein"), &AppLocalizations::layerVeins},       {QStringLiteral("nerve"), &AppLocalizations::layerNerves},
      {QStringLiteral("ligament"), &AppLocalizations::layerLigaments}, {QStringLiteral("lymphatic"), &AppLocalizations::layerLymphatic}};
  const auto label = labels.value(system_, nullptr);
  // A key missing from the table is shown as it stands.
  title_ = label ? (c.get()->*label)() : system_;

  std::vector<const content::Structure*> list;
  if (const auto* catalog = content::StructureCatalog::instance()) {
    const bool female = BodySexStore::instance().female();
    for (const auto& s : catalog->structures()) {
      if (s->system != system_) continue;
      // With the female body chosen, structures marked "male" are left out; those with another
      // mark or none stay.
      if (female && s->sex == QStringLiteral("male")) continue;
      if (SchoolModeStore::instance().hidesStructure(s->id)) continue;
      list.push_back(s.get());
    }
  }
  std::vector<std::pair<QString, const content::Structure*>> named;
  // Names are worked out once before sorting, so the comparison does not look them up again and
  // again. The stable sort keeps catalog order among equal names.
  for (const auto* s : list) named.emplace_back(structureName(s->system, s->id, s->name), s);
  std::stable_sort(named.begin(), named.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // Records each group when its first structure turns up in the sorted list, because a QHash has
  // no usable order. Sorted structures A (group y), B (group x) and C (group y) give heading Y
  // with A and C, then heading X with B.
  std::vector<QString> groupOrder;
  QHash<QString, std::vector<ReferenceRowModel::Row>> byGroup;
  for (const auto& [name, s] : named) {
    // Grouping goes by the translated name, so groups that translate to the same text share one
    // heading.
    const QString g = termName(s->group);
    if (!byGroup.contains(g)) groupOrder.push_back(g);
    byGroup[g].push_back({false, ContentI18n::instance().name(s->system + QLatin1Char(':') + s->id, s->name), s->latin, s->id,
                          QStringLiteral("structure")});
  }
  std::vector<ReferenceRowModel::Row> rows;
  for (const QString& g : groupOrder) {
    rows.push_back({true, g.toUpper(), {}, {}, {}});
    const auto& entries = byGroup[g];
    rows.insert(rows.end(), entries.begin(), entries.end());
  }
  rows_.reset(std::move(rows));
  emit changed();
}

// ---------------------------------------------------------------- branch sheet

BranchSheetState::BranchSheetState(QObject* parent) : QObject(parent) {
  connect(&ContentI18n::instance(), &ContentI18n::changed, this, &BranchSheetState::rebuild);
  connect(&LanguageSettings::instance(), &LanguageSettings::changed, this, &BranchSheetState::rebuild);
}

void BranchSheetState::setItemId(const QString& nodeId) {
  current_ = nodeId;
  rebuild();
}

QString BranchSheetState::notDrawnNote() const { return catalogOf()->branchNamedOnly(); }
QString BranchSheetState::noBranchesText() const { return catalogOf()->branchNoneInModel(); }

// Clears everything first, so an id the tree does not know leaves an empty sheet with found()
// false. Otherwise the rows are the primary chain, the node itself and its descendants, in that
// order.
void BranchSheetState::rebuild() {
  rows_.clear();
  title_.clear();
  caption_.clear();
  noBranches_ = false;
  const BranchTree* tree = loadBranchTree();
  const BranchNode* node = tree ? tree->node(current_) : nullptr;
  found_ = node != nullptr;
  if (node) {
    const CatalogRef c = catalogOf();
    const bool vein = node->system == QLatin1String("vein");
    title_ = vein ? c->branchTributariesOf(node->displayName()) : c->branchBranchesOf(node->displayName());
    // Builds the map QML reads for one row; a node without parts is flagged as not drawn.
    const auto rowOf = [](const BranchNode* n, int level, const char* kind) {
      return QVariantMap{{QStringLiteral("nodeId"), n->id},
                         {QStringLiteral("name"), n->displayName()},
                         {QStringLiteral("level"), level},
                         {QStringLiteral("kind"), QString::fromLatin1(kind)},
                         {QStringLiteral("notDrawn"), n->parts.isEmpty()}};
    };
    const auto chain = tree->primaryChain(node->id);
    // The caption belongs to the chain, so it stays empty for a node with nothing above it.
    if (!chain.empty()) caption_ = (vein ? c->cardDrainsInto() : c->branchArisesFrom()).toUpper();
    for (const BranchNode* n : chain) rows_.push_back(rowOf(n, 0, "chain"));
    rows_.push_back(rowOf(node, 0, "current"));
    // Depth first over the primary children, at most nine generations below.
    QVariantList below;
    // The level shown is depth + 1. The first call has depth 0 and adds level 1; the call with
    // depth 8 adds level 9 and goes no deeper. This limit also bounds the recursion. It is a
    // std::function because the lambda has to call itself.
    const std::function<void(const BranchNode*, int)> visit = [&](const BranchNode* n, int depth) {
      for (const BranchNode* child : tree->primaryChildren(n->id)) {
        below.push_back(rowOf(child, depth + 1, "below"));
        if (depth < kMaxDepth) visit(child, depth + 1);
      }
    };
    visit(node, 0);
    // Descendants are gathered apart from the chain and the current row, so an empty list means
    // that no branches exist.
    noBranches_ = below.isEmpty();
    rows_ += below;
  }
  emit changed();
}

// Ignores the current node and ids the tree lacks, so the sheet never leaves a valid node for an
// unknown one. The rows are rebuilt before chosen() is emitted and the atlas is told, so listeners
// already read the new state.
void BranchSheetState::choose(const QString& nodeId) {
  if (nodeId == current_) return;
  const BranchTree* tree = branchTree();
  if (!tree || !tree->node(nodeId)) return;
  current_ = nodeId;
  rebuild();
  emit chosen(nodeId);
  AtlasFocus::instance().showBranchNode(nodeId);
}

}  // namespace veltrisa
