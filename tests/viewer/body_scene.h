#pragma once
// The bundled whole body, male, bones and muscles, loaded in a small window and seen from
// the front at 2.5 m, for the overlay tests.
#include "app/content/body_catalog.h"
#include "app/shell/async.h"
#include "app/viewer/atlas_viewer.h"
#include "app/viewer/render_idle_controller.h"
#include "app/wiring/scene_catalog_setup.h"
#include "render/scene_window.h"

namespace veltrisa::testing {

struct BodyScene {
  SceneWindow win;
  render::Viewer* viewer = nullptr;
  ModelController* controller = nullptr;

  BodyScene(int w, int h) : win(w, h) {}
  // False when the body could not be put on screen.
  bool load() {
    if (async::errorOf(content::loadBodyCatalog())) return false;
    installAtlasViewerEnvironment();
    RenderIdleController::instance().resetForTesting();
    RenderIdleController::instance().setActionsForTesting([] {}, [] {});
    const auto& env = AtlasViewerEnvironment::instance();
    render::ViewerOptions o;
    o.eye = {0, 0.05, 2.5};
    viewer = render::Viewer::create(win.host(), o, win.host());
    if (!waitUntil([&] { return viewer->ready(); })) return false;
    controller = ModelController::create(viewer, env.catalog, {true, Limb::trunk, false}, SideFilter::both,
                                         std::nullopt, env.services, win.host());
    controller->setDistance(2.5);
    controller->setViewDirection(ViewDir::anterior);
    return waitFor(controller->loadVisibleParts(), 120000);
  }
};

}  // namespace veltrisa::testing
