#pragma once
// The one lighting and image profile of every 3D view (image-based light, sky on the dark
// background, a key light fixed to the camera, ambient occlusion, anti-aliasing, colour
// grading), the scene light rigs, and the rendering half of the viewer settings: background
// colours, the pixel-ratio cap and the sRGB to linear conversion. Every value is a named
// tuning setting with a fixed default; the settings stores are read through `ProfileInputs`.
#include <QColor>
#include <QObject>
#include <QString>
#include <QVector4D>
#include <functional>
#include <map>
#include <optional>

#include "app/shell/enums.h"
#include "app/viewer/render_tunables.h"
#include "platform/render/frame_scheduler.h"
#include "platform/render/viewer.h"

namespace veltrisa {

// What the profile reads of the viewer settings (the background and quality stores).
struct ProfileInputs {
  RenderTuning tuning;
  std::function<bool()> darkBackground = [] { return true; };
  std::function<bool()> lowPower = [] { return false; };
  std::function<bool()> batteryQuality = [] { return false; };
  // Subscriptions to changes of the background and of the graphics quality: each calls the
  // function on every change for as long as `context` lives. Unset: no re-application.
  using Listen = std::function<QMetaObject::Connection(QObject* context, std::function<void()>)>;
  Listen listenBackground, listenQuality;
};

inline const QString kIblPath = QStringLiteral("assets/env/studio_ibl.ktx");
inline const QString kSkyPath = QStringLiteral("assets/env/studio_sky.ktx");

bool hdEnabled(const RenderTuning& t);
bool skyEnabled(const ProfileInputs& in);
bool shadowsEnabled(const RenderTuning& t);

// The background colour as the user sees it (sRGB, opaque) and as the renderer clears.
QColor viewerBackgroundSrgb(bool dark);
QVector4D viewerBackgroundColor(bool dark, bool hd);
// The device pixel ratio capped at 2 in low-power mode.
double renderPixelRatio(double devicePixelRatio, bool lowPower);

render::ColorGrading buildColorGrading(const RenderTuning& t);

using LightRig = std::function<void(render::Viewer&)>;
// The human model's fill lights (a fifth one for the whole body).
LightRig humanLightRig(bool wholeBody, const RenderTuning& t);

void applyRenderProfile(render::Viewer& viewer, const ProfileInputs& in, const LightRig& rig);
void applyLighting(render::Viewer& viewer, const ProfileInputs& in);
void applyBackground(render::Viewer& viewer, const ProfileInputs& in);
void applyAmbientOcclusionAndAA(render::Viewer& viewer, const ProfileInputs& in);
// Turns the key light with the camera: its direction is fixed in camera space.
void updateCameraLight(render::Viewer& viewer);
// Profiled viewers get their background again when the background setting changes, and
// their ambient occlusion and anti-aliasing when the graphics quality does.
void reapplyQuality();
// The viewer's key light, once the quality path has made one.
std::optional<render::Entity> keyLightOf(const render::Viewer& viewer);
// Drops a viewer from the profile's per-viewer state.
void forgetViewerCaches(render::Viewer* viewer);

// Resolves a bundle path ("assets/env/...") to the file on this machine.
QString bundleFile(const QString& assetsPath);

}  // namespace veltrisa
