#pragma once
// Turning screen points into body parts, points on the model and camera moves: the part
// pick (2 s time-out), the hit point of a long press (a picked depth unprojected and checked
// against the part's box), the pivot of a zoom (1 s), and the camera operations of the human
// model controller (view directions, facing a point, stored views, focus height, framing).
#include <QFuture>
#include <QPoint>
#include <QPointF>
#include <functional>
#include <optional>

#include "app/shell/enums.h"
#include "app/viewer/attachments.h"
#include "app/viewer/model_controller.h"

namespace veltrisa {

struct PickResult {
  std::optional<QString> part;   // a registered part id
  std::optional<MuscleAttachment> patch;  // an attachment patch in the scene
};

struct HitResult {
  bool exact = false;
  QString part;
  render::Vec3 point;
};

struct PickTimeouts {
  int partMs = 2000;
  int pivotMs = 1000;
  static PickTimeouts& instance();  // tests shorten nothing; they answer or drop picks themselves
};

// Screen position (logical pixels) to the renderer's pixel, rounded half away from zero.
QPoint pickPixel(QPointF position, double pixelRatio);
std::optional<render::Vec3> unprojectScreenPoint(const render::Mat4& viewProjection, double x, double y, double depth,
                                                 double width, double height);
bool isInsideBox(const render::Vec3& p, const render::Vec3& boxMin, const render::Vec3& boxMax);

// One renderer pick at a screen position; `done` gets the first answer, or none after the
// time-out. Later answers are dropped.
void requestPick(ModelController* c, QPointF position, double pixelRatio, int timeoutMs,
                 std::function<void(std::optional<render::PickAnswer>)> done);

QFuture<PickResult> pick(ModelController* c, QPointF position, double pixelRatio);
QFuture<std::optional<HitResult>> hitPoint(ModelController* c, QPointF position, double pixelRatio);
// Double tap: frame the part under the point, or go back to the current view direction.
QFuture<void> focusAt(ModelController* c, QPointF position, double pixelRatio);
// The world point of a registered part under the point (the zoom pivot), or none.
void pickWorldPoint(ModelController* c, QPointF position, double pixelRatio,
                    std::function<void(std::optional<render::Vec3>)> done);
// The hit point rule on a given answer (tests call it on answers of their own).
std::optional<HitResult> hitOfAnswer(ModelController* c, const render::PickAnswer& a);

// --- camera operations ---
struct CameraState {
  render::Vec3 eyeOffset, focus;
};
CameraState cameraState(ModelController* c);
void faceTowards(ModelController* c, const render::Vec3& point);
void lookFrom(ModelController* c, const render::Vec3& focus, const render::Vec3& eyeOffset);
void setFocusHeight(ModelController* c, double y);
QFuture<void> animateToView(ModelController* c, std::optional<ViewDir> dir = std::nullopt);
QFuture<void> focusPart(ModelController* c, const QString& partId);

}  // namespace veltrisa
