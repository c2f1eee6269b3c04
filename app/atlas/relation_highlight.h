#pragma once
// What the atlas lights up when the user asks how a structure relates to others: a vessel or
// nerve traced up- and downstream along the branch tree, or every part a condition involves.
// The record names the colours per model part, the systems and regions to show, the side
// and the direction to look from; the viewer's highlight colours paint it.
#include <QString>
#include <array>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "app/shell/enums.h"

namespace veltrisa {

namespace content {
struct Condition;
struct ModelPart;
}  // namespace content
struct BranchNode;
class BranchTree;
class ModelController;

using HighlightRgba = std::array<double, 4>;

inline constexpr HighlightRgba kRelationNode{1.0, 0.72, 0.05, 1.0};        // the node, a condition's muscles
inline constexpr HighlightRgba kRelationDownstream{0.1, 0.8, 0.72, 1.0};   // descendants, a condition's structures
inline constexpr HighlightRgba kRelationUpstream{0.5, 0.62, 1.0, 1.0};     // ancestors
inline constexpr HighlightRgba kConditionBone{1.0, 0.55, 0.28, 1.0};       // a condition's bones

struct RelationHighlight {
  HighlightKind kind = HighlightKind::branches;
  QString title;  // English
  std::vector<std::pair<QString, HighlightRgba>> colours;  // model part id → colour, in order
  std::set<BodySystem> systems;
  std::set<Limb> limbs;
  std::optional<ViewDir> view;
  SideFilter sideFilter = SideFilter::both;
  const BranchNode* node = nullptr;
  const content::Condition* condition = nullptr;

  // The title as shown: the translated condition name, the node's display name, else title.
  QString displayTitle() const;
  bool isVein() const;
};

inline const std::set<Limb> kAllLimbs{Limb::upper, Limb::lower, Limb::trunk, Limb::headNeck};

// The branch highlight of a node: ancestors blue, descendants teal, the node amber (later
// wins); the visible systems plus the node's own; the region holding more than 80 % of the
// node's and its descendants' parts, else the whole body. Throws for a node whose system
// names no body system.
RelationHighlight branchHighlight(const BranchTree& tree, const BranchNode& node, const std::set<BodySystem>& visible);

// The regions of a condition: the one limb of its focus parts (not on the left) when at least
// 70 % of its structure parts (not on the left) agree; the structure parts alone when there
// are no focus parts; else the whole body.
std::set<Limb> highlightRegions(const std::vector<const content::ModelPart*>& focus,
                                const std::vector<const content::ModelPart*>& structures);
// Bones orange, structures teal, muscles amber (later wins); systems bone, muscle and those
// of the structure parts; side right; the condition's view. Needs the body catalog.
RelationHighlight conditionHighlight(const content::Condition& condition);

// Paints the highlight's colours on a viewer's parts through its highlight looks.
void applyRelationHighlight(ModelController* controller, const RelationHighlight& highlight);

}  // namespace veltrisa
