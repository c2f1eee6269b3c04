#pragma once

namespace veltrisa {
// Gives the human viewers the body catalog's parts and placements and the settings they
// follow (background, graphics quality, school mode). Called once the catalogs are loaded.
void installAtlasViewerEnvironment();
}  // namespace veltrisa
