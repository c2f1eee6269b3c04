#pragma once
// How the vessels and nerves branch: one node per named segment with its parents, its side,
// the structure card that describes it and the model parts that draw it. Read once from
// content/branches.json and kept for the process.
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "app/content/content_json.h"
#include "app/shell/enums.h"

namespace veltrisa {

struct BranchNode {
  QString id;
  QString name;    // English
  QString system;  // a body system name: "artery", "vein", "nerve"
  BodySide side = BodySide::mid;
  QStringList parents;  // the first is the primary parent
  std::optional<QString> card;  // a structure id
  QStringList parts;            // model part names

  // The structure card's translated name when the card names this very segment, else the
  // translated node name.
  QString displayName() const;
};

// Node sets keep load order out of the picture: compare by id.
struct BranchNodeLess {
  bool operator()(const BranchNode* a, const BranchNode* b) const { return a->id < b->id; }
};
using BranchNodeSet = std::set<const BranchNode*, BranchNodeLess>;

class BranchTree {
 public:
  // Throws ContentError on a missing "nodes" array or a node without a required key.
  static std::unique_ptr<BranchTree> read(const content::Json& doc, const QString& file = QStringLiteral("branches.json"));

  // Nodes in file order (a repeated id keeps the node read last, at its first place).
  const std::vector<const BranchNode*>& nodes() const { return order_; }
  const BranchNode* node(const QString& id) const { return byId_.value(id, nullptr); }
  // The node drawing the part; a part of two nodes belongs to the later one.
  const BranchNode* nodeOfPart(const QString& part) const { return byPart_.value(part, nullptr); }
  // Sorted by English name in code-unit order.
  std::vector<const BranchNode*> children(const QString& id) const { return children_.value(id); }
  std::vector<const BranchNode*> primaryChildren(const QString& id) const { return primaryChildren_.value(id); }
  // Throws std::out_of_range for an unknown id. Cycles end; the node itself is in the set
  // only when a cycle leads back to it.
  BranchNodeSet ancestors(const QString& id) const;
  BranchNodeSet descendants(const QString& id) const;
  // Primary ancestors, root first, ending with the primary parent; empty for a root.
  std::vector<const BranchNode*> primaryChain(const QString& id) const;
  // The node a structure card's branch highlight starts from, or none.
  const BranchNode* nodeForCard(const QString& structureId) const;

 private:
  std::vector<std::unique_ptr<BranchNode>> store_;
  std::vector<const BranchNode*> order_;
  QHash<QString, const BranchNode*> byId_;
  QHash<QString, const BranchNode*> byPart_;
  QHash<QString, std::vector<const BranchNode*>> children_;
  QHash<QString, std::vector<const BranchNode*>> primaryChildren_;
};

// The tree of content/branches.json, read on first use; null when the file cannot be read
// (a later call reads it again).
const BranchTree* loadBranchTree();
// The loaded tree, or null before a successful load.
const BranchTree* branchTree();
// Forgets the loaded tree (tests that swap bundles).
void resetBranchTree();

}  // namespace veltrisa
