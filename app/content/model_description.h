#pragma once
// The region descriptions beside the human model files: one entry per mesh part (name,
// depth layer, body system, side) and where the region sits in the common body frame.
#include <QString>
#include <array>
#include <optional>
#include <set>
#include <vector>

#include "app/content/content_json.h"
#include "app/shell/enums.h"

namespace veltrisa::content {

struct Muscle;
struct Bone;
struct Structure;

// 4 x 4 transform, column by column (elements 0 to 3 are the first column).
using Matrix4 = std::array<double, 16>;
Matrix4 identityMatrix();
// Fails on fewer than 16 numbers.
Matrix4 placementMatrix(const std::vector<double>& numbers);

struct ModelPart {
  QString id;
  Limb limb = Limb::upper;  // the region whose description listed it first
  QString name;
  int layer = 0;
  BodySystem system = BodySystem::bone;
  BodySide side = BodySide::mid;
  QString asset;
  std::optional<QString> twin;
  bool context = false;
  std::optional<std::vector<double>> colour;
  // Links set once by the body catalog loader; at most one of them is set.
  const Muscle* muscle = nullptr;
  const Bone* bone = nullptr;
  const Structure* structure = nullptr;
};

struct ModelPlacement {
  Matrix4 transform = identityMatrix();
  double midlineX = 0;
  std::set<BodySystem> systems;
  std::set<QString> partIds;  // the female descriptions' own parts; empty for the male ones
};

// The description files of a region: "model/<key>.json" and "model/female_<key>.json".
QString maleDescriptionPath(Limb limb);
QString femaleDescriptionPath(Limb limb);

ModelPart readModelPart(const Json& obj, Limb limb, const Where& w);
// "placement" (16 numbers or null) and "midline_x" (number or null) of a description.
Matrix4 readPlacement(const Json& description, const Where& w);
double readMidline(const Json& description, const Where& w);

// The part's name in lower case, a left part's whole words "left" turned to "right", so
// that left parts match the words written for the right side.
QString mirroredPartName(const ModelPart& part);
QString mirroredName(const QString& name, BodySide side);

// The system of a name; fails (throws) on an unknown name.
BodySystem bodySystemNamed(const QString& name);
// The key under which a system's structures are matched: fat parts go to the organs.
QString systemContentKey(BodySystem system);

}  // namespace veltrisa::content
