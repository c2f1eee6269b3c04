#include "app/wiring/scene_catalog_setup.h"

#include "app/userdata/body_sex_store.h"
#include "app/content/body_catalog.h"
#include "app/packs/pack_store.h"
#include "platform/files/paths.h"
#include "app/viewer/animal_viewer.h"
#include "app/viewer/atlas_viewer.h"
#include "app/viewer/viewer_settings.h"

namespace veltrisa {
namespace {

RegionPlacement placementOf(const content::ModelPlacement& p) {
  RegionPlacement out;
  out.transform.m = p.transform;
  out.midlineX = p.midlineX;
  out.systems = p.systems;
  return out;
}

}  // namespace

SceneCatalog sceneCatalogOf(const content::BodyCatalog& body) {
  SceneCatalog scene;
  for (const content::ModelPart* p : body.partList()) {
    ScenePart s;
    s.id = p->id;
    s.limb = p->limb;
    s.layer = p->layer;
    s.system = p->system;
    s.side = p->side;
    s.context = p->context;
    s.colour = p->colour;
    scene.parts.emplace(s.id, s);
  }
  for (const auto& [limb, placement] : body.placements()) scene.placements.emplace(limb, placementOf(placement));
  for (const auto& [limb, placement] : body.femalePlacements()) scene.femalePlacements.emplace(limb, placementOf(placement));
  return scene;
}

void installAtlasViewerEnvironment() {
  static SceneCatalog scene;
  scene = {};
  if (const content::BodyCatalog* body = content::BodyCatalog::instance()) scene = sceneCatalogOf(*body);
  AtlasViewerEnvironment& env = AtlasViewerEnvironment::instance();
  env.catalog = &scene;
  // Model files come from the bundle or, for pack files, from the installed packs only.
  env.services.assets.hasAsset = [](const QString& path) { return PackStore::instance().hasAsset(path); };
  env.services.assets.assetUri = [](const QString& path) {
    return PackStore::instance().localPathOf(path).value_or(paths::assetPath(path));
  };
  env.services.assets.packOfAsset = [](const QString& path) -> std::optional<QString> {
    if (const PackEntry* p = PackStore::instance().packOfAsset(path)) return p->id;
    return std::nullopt;
  };
  env.services.hidesScenePart = [](const QString& id) { return SchoolModeStore::instance().hidesScenePart(id); };
  env.services.listenHiddenParts = [](QObject* context, std::function<void()> f) {
    return QObject::connect(&SchoolModeStore::instance(), &SchoolModeStore::changed, context, std::move(f));
  };
  // The one tuning table of the app (empty in the shipped configuration).
  env.services.profile.tuning = appRenderTuning();
  env.services.profile.darkBackground = [] { return ViewerBackgroundStore::instance().dark(); };
  env.services.profile.lowPower = [] { return GraphicsQualitySetting::instance().lowPower(); };
  env.services.profile.batteryQuality = [] {
    return GraphicsQualitySetting::instance().quality() == GraphicsQuality::battery;
  };
  env.services.profile.listenBackground = [](QObject* context, std::function<void()> f) {
    return QObject::connect(&ViewerBackgroundStore::instance(), &ViewerBackgroundStore::changed, context, std::move(f));
  };
  env.services.profile.listenQuality = [](QObject* context, std::function<void()> f) {
    return QObject::connect(&GraphicsQualitySetting::instance(), &GraphicsQualitySetting::changed, context, std::move(f));
  };
  // The animal views read their species' files the same way and follow the same settings.
  AnimalViewerEnvironment& animals = AnimalViewerEnvironment::instance();
  animals.services.assetUri = env.services.assets.assetUri;
  animals.services.hidesNode = [](const QString& n) { return SchoolModeStore::instance().hidesAnimalNode(n); };
  animals.services.profile = env.services.profile;
}

}  // namespace veltrisa
