// The pulsing marker over the bundled body model: it sits on the projection of its anchor,
// follows the camera and the layout, draws nothing for a point behind the camera, and
// looks right (amber ring, white centre); a screenshot when VELTRISA_SCREENSHOT_DIR is set.
#include <gtest/gtest.h>

#include <QDir>
#include <QQmlComponent>

#include "app/viewer/overlay_projector.h"
#include "viewer/body_scene.h"

namespace veltrisa {
namespace {

using render::Vec3;

QPointF boxCentre(QQuickItem* box) { return box->mapToScene(QPointF(22, 22)); }

TEST(PulseMarkerOnBody, FollowsItsAnchor) {
  testing::BodyScene scene(480, 640);
  ASSERT_TRUE(scene.load());
  ModelController* c = scene.controller;
  testing::SceneWindow& win = scene.win;

  // The anchor: the front of the box of the shown part nearest the middle of the view.
  std::optional<Vec3> anchor;
  double best = 1e18;
  for (const ScenePart* p : c->allParts()) {
    if (!c->isPartPickable(p->id)) continue;
    const auto b = c->partBounds(p->id);
    if (!b) continue;
    const Vec3 front{b->centre.x, b->centre.y, b->max.z};
    const auto s = projectToScreen(c->viewProjection(), front, 480, 640);
    if (!s) continue;
    const double d = (s->x - 240) * (s->x - 240) + (s->y - 260) * (s->y - 260);
    if (d < best) best = d, anchor = front;
  }
  ASSERT_TRUE(anchor);

  win.engine()->addImportPath(QStringLiteral("qrc:/"));
  QQmlComponent component(win.engine());
  component.setData("import Veltrisa.App\nPulseMarker { pulsing: false; pulse: 0 }\n", QUrl(QStringLiteral("qrc:/tests/Pulse.qml")));
  auto* marker = qobject_cast<QQuickItem*>(component.create());
  ASSERT_TRUE(marker) << component.errorString().toStdString();
  marker->setParentItem(win.host());
  marker->setSize({480, 640});
  auto* state = marker->property("markerState").value<PulseMarkerState*>();
  ASSERT_TRUE(state);
  auto* box = marker->findChild<QQuickItem*>(QStringLiteral("pulseBox"));
  ASSERT_TRUE(box);
  EXPECT_FALSE(box->isVisible());  // nothing until the anchor is projected
  EXPECT_FALSE(marker->isEnabled());  // taps go to the view below
  state->setController(c);
  state->setAnchor(QVector3D(float(anchor->x), float(anchor->y), float(anchor->z)));
  const Vec3 placed{state->anchor().x(), state->anchor().y(), state->anchor().z()};

  auto expectAtProjection = [&](double w, double h) {
    const auto s = projectToScreen(c->viewProjection(), placed, w, h);
    ASSERT_TRUE(s);
    ASSERT_TRUE(testing::waitUntil([&] {
      return box->isVisible() && std::abs(boxCentre(box).x() - s->x) < 1e-3 && std::abs(boxCentre(box).y() - s->y) < 1e-3;
    }, 2000)) << "marker at " << boxCentre(box).x() << ", " << boxCentre(box).y() << ", expected " << s->x << ", " << s->y;
    EXPECT_EQ(box->width(), 44);
    EXPECT_EQ(box->height(), 44);
  };
  expectAtProjection(480, 640);

  // Looks: a solid amber ring (diameter 16 at pulse 0, 3 px wide) round a white dot.
  const QImage shot = win.grab();
  const QPoint at = boxCentre(box).toPoint();
  const QColor centre = shot.pixelColor(at), ring = shot.pixelColor(at + QPoint(0, -7));
  EXPECT_GT(centre.lightness(), 240) << centre.name().toStdString();
  EXPECT_NEAR(ring.red(), 255, 12) << ring.name().toStdString();
  EXPECT_NEAR(ring.green(), 194, 12) << ring.name().toStdString();
  EXPECT_NEAR(ring.blue(), 26, 12) << ring.name().toStdString();
  const QString out = qEnvironmentVariable("VELTRISA_SCREENSHOT_DIR");
  if (!out.isEmpty()) {
    QDir().mkpath(out);
    marker->setProperty("pulse", 0.5);
    win.grab().save(out + "/pulse_marker.png");
  }

  // The camera turns: the marker follows at once.
  c->setViewDirection(ViewDir::lateral);
  expectAtProjection(480, 640);
  // The layout changes: projected again at the new size.
  marker->setSize({300, 500});
  expectAtProjection(300, 500);
  // A point behind the camera has no place on screen.
  const Vec3 eye = c->cameraPosition(), behind = eye + (eye - placed);
  state->setAnchor(QVector3D(float(behind.x), float(behind.y), float(behind.z)));
  ASSERT_TRUE(testing::waitUntil([&] { return !box->isVisible(); }, 2000));
  EXPECT_FALSE(state->screenPosition());
  delete marker;
}

}  // namespace
}  // namespace veltrisa
