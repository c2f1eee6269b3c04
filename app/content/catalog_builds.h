#pragma once
// The catalogs that are each read from one bundle file, built side by side. The first of
// their loaders to run (or the body catalog's, which links to the structures) starts on the
// thread pool the builds of every one of them not published yet; each loader then takes its
// own build and publishes it on its own thread. A catalog still becomes visible only when its
// loader runs, with the failure that loader always reported.
#include <memory>

namespace veltrisa::content {

void startCatalogBuilds();

// The catalog T (StructureCatalog, ConditionCatalog, DetailCatalog or CourseCatalog) read
// from the bundle: the build started ahead, else read now. Throws ContentError on bad content.
template <typename T>
std::unique_ptr<T> builtCatalog();

}  // namespace veltrisa::content
