/*
 * Applies the tunables to a viewer: background, lights, ambient occlusion, anti-aliasing and
 * colour grading. applyRenderProfile stores the inputs and rig in a per-viewer record, subscribes
 * to setting changes and hands over to applyLighting, which takes either the hd path or a plain
 * one. Later setting changes come back through the stored inputs and refresh just the background
 * or the image quality. updateCameraLight re-aims the key light from the same record when the
 * camera has moved.
 */
#include "app/viewer/rendering_profile.h"

#include <QCoreApplication>
#include <QPointer>
#include <QStringList>
#include <cmath>

#include "platform/files/paths.h"

namespace veltrisa {
namespace {

struct ViewerProfile {
  LightRig rig;
  std::optional<QString> iblPath;
  render::Entity sun = 0;
  render::Vec3 keyDirection{0.5, -0.8, -0.7};
  // The key light follows the camera only on the quality path.
  bool followCamera = false;
  std::optional<render::Mat4> lastCamera;  // at the last light update
  bool lightRunning = false, lightAgain = false;
  ProfileInputs in;
  QPointer<render::Viewer> viewer;
  QMetaObject::Connection backgroundListener;
};

// Made on first use and not destroyed, so it stays usable during static destruction at exit. Map
// references survive later inserts, which lets applyLighting keep its record while a rig runs.
std::map<const render::Viewer*, ViewerProfile>& profiles() {
  static auto* m = new std::map<const render::Viewer*, ViewerProfile>();
  return *m;
}

std::map<QString, render::ColorGrading>& gradingCache() {
  static auto* m = new std::map<QString, render::ColorGrading>();
  return *m;
}

}  // namespace

RenderTunables tunablesOf(const ProfileInputs& in) {
  return renderTunables(in.tuning, in.darkBackground(), in.lowPower());
}
// hd does not depend on the background or power mode, so the fixed arguments do not affect the
// answer; the same holds for shadows below.
bool hdEnabled(const RenderTuning& t) { return renderTunables(t, true, false).hd; }
bool skyEnabled(const ProfileInputs& in) { return tunablesOf(in).sky; }
bool shadowsEnabled(const RenderTuning& t) { return renderTunables(t, true, false).shadows; }

QColor viewerBackgroundSrgb(bool dark) { return dark ? QColor(10, 11, 13) : QColor(228, 224, 218); }

QVector4D viewerBackgroundColor(bool dark, bool hd) {
  const QColor c = viewerBackgroundSrgb(dark);
  // The hd path takes linear colour, the plain path the sRGB value as it is: 228 gives 0.894
  // there.
  auto ch = [hd](int v) { return float(hd ? render::srgbToLinear(v / 255.0) : v / 255.0); };
  return QVector4D(ch(c.red()), ch(c.green()), ch(c.blue()), 1.0f);
}

double renderPixelRatio(double dpr, bool lowPower) { return lowPower && dpr > 2 ? 2 : dpr; }

render::ColorGrading buildColorGrading(const RenderTuning& t) {
  // The four grading values depend on the tuning alone, so viewers can share the cache whatever
  // their background or power mode.
  const RenderTunables v = renderTunables(t, true, false);
  const QString key = v.colorGradingKey();
  if (auto it = gradingCache().find(key); it != gradingCache().end()) return it->second;
  render::ColorGrading g;
  g.toneMapper = v.tone == QLatin1String("aces")      ? render::ToneMapper::aces
                 : v.tone == QLatin1String("filmic")  ? render::ToneMapper::filmic
                 : v.tone == QLatin1String("neutral") ? render::ToneMapper::pbrNeutral
                 : v.tone == QLatin1String("legacy")  ? render::ToneMapper::acesLegacy
                                                      : render::ToneMapper::agx;
  g.exposure = v.exposure;
  g.contrast = v.contrast;
  g.saturation = v.saturation;
  gradingCache()[key] = g;
  return g;
}

LightRig humanLightRig(bool wholeBody, const RenderTuning& t) {
  // The rig keeps its own copy of the tuning, as it runs later and may run again when lighting is
  // reapplied.
  return [wholeBody, t](render::Viewer& v) {
    const RenderTunables tv = renderTunables(t, true, false);
    const bool hd = tv.hd;
    const double g = tv.points;
    const double s = wholeBody ? 1.6 : 1;
    // The plain path in applyLighting adds no key light, so the rig brings this one.
    if (!hd) {
      render::LightDesc fill;
      fill.intensity = 90000;
      fill.direction = render::Vec3{-1, -0.6, -0.4}.normalized();
      v.addLight(fill);
    }
    struct P {
      render::Vec3 pos;
      double base;
    };
    std::vector<P> lights{{{-1.8, 0.6, 0.4}, 2'600'000}, {{0.2, 0.4, -1.8}, 1'800'000}, {{0.2, 0.4, 1.8}, 1'400'000},
                          {{1, -1.4, 0}, 500'000}};
    if (wholeBody) lights.push_back({{-1.6, -1, 0}, 1'200'000});
    for (const P& p : lights) {
      render::LightDesc l;
      l.type = render::LightDesc::Type::point;
      l.position = p.pos * s;
      // Light falls with the square of distance, so positions 1.6 times further out need 1.6 * 1.6
      // = 2.56 times the intensity. With points at its hd default of 0 these lights have zero
      // intensity.
      l.intensity = g * p.base * s * s;
      l.falloff = 6 * s;
      l.direction = {0, 0, 0};
      l.innerCone = 0.39269908169872414;
      l.outerCone = 0.7853981633974483;
      v.addLight(l);
    }
  };
}

QString bundleFile(const QString& assetsPath) {
  QString rel = assetsPath;
  if (rel.startsWith(QLatin1String("assets/"))) rel = rel.mid(7);
  return paths::assetPath(rel);
}

// The stored inputs hold functions, not values, so applying them again picks up the current
// quality setting.
void reapplyQuality() {
  // Over a copy: a viewer that comes or goes meanwhile does not disturb the others.
  std::vector<std::pair<QPointer<render::Viewer>, ProfileInputs>> now;
  for (const auto& [key, prof] : profiles())
    if (prof.viewer) now.emplace_back(prof.viewer, prof.in);
  for (auto& [v, inputs] : now)
    if (v) applyAmbientOcclusionAndAA(*v, inputs);
}

void applyRenderProfile(render::Viewer& viewer, const ProfileInputs& in, const LightRig& rig) {
  ViewerProfile& p = profiles()[&viewer];
  p.rig = rig;
  p.in = in;
  p.viewer = &viewer;
  // One subscription per record: applying the profile again replaces the inputs but keeps the
  // connection.
  if (!p.backgroundListener && in.listenBackground) {
    const render::Viewer* key = &viewer;
    // The captured address serves as a map key and is not dereferenced; the lookup yields the
    // newest inputs and shows whether the viewer is still known.
    p.backgroundListener = in.listenBackground(&viewer, [key] {
      auto it = profiles().find(key);
      if (it == profiles().end() || !it->second.viewer) return;  // forgotten
      applyBackground(*it->second.viewer, it->second.in);
    });
  }
  static bool qualityListener = false;  // one for the whole run
  if (!qualityListener && in.listenQuality) {
    qualityListener = true;
    in.listenQuality(qApp, reapplyQuality);
  }
  viewer.setMovingDetailPixels(tunablesOf(in).movingDetail);  // the viewer keeps it within its range
  applyLighting(viewer, in);
}

void applyBackground(render::Viewer& viewer, const ProfileInputs& in) {
  if (skyEnabled(in)) viewer.setSkybox(bundleFile(kSkyPath));
  else viewer.setSolidBackground(viewerBackgroundColor(in.darkBackground(), hdEnabled(in.tuning)));
}

void applyLighting(render::Viewer& viewer, const ProfileInputs& in) {
  ViewerProfile& p = profiles()[&viewer];
  const RenderTunables t = tunablesOf(in);
  if (t.sky) applyBackground(viewer, in);
  else viewer.setSolidBackground(viewerBackgroundColor(in.darkBackground(), t.hd));
  if (t.hd) {
    if (p.iblPath != kIblPath) {
      viewer.setIndirectLight(bundleFile(kIblPath), t.ibl);
      p.iblPath = kIblPath;
    }
    if (p.rig) p.rig(viewer);
    p.keyDirection = render::Vec3{t.keyDir.x(), t.keyDir.y(), t.keyDir.z()}.normalized();
    render::LightDesc sun;
    sun.intensity = t.sun;
    sun.direction = p.keyDirection;
    sun.castShadows = t.shadows;
    p.sun = viewer.addLight(sun);
    p.followCamera = true;
    // Forgets the last camera so the new light gets aimed below even if the camera has not moved.
    p.lastCamera.reset();
    viewer.setShadows(t.shadows);
    if (t.shadows) {
      render::ShadowOptions o;
      o.mapSize = int(std::lround(t.shadowMap));
      o.screenSpaceContactShadows = t.contact;
      o.contactDistance = t.contactDist;
      viewer.setShadowOptions(p.sun, o);
    }
    updateCameraLight(viewer);
    applyAmbientOcclusionAndAA(viewer, in);
    viewer.setBloom(0);
    viewer.setDithering(true);
    viewer.setColorGrading(buildColorGrading(in.tuning));
  } else {
    p.followCamera = false;
    viewer.setShadows(false);
    viewer.removeIndirectLight();
    // Without this, a return to hd would take the environment light as still set and skip it.
    p.iblPath.reset();
    viewer.setAmbientOcclusion(render::AmbientOcclusion{});
    viewer.setAntiAliasing({false, true, false});
    viewer.setColorGrading(std::nullopt);
    if (p.rig) p.rig(viewer);
  }
}

void applyAmbientOcclusionAndAA(render::Viewer& viewer, const ProfileInputs& in) {
  const RenderTunables t = tunablesOf(in);
  // Leaves the plain path's settings alone when a quality change reaches a viewer without hd.
  if (!t.hd || !viewer.active()) return;
  render::AmbientOcclusion ao;
  ao.groundTruth = t.aoType == AmbientOcclusionType::groundTruth;
  ao.radius = t.aoRadius;
  ao.power = t.aoPower;
  ao.bias = 0.0005;
  ao.resolution = t.aoResolution;
  ao.intensity = t.aoIntensity;
  ao.bilateralThreshold = 0.05;
  // Rounds, then clamps to the range 0 to 3: 1.4 gives 1 and 7 gives 3.
  ao.quality = render::AoQuality(std::clamp(int(std::lround(t.aoQuality)), 0, 3));
  ao.enabled = t.ao;
  viewer.setAmbientOcclusion(ao);
  viewer.setAntiAliasing({t.msaa, t.fxaa, t.taa});
  if (t.renderQuality &&
      QStringList{QStringLiteral("low"), QStringLiteral("medium"), QStringLiteral("high"), QStringLiteral("ultra")}.contains(*t.renderQuality))
    viewer.setRenderQuality(*t.renderQuality);
  // The scheduler is shared, so the viewer applied last sets the rate for the whole app.
  render::FrameScheduler::instance().setTargetFrameRate(in.batteryQuality() ? 30 : 0);
}

namespace {
// Compares within 1e-5 per element. The negated test makes a not-a-number element count as a
// change.
bool sameCamera(const render::Mat4& a, const render::Mat4& b) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (!(std::abs(a.at(r, c) - b.at(r, c)) <= 1e-5)) return false;
  return true;
}
}  // namespace

void updateCameraLight(render::Viewer& viewer) {
  auto it = profiles().find(&viewer);
  if (it == profiles().end() || !it->second.followCamera) return;
  ViewerProfile& p = it->second;
  // A request while an update runs makes it run once more with the newest camera.
  if (p.lightRunning) {
    p.lightAgain = true;
    return;
  }
  p.lightRunning = true;
  do {
    p.lightAgain = false;
    if (!p.sun) break;
    const render::Mat4 m = viewer.cameraModelMatrix();
    // In a do-while, continue goes to the loop condition, so a request made meanwhile still gets
    // its turn.
    if (p.lastCamera && sameCamera(*p.lastCamera, m)) continue;
    p.lastCamera = m;
    const render::Vec3 k = p.keyDirection;
    // Rotates the camera-space direction by the upper 3x3 part and leaves out the translation,
    // which means nothing for a direction. A camera turned 90 degrees about y takes (0.5, -0.8,
    // -0.7) to (-0.7, -0.8, -0.5).
    const render::Vec3 world{m.at(0, 0) * k.x + m.at(0, 1) * k.y + m.at(0, 2) * k.z,
                             m.at(1, 0) * k.x + m.at(1, 1) * k.y + m.at(1, 2) * k.z,
                             m.at(2, 0) * k.x + m.at(2, 1) * k.y + m.at(2, 2) * k.z};
    viewer.setLightDirection(p.sun, world.normalized());
  } while (p.lightAgain);
  p.lightRunning = false;
}

std::optional<render::Entity> keyLightOf(const render::Viewer& viewer) {
  auto it = profiles().find(&viewer);
  if (it == profiles().end() || !it->second.sun) return std::nullopt;
  return it->second.sun;
}

// Records are keyed by address, so a later viewer at the same address would otherwise inherit this
// one's environment and camera state.
void forgetViewerCaches(render::Viewer* viewer) {
  auto it = profiles().find(viewer);
  if (it == profiles().end()) return;
  QObject::disconnect(it->second.backgroundListener);
  profiles().erase(it);
}

}  // namespace veltrisa
