#include "app/wiring/name_sources_setup.h"

#include "app/shell/content_i18n.h"
#include "app/content/body_catalog.h"
#include "app/content/structure_catalog.h"
#include "app/shell/app_localizations.h"
#include "app/content/display_names.h"

namespace veltrisa {

void installAppNameSources() {
  NameSources s;
  s.contentName = [](const QString& key, const QString& english) { return ContentI18n::instance().name(key, english); };
  s.translateText = [](const QString& english) { return ContentI18n::instance().translateText(english); };
  s.limbLabel = [](Limb limb) {
    const CatalogRef l = catalogOf();
    switch (limb) {
      case Limb::upper: return l->atlasUpperLimb();
      case Limb::lower: return l->atlasLowerLimb();
      case Limb::trunk: return l->regionTrunk();
      case Limb::headNeck: return l->atlasHeadAndNeck();
    }
    return QString();
  };
  s.limbDisplayName = [](Limb limb) {
    const CatalogRef l = catalogOf();
    switch (limb) {
      case Limb::upper: return l->atlasRightUpperLimb();
      case Limb::lower: return l->atlasRightLowerLimb();
      case Limb::trunk: return l->regionTrunk();
      case Limb::headNeck: return l->atlasHeadAndNeck();
    }
    return QString();
  };
  s.depthText = [](DepthLayer d) {
    const CatalogRef l = catalogOf();
    switch (d) {
      case DepthLayer::bone: return l->layerBoneLayer();
      case DepthLayer::superficial: return l->layerSuperficialLayer();
      case DepthLayer::middle: return l->layerMiddleLayer();
      case DepthLayer::deep: return l->layerDeepLayer();
    }
    return QString();
  };
  // The records behind a model part, from the body catalog once it has loaded.
  s.modelPart = [](const QString& partName) -> std::optional<PartContent> {
    const content::BodyCatalog* body = content::BodyCatalog::instance();
    const content::ModelPart* part = body ? body->part(partName) : nullptr;
    if (!part) return std::nullopt;
    PartContent c;
    if (part->muscle) c.muscle = ContentRef{part->muscle->id, part->muscle->name};
    if (part->bone) c.bone = ContentRef{part->bone->id, part->bone->name};
    if (part->structure)
      c.structure = StructureRef{part->structure->system, part->structure->id, part->structure->name};
    return c;
  };
  installNameSources(std::move(s));
}

}  // namespace veltrisa
