#pragma once
#include <QString>

namespace veltrisa::paths {

// The application support directory: preferences, the packs folder and queued reports live
// here. VELTRISA_DATA_DIR overrides it (a clean profile for a run or a test).
QString appDataDir();

// The read-only content bundle (assets/). VELTRISA_ASSETS_DIR overrides it; otherwise the
// bundle next to the program, then the source tree's assets/ of a development build.
QString assetsDir();
QString assetPath(const QString& relative);

}  // namespace veltrisa::paths
