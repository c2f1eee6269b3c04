// Frames of the bundled upper limb for looking at: a highlighted muscle, an isolated muscle,
// a faded muscle system, cuts on the three axes and the attachment patches of a muscle.
// Runs only when VELTRISA_SCREENSHOT_DIR names a folder to write the PNG files into.
#include <gtest/gtest.h>

#include <QDir>

#include "app/content/body_catalog.h"
#include "app/viewer/attachments.h"
#include "app/viewer/highlights.h"
#include "app/wiring/scene_catalog_setup.h"
#include "render/scene_window.h"

namespace veltrisa {
namespace {

// Each shot builds its own window, viewer and controller, so a colour, fade or cut set for one
// frame cannot carry over into the next. The test itself checks only that loading succeeds and
// each PNG is saved; the look of the frame is judged by eye.
TEST(Screenshots, LooksOnTheBundledUpperLimb) {
  const QString out = qEnvironmentVariable("VELTRISA_SCREENSHOT_DIR");
  if (out.isEmpty()) GTEST_SKIP() << "VELTRISA_SCREENSHOT_DIR not set";
  QDir().mkpath(out);
  const auto body = content::BodyCatalog::readBundle();
  ASSERT_TRUE(body);
  const SceneCatalog cat = sceneCatalogOf(*body);
  struct Shot {
    const char* name;
    // The muscle id is passed in at call time because it is chosen only after the parts have
    // loaded.
    std::function<void(ModelController*, PartLooks*, const QString& muscle)> set;
  } shots[] = {
      {"highlight", [](ModelController*, PartLooks* l, const QString& m) { l->applyColors({{m, kAmber}}, false); }},
      {"isolated", [](ModelController*, PartLooks* l, const QString& m) { l->isolateParts({m}); }},
      {"faded", [](ModelController* c, PartLooks* l, const QString&) {
         std::set<QString> ids;
         // Hidden parts are not skipped here, so muscles outside the side filter enter the faded
         // set too.
         for (const ScenePart* p : c->allParts())
           if (p->system == BodySystem::muscle) ids.insert(p->id);
         l->setFaded(ids);
       }},
      {"cut_axial", [](ModelController*, PartLooks* l, const QString&) { l->applySection(SectionCut{SectionAxis::axial, 0.35}); }},
      {"cut_coronal", [](ModelController*, PartLooks* l, const QString&) { l->applySection(SectionCut{SectionAxis::coronal, 0.5}); }},
      {"cut_sagittal", [](ModelController*, PartLooks* l, const QString&) { l->applySection(SectionCut{SectionAxis::sagittal, 0.5}); }},
  };
  for (const Shot& shot : shots) {
    testing::SceneWindow win(480, 640);
    render::ViewerOptions o;
    o.clearColor = viewerBackgroundColor(true, true);
    render::Viewer* v = render::Viewer::create(win.host(), o, win.host());
    ASSERT_TRUE(testing::waitUntil([&] { return v->ready(); }));
    auto* c = ModelController::create(v, &cat, {false, Limb::upper, false}, SideFilter::right, std::nullopt, {}, win.host());
    ASSERT_TRUE(testing::waitFor(c->loadVisibleParts(), 60000));
    // The camera in front of the shown bones.
    render::Vec3 mn{1e9, 1e9, 1e9}, mx{-1e9, -1e9, -1e9};
    QString muscle;
    for (const ScenePart* p : c->allParts()) {
      if (!c->isPartShown(*p)) continue;
      // Hidden parts have already been skipped, so the preferred muscle is taken only if it is
      // shown.
      if (p->system == BodySystem::muscle && muscle.isEmpty() && p->id == QStringLiteral("FJ1446")) muscle = p->id;
      const auto b = c->partBounds(p->id);
      if (!b || p->system != BodySystem::bone) continue;
      // The corners start inverted at plus and minus 1e9, so the first bone replaces both and
      // later ones only widen the box.
      mn = {std::min(mn.x, b->min.x), std::min(mn.y, b->min.y), std::min(mn.z, b->min.z)};
      mx = {std::max(mx.x, b->max.x), std::max(mx.y, b->max.y), std::max(mx.z, b->max.z)};
    }
    // The fallback is the first shown muscle on layer 1.
    if (muscle.isEmpty())
      for (const ScenePart* p : c->allParts())
        if (p->system == BodySystem::muscle && c->isPartShown(*p) && p->layer == 1) { muscle = p->id; break; }
    const render::Vec3 centre = (mn + mx) * 0.5;
    const double h = (mx.y - mn.y);
    // The distance grows with the height of the bones: a box 0.6 tall puts the eye 0.81 in front
    // of its centre along z. The width plays no part.
    v->lookAt(centre + render::Vec3{0, 0, h * 1.35}, centre);
    PartLooks* looks = PartLooks::of(c);
    shot.set(c, looks, muscle);
    // The name is a plain char pointer, so it is wrapped to compare the text and not the
    // addresses.
    if (QByteArray(shot.name) == "isolated") {
      AttachmentOverlays* att = AttachmentOverlays::of(c);
      // The patches must be loaded before the list below is read and narrowed to the chosen
      // muscle.
      ASSERT_TRUE(testing::waitFor(att->switchLimbs({Limb::upper}), 60000));
      std::vector<MuscleAttachment> mine;
      for (const MuscleAttachment& a : att->attachmentsView())
        if (a.muscleId == muscle) mine.push_back(a);
      att->setSceneSubset(mine);
    }
    // The condition never holds, so this is a plain delay of 1.5 s that lets frames be drawn
    // before the grab. Its result is ignored because a timeout is expected.
    testing::waitUntil([] { return false; }, 1500);
    EXPECT_TRUE(win.grab().save(QStringLiteral("%1/looks_%2.png").arg(out, QString::fromLatin1(shot.name))));
  }
}

}  // namespace
}  // namespace veltrisa
