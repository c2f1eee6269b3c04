#pragma once
#include "app/viewer/model_controller.h"

namespace veltrisa {
namespace content { class BodyCatalog; }
// The parts and placements of the body catalog, as the controllers read them.
SceneCatalog sceneCatalogOf(const content::BodyCatalog& body);

// Gives the human viewers the body catalog's parts and placements and the settings they
// follow (background, graphics quality, school mode). Called once the catalogs are loaded.
void installAtlasViewerEnvironment();
}  // namespace veltrisa
