/*
 * Turns the JSON list of branch nodes into a graph that can be walked up and down, and keeps one
 * loaded graph for the process. Reading goes in two passes: the first builds and owns the nodes,
 * the second fills the lookups by part and by parent from the nodes that remain. The walks use
 * those lookups and tolerate cycles and parent ids that match no node. Callers get raw pointers
 * owned by the tree, so resetting it invalidates every one they still hold.
 */
#include "app/atlas/branch_tree.h"

#include <algorithm>
#include <stdexcept>

#include "app/content/display_names.h"
#include "app/content/structure_catalog.h"
#include "app/shell/content_i18n.h"
#include "platform/log/log.h"

namespace veltrisa {

using content::Json;
using content::Where;

QString BranchNode::displayName() const {
  // A card can describe more than this segment, so its translated name is used only when the names
  // match apart from case.
  if (card)
    if (const auto* sc = content::StructureCatalog::instance())
      if (const content::Structure* s = sc->byId(*card); s && s->name.toLower() == name.toLower())
        return structureName(s->system, s->id, s->name);
  return ContentI18n::instance().translateText(name);
}

std::unique_ptr<BranchTree> BranchTree::read(const Json& doc, const QString& file) {
  auto tree = std::make_unique<BranchTree>();
  const Where w(file);
  const Json& nodes = content::list(doc, "nodes", w);
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const Where at = w.key("nodes").index(i);
    const Json& o = nodes[i];
    if (!o.is_object()) at.fail(QStringLiteral("is not an object"));
    auto n = std::make_unique<BranchNode>();
    n->id = content::text(o, "id", at);
    n->name = content::text(o, "name", at);
    n->system = content::text(o, "system", at);
    if (!parseEnum<BodySystem>(n->system)) at.fail(QStringLiteral("names no body system: ") + n->system);
    const QString side = content::text(o, "side", at);
    // Any side other than "r" or "l" is read as mid, without an error.
    n->side = side == QLatin1String("r") ? BodySide::right : side == QLatin1String("l") ? BodySide::left : BodySide::mid;
    n->parents = content::texts(o, "parents", at);
    n->card = content::optText(o, "card", at);
    n->parts = content::texts(o, "parts", at);
    const BranchNode* raw = n.get();
    // A repeated id takes over the earlier node's place in the order. The replaced node stays in
    // the store but gets no part or child entries, since those are built from the order
    // afterwards.
    if (const BranchNode* old = tree->byId_.value(raw->id, nullptr))
      std::replace(tree->order_.begin(), tree->order_.end(), old, raw);
    else
      tree->order_.push_back(raw);
    tree->byId_.insert(raw->id, raw);
    tree->store_.push_back(std::move(n));
  }
  for (const BranchNode* n : tree->order_) {
    for (const QString& p : n->parts) tree->byPart_.insert(p, n);
    for (const QString& p : n->parents) tree->children_[p].push_back(n);
    if (!n->parents.isEmpty()) tree->primaryChildren_[n->parents.first()].push_back(n);
  }
  const auto byName = [](const BranchNode* a, const BranchNode* b) { return a->name < b->name; };
  // Equal names keep file order, because the sort is stable.
  for (auto& list : tree->children_) std::stable_sort(list.begin(), list.end(), byName);
  for (auto& list : tree->primaryChildren_) std::stable_sort(list.begin(), list.end(), byName);
  return tree;
}

BranchNodeSet BranchTree::ancestors(const QString& id) const {
  const BranchNode* start = node(id);
  if (!start) throw std::out_of_range("no branch node " + id.toStdString());
  BranchNodeSet out;
  QStringList work = start->parents;
  while (!work.isEmpty()) {
    const BranchNode* n = node(work.takeLast());
    // A parent id without a node is skipped, and a node already collected is not expanded again,
    // which ends cycles.
    if (!n || out.count(n)) continue;
    out.insert(n);
    work += n->parents;
  }
  return out;
}

// Unlike the walk upwards, an unknown id does not throw; it gives an empty set unless some node
// lists that id as a parent.
BranchNodeSet BranchTree::descendants(const QString& id) const {
  BranchNodeSet out;
  std::vector<const BranchNode*> work = children(id);
  while (!work.empty()) {
    const BranchNode* n = work.back();
    work.pop_back();
    if (out.count(n)) continue;
    out.insert(n);
    const auto more = children(n->id);
    work.insert(work.end(), more.begin(), more.end());
  }
  return out;
}

std::vector<const BranchNode*> BranchTree::primaryChain(const QString& id) const {
  std::vector<const BranchNode*> out;
  std::set<QString> visited;
  const BranchNode* current = node(id);
  while (current) {
    if (current->parents.isEmpty()) break;
    // Stops a cycle of primary parents. With a under b and b under a, the chain for a is a, b: the
    // start itself appears once.
    if (!visited.insert(current->id).second) break;
    const BranchNode* parent = node(current->parents.first());
    if (parent) out.insert(out.begin(), parent);
    current = parent;
  }
  return out;
}

const BranchNode* BranchTree::nodeForCard(const QString& structureId) const {
  struct Candidate {
    const BranchNode* node;
    int score;
    std::size_t below;
  };
  std::vector<Candidate> candidates;
  for (const BranchNode* n : order_) {
    if (n->card != structureId) continue;
    // Lowest score wins. The 4 for a primary parent with the same card outweighs side and missing
    // parts, which reach 3 at most, so the top node of a run sharing a card comes first. A right
    // node without parts scores 1 and ties with a mid node that has parts.
    int score = n->side == BodySide::right ? 0 : n->side == BodySide::mid ? 1 : 2;
    if (!n->parents.isEmpty()) {
      const BranchNode* parent = node(n->parents.first());
      if (parent && parent->card == n->card) score += 4;
    }
    if (n->parts.isEmpty()) score += 1;
    candidates.push_back({n, score, descendants(n->id).size()});
  }
  if (candidates.empty()) return nullptr;
  std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    if (a.score != b.score) return a.score < b.score;
    // On equal scores the node with more descendants wins, then the earlier one in file order.
    return a.below > b.below;
  });
  return candidates.front().node;
}

namespace {
std::unique_ptr<BranchTree>& slot() {
  static std::unique_ptr<BranchTree> s;
  return s;
}
}  // namespace

const BranchTree* loadBranchTree() {
  if (slot()) return slot().get();
  try {
    // A failed read throws before the assignment, so the slot stays empty and the next call tries
    // again.
    slot() = BranchTree::read(content::assetObject(QStringLiteral("content/branches.json")));
  } catch (const std::exception& e) {
    log::line(QStringLiteral("BranchTree"), QStringLiteral("cannot read the branch tree: ") + QString::fromUtf8(e.what()));
    return nullptr;
  }
  return slot().get();
}

const BranchTree* branchTree() { return slot().get(); }
void resetBranchTree() { slot().reset(); }

}  // namespace veltrisa
