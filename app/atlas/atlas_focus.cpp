/*
 * Holds at most one pending request for what the 3D atlas should show, and hands it over once. The
 * show methods turn an id into a request and pass it to open(), which stores it, signals it and
 * asks the shell for the atlas tab. The receiver collects it with take(); describe() only reads
 * it, so it must be called before take() to see anything. The legend does not depend on the
 * pending request.
 */
#include "app/atlas/atlas_focus.h"

#include <QJSEngine>

#include "app/atlas/branch_tree.h"
#include "app/content/condition_catalog.h"
#include "app/shell/app_localizations.h"
#include "app/shell/tab_shell_state.h"

#include <QColor>

namespace veltrisa {

AtlasFocus& AtlasFocus::instance() {
  // Allocated once and never deleted, so its destructor does not run at program exit.
  static auto* one = new AtlasFocus;
  return *one;
}

AtlasFocus* AtlasFocus::create(QQmlEngine*, QJSEngine*) {
  AtlasFocus* one = &instance();
  // QML would otherwise own the object returned here and delete it with its engine, leaving
  // instance() with a dangling reference.
  QJSEngine::setObjectOwnership(one, QJSEngine::CppOwnership);
  return one;
}

void AtlasFocus::open(AtlasFocusRequest request) {
  // A request that was not yet taken is replaced, not queued.
  request_ = std::move(request);
  ++serial_;
  // Request and serial are already set when the signals go out, so a directly connected slot may
  // call take() at once.
  emit changed();
  emit requested();
  if (const auto& openTab = TabShellState::openShellTab()) openTab(ShellTab::atlas, std::nullopt);
}

std::optional<AtlasFocusRequest> AtlasFocus::take() {
  auto r = std::move(request_);
  // Moving from an optional leaves it engaged; without the reset, pending() would stay true. It
  // also comes before the signal, so listeners see the cleared state.
  request_.reset();
  if (r) emit changed();
  return r;
}

void AtlasFocus::showMuscle(const QString& muscleId, bool isolate) {
  open({AtlasFocusRequest::Kind::muscle, muscleId, isolate, false, std::nullopt, nullptr});
}

void AtlasFocus::showBone(const QString& boneId, bool isolate, bool showLandmarks) {
  open({AtlasFocusRequest::Kind::bone, boneId, isolate, showLandmarks, std::nullopt, nullptr});
}

void AtlasFocus::showLandmarkGroup(const QString& boneId, const QString& landmarkName) {
  open({AtlasFocusRequest::Kind::bone, boneId, false, false, landmarkName, nullptr});
}

void AtlasFocus::showStructure(const QString& structureId) {
  open({AtlasFocusRequest::Kind::structure, structureId, false, false, std::nullopt, nullptr});
}

void AtlasFocus::showConditionHighlight(const QString& conditionId) {
  const auto* catalog = content::ConditionCatalog::instance();
  const content::Condition* c = catalog ? catalog->byId(conditionId) : nullptr;
  // For an unknown id or without a catalog nothing is requested: an earlier request stays pending
  // and the tab does not change.
  if (!c) return;
  auto h = std::make_shared<const RelationHighlight>(conditionHighlight(*c));
  open({AtlasFocusRequest::Kind::highlight, conditionId, false, false, std::nullopt, std::move(h)});
}

namespace {
const std::set<BodySystem> kBranchContext{BodySystem::bone, BodySystem::muscle};
}

void AtlasFocus::showBranchNode(const QString& nodeId) {
  const BranchTree* tree = loadBranchTree();
  const BranchNode* node = tree ? tree->node(nodeId) : nullptr;
  if (!node) return;
  auto h = std::make_shared<const RelationHighlight>(branchHighlight(*tree, *node, kBranchContext));
  open({AtlasFocusRequest::Kind::highlight, nodeId, false, false, std::nullopt, std::move(h)});
}

void AtlasFocus::showBranchesOfStructure(const QString& structureId) {
  const BranchTree* tree = loadBranchTree();
  if (const BranchNode* node = tree ? tree->nodeForCard(structureId) : nullptr) showBranchNode(node->id);
}

QVariantMap AtlasFocus::describe() const {
  if (!request_) return {};
  // Indexed by the numeric value of Kind, so the order must match the enum; a new kind needs its
  // word here too.
  static const char* kinds[] = {"muscle", "bone", "structure", "highlight"};
  return {{QStringLiteral("kind"), QString::fromLatin1(kinds[int(request_->kind)])},
          {QStringLiteral("itemId"), request_->itemId},
          {QStringLiteral("isolate"), request_->isolate},
          {QStringLiteral("showLandmarks"), request_->showLandmarks},
          {QStringLiteral("landmarkGroup"), request_->landmarkGroup.value_or(QString())},
          {QStringLiteral("hasHighlight"), bool(request_->highlight)}};
}

QVariantList AtlasFocus::legendFor(const QString& kind, bool vein) const {
  const CatalogRef c = catalogOf();
  const auto entry = [](const HighlightRgba& rgba, const QString& label) {
    return QVariantMap{{QStringLiteral("colour"), QColor::fromRgbF(float(rgba[0]), float(rgba[1]), float(rgba[2]), float(rgba[3]))},
                       {QStringLiteral("label"), label}};
  };
  // Every kind other than "condition" gets the branch legend below.
  if (kind == QLatin1String("condition"))
    return {entry(kRelationNode, c->layerMuscles()), entry(kConditionBone, c->quizKindBones()),
            entry(kRelationDownstream, c->conditionLegendStructures())};
  // The colours stay the same for veins; only the wording turns round, with tributaries for
  // branches and draining into for arising from.
  return {entry(kRelationNode, c->branchSelected()), entry(kRelationDownstream, vein ? c->cardTributaries() : c->cardBranches()),
          entry(kRelationUpstream, vein ? c->cardDrainsInto() : c->branchArisesFrom())};
}

}  // namespace veltrisa
