#include "app/atlas/relation_highlight.h"

#include <map>
#include <stdexcept>

#include "app/atlas/branch_tree.h"
#include "app/content/body_catalog.h"
#include "app/content/condition_catalog.h"
#include "app/content/structure_catalog.h"
#include "app/shell/content_i18n.h"
#include "app/viewer/highlights.h"

namespace veltrisa {

using content::ModelPart;

QString RelationHighlight::displayTitle() const {
  if (condition) return ContentI18n::instance().translateText(condition->name);
  if (node) return node->displayName();
  return title;
}

bool RelationHighlight::isVein() const { return node && node->system == QLatin1String("vein"); }

namespace {

// Insertion-ordered colour map: a later write replaces the colour in place.
class ColourList {
 public:
  void set(const QString& part, const HighlightRgba& c) {
    auto it = index_.find(part);
    if (it != index_.end()) {
      list_[it->second].second = c;
      return;
    }
    index_.emplace(part, list_.size());
    list_.emplace_back(part, c);
  }
  std::vector<std::pair<QString, HighlightRgba>> take() { return std::move(list_); }

 private:
  std::vector<std::pair<QString, HighlightRgba>> list_;
  std::map<QString, std::size_t> index_;
};

}  // namespace

RelationHighlight branchHighlight(const BranchTree& tree, const BranchNode& node, const std::set<BodySystem>& visible) {
  const auto system = parseEnum<BodySystem>(node.system);
  if (!system) throw std::invalid_argument("branch node system names no body system");
  const content::BodyCatalog* body = content::BodyCatalog::instance();
  const auto known = [&](const QString& part) { return body && body->isKnownPart(part); };

  const BranchNodeSet up = tree.ancestors(node.id);
  const BranchNodeSet down = tree.descendants(node.id);
  ColourList colours;
  for (const BranchNode* n : up)
    for (const QString& p : n->parts)
      if (known(p)) colours.set(p, kRelationUpstream);
  for (const BranchNode* n : down)
    for (const QString& p : n->parts)
      if (known(p)) colours.set(p, kRelationDownstream);
  for (const QString& p : node.parts)
    if (known(p)) colours.set(p, kRelationNode);

  // The region: where the node and what leaves it are drawn (the sources do not count).
  std::vector<const ModelPart*> regionParts;
  const auto addRegion = [&](const QStringList& parts) {
    for (const QString& p : parts)
      if (const ModelPart* mp = body ? body->part(p) : nullptr) regionParts.push_back(mp);
  };
  addRegion(node.parts);
  for (const BranchNode* n : down) addRegion(n->parts);

  RelationHighlight h;
  h.kind = HighlightKind::branches;
  h.title = node.name;
  h.colours = colours.take();
  h.systems = visible;
  h.systems.insert(*system);
  h.limbs = kAllLimbs;
  if (!regionParts.empty()) {
    std::map<Limb, int> counts;
    for (const ModelPart* p : regionParts) ++counts[p->limb];
    auto best = counts.begin();
    for (auto it = counts.begin(); it != counts.end(); ++it)
      if (it->second > best->second) best = it;
    // Exactly 80 % is not enough: one region only when clearly more.
    if (best->second * 5 > int(regionParts.size()) * 4) h.limbs = {best->first};
  }
  h.sideFilter = node.side == BodySide::right ? SideFilter::right : node.side == BodySide::left ? SideFilter::left : SideFilter::both;
  h.node = &node;
  return h;
}

std::set<Limb> highlightRegions(const std::vector<const ModelPart*>& focus, const std::vector<const ModelPart*>& structures) {
  std::set<Limb> focusLimbs;
  for (const ModelPart* p : focus)
    if (p->side != BodySide::left) focusLimbs.insert(p->limb);
  if (focusLimbs.size() == 1) {
    const Limb x = *focusLimbs.begin();
    int total = 0, inX = 0;
    for (const ModelPart* p : structures)
      if (p->side != BodySide::left) {
        ++total;
        if (p->limb == x) ++inX;
      }
    if (total == 0 || inX * 10 >= total * 7) return {x};
  }
  if (focusLimbs.empty() && !structures.empty()) return highlightRegions(structures, {});
  return kAllLimbs;
}

RelationHighlight conditionHighlight(const content::Condition& condition) {
  const content::BodyCatalog* body = content::BodyCatalog::instance();
  if (!body) throw std::logic_error("the body catalog is not loaded");
  ColourList colours;
  std::vector<const ModelPart*> focus, structureParts;
  RelationHighlight h;
  h.systems = {BodySystem::bone, BodySystem::muscle};
  for (const auto& bone : body->bones()) {
    if (!condition.bones.contains(bone->id)) continue;
    for (const ModelPart* p : bone->parts) {
      colours.set(p->id, kConditionBone);
      if (!p->context) focus.push_back(p);
    }
  }
  for (const ModelPart* p : body->partList()) {
    if (!p->structure || !condition.structures.contains(p->structure->id)) continue;
    colours.set(p->id, kRelationDownstream);
    structureParts.push_back(p);
    h.systems.insert(p->system);
  }
  for (const auto& muscle : body->muscles()) {
    if (!condition.muscles.contains(muscle->id)) continue;
    for (const ModelPart* p : muscle->parts) {
      colours.set(p->id, kRelationNode);
      focus.push_back(p);
    }
  }
  h.kind = HighlightKind::condition;
  h.title = condition.name;
  h.colours = colours.take();
  h.limbs = highlightRegions(focus, structureParts);
  h.view = condition.view;
  h.sideFilter = SideFilter::right;
  h.condition = &condition;
  return h;
}

void applyRelationHighlight(ModelController* controller, const RelationHighlight& highlight) {
  if (!controller) return;
  PartLooks::ColourMap map;
  map.reserve(highlight.colours.size());
  for (const auto& [part, c] : highlight.colours) map.emplace_back(part, Rgba{c[0], c[1], c[2], c[3]});
  PartLooks::of(controller)->applyColors(map);
}

}  // namespace veltrisa
