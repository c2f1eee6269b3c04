#pragma once
// Names shown for what the 3D screens display: a readable name for a raw model part, the
// depth of a muscle, and the translated names of muscles, bones, movements, structures and
// regions.
//
// The texts come from two places outside this file: the content translation (names by term
// key, longer texts by their English text) and the message catalog (region and depth
// labels); the body catalog says which muscle, bone or structure a model part belongs to.
// Their owners install them with `installNameSources`; until then (and for any source left
// empty) the English texts are used and no model part is known.
#include <QString>
#include <functional>
#include <optional>

#include "app/shell/enums.h"

namespace veltrisa {

enum class DepthLayer { bone, superficial, middle, deep };

struct ContentRef {
  QString id;
  QString englishName;
};
struct StructureRef {
  QString system;  // the structure's body system name, the first half of its term key
  QString id;
  QString englishName;
};
// The content records a model part belongs to.
struct PartContent {
  std::optional<ContentRef> muscle;
  std::optional<ContentRef> bone;
  std::optional<StructureRef> structure;
};

struct NameSources {
  // The content name of a term key ("muscle:deltoid"), the English text as fallback.
  std::function<QString(const QString& termKey, const QString& english)> contentName;
  // The translation of an English content text.
  std::function<QString(const QString& english)> translateText;
  // The current catalog's labels.
  std::function<QString(Limb)> limbLabel;
  // The region's name as a model of the atlas shows it ("Right upper limb").
  std::function<QString(Limb)> limbDisplayName;
  std::function<QString(DepthLayer)> depthText;
  // The body catalog's records behind a model part name; none when no part has the name.
  std::function<std::optional<PartContent>(const QString& partName)> modelPart;
};
void installNameSources(NameSources sources);

// The part's name without the side words and " muscle", first letter upper-cased; the
// name unchanged when nothing would be left.
QString partDisplayName(const QString& partName);
// 0 bone, 1 superficial, 2 middle, anything else deep.
DepthLayer depthLayerOf(int layer);
QString depthLabel(int layer);
QString limbLabel(Limb limb);
// The name of a region's model: "Right upper limb", "Right lower limb", "Trunk", "Head and
// neck" (the limb models show the right side); not the plain region label.
QString limbDisplayName(Limb limb);
QString muscleName(const QString& id, const QString& englishName);
QString boneName(const QString& id, const QString& englishName);
QString movementName(const QString& id, const QString& englishName);
QString structureName(const QString& system, const QString& id, const QString& englishName);
// The names of the close-up models and of the structures inside them.
QString detailStructureName(const QString& id, const QString& englishName);
QString detailModelName(const QString& id, const QString& englishTitle);
std::optional<QString> translateTextOrNull(const std::optional<QString>& text);
std::optional<PartContent> modelPartContent(const QString& partName);
// The translated name of the muscle, bone or structure a model part belongs to; the part's
// display name for a part of none; the raw name for a part no catalog knows.
QString partContentName(const QString& partName);

// The English texts of the labels.
QString englishLimbLabel(Limb limb);
QString englishLimbDisplayName(Limb limb);
QString englishDepthText(DepthLayer layer);

}  // namespace veltrisa
