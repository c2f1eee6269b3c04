#include "app/shell/name_sources_setup.h"

#include "app/atlas/content_i18n.h"
#include "app/shell/app_localizations.h"
#include "app/viewer/display_names.h"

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
  installNameSources(std::move(s));
}

}  // namespace veltrisa
