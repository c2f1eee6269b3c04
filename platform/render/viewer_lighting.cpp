// The viewer's lights, environment (image-based light, sky, background) and effects
// (shadows, ambient occlusion, anti-aliasing, the grading pass).
#include <QColor>
#include <QQuick3DObject>
#include <QQuickWindow>
#include <QTimer>
#include <QUrl>
#include <QVector3D>
#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/files/paths.h"
#include "platform/log/log.h"
#include "platform/render/viewer.h"
#include "platform/render/viewer_internal.h"

namespace veltrisa::render {

using detail::localPathOf;
using detail::clearObjectProperty;
using detail::setEnum;

// --- lights and environment ---

Entity Viewer::addLight(const LightDesc& light) {
  const Entity id = nextEntity_++;
  EntityRec e;
  e.light = true;
  e.lightDesc = light;
  e.name = light.type == LightDesc::Type::directional ? QStringLiteral("sun") : QStringLiteral("point");
  e.node = make(light.type == LightDesc::Type::directional ? QStringLiteral("DirectionalLight") : QStringLiteral("PointLight"), scene());
  if (e.node) {
    e.node->setProperty("color", QColor::fromRgbF(float(linearToSrgb(light.color[0])), float(linearToSrgb(light.color[1])),
                                                  float(linearToSrgb(light.color[2]))));
    if (light.castShadows) e.node->setProperty("castsShadow", true);
    if (light.type == LightDesc::Type::directional) {
      e.node->setProperty("brightness", directionalBrightness(light.intensity));
      applyTransform(e.node, Mat4::cameraModel({0, 0, 0}, light.direction, {0, 1, 0}));
    } else {
      e.node->setProperty("brightness", pointBrightness(light.intensity));
      e.node->setProperty("position", QVector3D(float(light.position.x), float(light.position.y), float(light.position.z)));
      const double r = std::max(light.falloff, 1e-3);
      e.node->setProperty("constantFade", 1.0);
      e.node->setProperty("linearFade", 0.0);
      e.node->setProperty("quadraticFade", 1.0 / (r * r));
    }
  }
  entities_[id] = std::move(e);
  return id;
}

void Viewer::setLightDirection(Entity light, const Vec3& direction) {
  auto it = entities_.find(light);
  if (it == entities_.end() || !it->second.light) return;
  it->second.lightDesc.direction = direction;
  applyTransform(it->second.node, Mat4::cameraModel({0, 0, 0}, direction, {0, 1, 0}));
}

std::optional<Vec3> Viewer::lightDirection(Entity light) const {
  auto it = entities_.find(light);
  if (it == entities_.end() || !it->second.light) return std::nullopt;
  return it->second.lightDesc.direction;
}

std::optional<LightDesc> Viewer::lightOf(Entity light) const {
  auto it = entities_.find(light);
  if (it == entities_.end() || !it->second.light) return std::nullopt;
  return it->second.lightDesc;
}

void Viewer::setShadowOptions(Entity light, const ShadowOptions& o) {
  auto it = entities_.find(light);
  if (it == entities_.end() || !it->second.light || !it->second.node) return;
  // Map sizes 256, 512, 1024, 2048 are the renderer's four shadow qualities.
  setEnum(it->second.node, "shadowMapQuality",
          o.mapSize >= 2048 ? "ShadowMapQualityVeryHigh" : o.mapSize >= 1024 ? "ShadowMapQualityHigh"
          : o.mapSize >= 512 ? "ShadowMapQualityMedium" : "ShadowMapQualityLow");
  it->second.node->setProperty("shadowFactor", 60.0);
  it->second.node->setProperty("shadowMapFar", 10.0);
  it->second.node->setProperty("shadowBias", o.screenSpaceContactShadows ? std::max(0.001, o.contactDistance * 0.1) : 0.01);
}

void Viewer::removeLight(Entity light) {
  auto it = entities_.find(light);
  if (it == entities_.end() || !it->second.light) return;
  if (it->second.node) {
    if (auto* n = qobject_cast<QQuick3DObject*>(it->second.node.data())) n->setParentItem(nullptr);
    it->second.node->deleteLater();
  }
  entities_.erase(it);
}

std::vector<Entity> Viewer::lights() const {
  std::vector<Entity> out;
  for (const auto& [id, e] : entities_)
    if (e.light) out.push_back(id);
  return out;
}

void Viewer::setEnv(const char* name, const QVariant& v) {
  for (QObject* e : {env(), movingEnv()})
    if (e) e->setProperty(name, v);
}

void Viewer::setEnvEnum(const char* name, const char* key) {
  for (QObject* e : {env(), movingEnv()})
    if (e) setEnum(e, name, key);
}

void Viewer::setRestEnv(const char* name, const QVariant& v) {
  if (QObject* e = env()) e->setProperty(name, v);
}

void Viewer::setEnvTexture(const char* name, const QString& type, const QString& path) {
  // Each environment has a texture object of its own, on the same file: the renderer loads
  // the file once.
  auto& textures = type == QStringLiteral("Texture") ? probeTextures_ : skyTextures_;
  const std::array<QObject*, 2> envs{env(), movingEnv()};
  for (std::size_t v = 0; v < envs.size(); ++v) {
    if (!envs[v]) continue;
    if (!textures[v]) textures[v] = make(type, envs[v]);
    if (!textures[v]) continue;
    textures[v]->setProperty("source", QUrl::fromLocalFile(path));
    envs[v]->setProperty(name, QVariant::fromValue(textures[v].data()));
  }
}

void Viewer::setIndirectLight(const QString& ktxPath, double intensity) {
  if (!env()) return;
  setEnvTexture("lightProbe", QStringLiteral("Texture"), localPathOf(ktxPath));
  setEnv("probeExposure", probeExposure(intensity));
  state_.iblPath = ktxPath;
  state_.iblIntensity = intensity;
}

void Viewer::removeIndirectLight() {
  for (QObject* e : {env(), movingEnv()}) clearObjectProperty(e, "lightProbe");
  state_.iblPath.clear();
  state_.iblIntensity = 0;
}

void Viewer::setSkybox(const QString& ktxPath) {
  if (!env()) return;
  setEnvTexture("skyBoxCubeMap", QStringLiteral("CubeMapTexture"), localPathOf(ktxPath));
  state_.sky = true;
  state_.skyPath = ktxPath;
  applyBackground();
}

void Viewer::setSolidBackground(const QVector4D& c) {
  state_.sky = false;
  state_.skyPath.clear();
  state_.clearColor = c;
  applyBackground();
}

void Viewer::applyBackground() {
  QObject* e = env();
  if (!e) return;
  // Under the grading pass the background is drawn with alpha 0, so that the pass tells it
  // from the parts by their alpha (see grading.frag); a sky is cleared black and the pass
  // draws it. The view clears with display values; the scene colour is linear.
  if (state_.grading) chooseGradingPass();  // with the sky or without
  const bool graded = state_.grading && gradingShown_;
  const QVector4D& c = state_.clearColor;
  const QColor solid = QColor::fromRgbF(float(linearToSrgb(c.x())), float(linearToSrgb(c.y())), float(linearToSrgb(c.z())), c.w());
  if (!graded) {
    if (!state_.sky) setEnv("clearColor", solid);
    setEnvEnum("backgroundMode", state_.sky ? "SkyBoxCubeMap" : "Color");
    return;
  }
  QColor clear = state_.sky ? QColor(Qt::black) : solid;
  clear.setAlphaF(0);
  setEnv("clearColor", clear);
  setEnvEnum("backgroundMode", "Color");
}

QObject* Viewer::gradingPass() const { return root_ ? qvariant_cast<QObject*>(root_->property("grading")) : nullptr; }

void Viewer::showGradingPass(bool on) {
  if (QObject* pass = gradingPass()) pass->setProperty("visible", on);
  if (on && !gradingShown_) skyAimedAt_.reset();
  gradingShown_ = on;
}

void Viewer::aimSky() {
  QObject* pass = gradingPass();
  if (!pass || !gradingShown_ || !gradingSkyShown_ || !state_.sky || !state_.grading) return;
  const QSize s = viewportSize();
  const double aspect = s.height() > 0 ? double(s.width()) / s.height() : 1.0;
  const Mat4& m = cameraModel_;
  const std::array<double, 11> key{m.m[0], m.m[1], m.m[2], m.m[4], m.m[5], m.m[6], m.m[8], m.m[9], m.m[10], aspect, fovY_};
  if (skyAimedAt_ == key) return;
  skyAimedAt_ = key;
  // The camera looks along its -z; a pixel's ray spreads by the half-angles of the view.
  const double ty = std::tan(fovY_ / 2), tx = ty * aspect;
  auto column = [&](int k, double f) {
    return QVector3D(float(m.at(0, k) * f), float(m.at(1, k) * f), float(m.at(2, k) * f));
  };
  pass->setProperty("skyRight", column(0, tx));
  pass->setProperty("skyUp", column(1, ty));
  pass->setProperty("skyForward", column(2, -1.0));
}

void Viewer::setShadows(bool on) {
  state_.shadows = on;
  for (auto& [id, e] : entities_)
    if (e.light && e.node) e.node->setProperty("castsShadow", on && e.lightDesc.castShadows);
}

void Viewer::setAmbientOcclusion(const AmbientOcclusion& ao) {
  state_.ao = ao;
  // The renderer's screen-space occlusion: strength 0..100, distance in scene units,
  // 2 to 4 samples by quality. The moving view goes without.
  setRestEnv("aoStrength", ao.enabled ? std::clamp(ao.intensity * 25.0, 0.0, 100.0) : 0.0);
  setRestEnv("aoDistance", ao.radius);
  setRestEnv("aoSoftness", std::clamp(50.0 * ao.power / 1.6, 0.0, 50.0));
  setRestEnv("aoBias", ao.bias);
  setRestEnv("aoDither", true);
  setRestEnv("aoSampleRate", ao.quality == AoQuality::low ? 2 : ao.quality == AoQuality::medium ? 3 : 4);
  showView();
}

void Viewer::setAntiAliasing(const AntiAliasing& aa) {
  state_.aa = aa;
  // The moving view goes without multisampling and temporal blending (its defaults).
  setEnum(env(), "antialiasingMode", aa.msaa ? "MSAA" : "NoAA");
  setEnum(env(), "antialiasingQuality", "High");
  setRestEnv("temporalAAEnabled", aa.taa);
  showView();
  rebuildEffects();
}

void Viewer::setColorGrading(std::optional<ColorGrading> grading) {
  state_.grading = grading;
  rebuildEffects();
}

void Viewer::rebuildEffects() {
  QObject* e = env();
  if (!e) return;
  if (!state_.grading) {
    showGradingPass(false);
    setEnvEnum("tonemapMode", "TonemapModeLinear");  // sRGB encoding only
    applyBackground();
    return;
  }
  setEnvEnum("tonemapMode", "TonemapModeNone");  // the grading pass maps and encodes
  applyBackground();  // and shows the pass
}

void Viewer::chooseGradingPass() {
  QObject* pass = gradingPass();
  if (!pass || !state_.grading) return;
  const QString cache = paths::appDataDir() + QStringLiteral("/cache/grading");
  // The pass reads its table and its sky from image files, kept with the other caches: a
  // grading or a sky seen before costs nothing to set.
  if (gradingTableFor_ != state_.grading) {
    const QString file = gradingTableFile(*state_.grading, cache);
    if (file.isEmpty()) {
      // Without its table the pass would draw black: the view goes without grading.
      log::line(QStringLiteral("Renderer"), QStringLiteral("the grading table could not be written; no grading"));
      showGradingPass(false);
      setEnvEnum("tonemapMode", "TonemapModeLinear");
      return;
    }
    pass->setProperty("tableSource", QUrl::fromLocalFile(file));
    gradingTableFor_ = state_.grading;
  }
  if (state_.sky && gradingSkyFor_ != state_.skyPath) {
    int side = 0;
    const QString strip = skyStripFile(localPathOf(state_.skyPath), cache, &side);
    gradingSkyShown_ = !strip.isEmpty();
    // A sky that changes with height only is looked up by height: a fraction of the work of
    // finding the face and the place in it, in every pixel.
    const QString ramp = gradingSkyShown_ ? skyRampFile(strip) : QString();
    gradingSkyByHeight_ = !ramp.isEmpty();
    if (gradingSkyShown_) {
      pass->setProperty("skySource", QUrl::fromLocalFile(gradingSkyByHeight_ ? ramp : strip));
      pass->setProperty("skyFaceSize", side);
    } else {
      log::line(QStringLiteral("Renderer"), QStringLiteral("the sky could not be read for the grading pass; a plain background"));
    }
    gradingSkyFor_ = state_.skyPath;
    skyAimedAt_.reset();
  }
  const int sky = state_.sky && gradingSkyShown_ ? (gradingSkyByHeight_ ? 2 : 1) : 0;
  // The edge blend grades five samples a pixel: it waits while the camera moves.
  const bool edge = state_.aa.fxaa && !stepDown_;
  pass->setProperty("shaderUrl",
                    QUrl(QStringLiteral("qrc:/veltrisa/render/shaders/grading_%1%2.frag.qsb").arg(edge ? 1 : 0).arg(sky)));
  pass->setProperty("backdropUrl", QUrl(QStringLiteral("qrc:/veltrisa/render/shaders/backdrop_%1.frag.qsb").arg(sky)));
  pass->setProperty("backgroundAlpha", state_.sky ? 1.0 : state_.clearColor.w());
  showGradingPass(true);
  aimSky();
  aimGradedArea();
}

void Viewer::setGradedAreaFollowsParts(bool on) {
  gradedAreaFollowsParts_ = on;
  aimGradedArea();
  if (window_) window_->update();
}

// Where the drawn parts can be on screen: their bounds, projected, on whole pixels and a few
// more (the edge blend reads the next pixels; the edges' samples spread into them). All of
// the view when a bound reaches the eye's plane, or when the background is blended with what
// lies under the view (the pass and the background under it would both be blended there).
// Set with each camera step, in the frame of the step.
void Viewer::aimGradedArea() {
  QObject* pass = gradingPass();
  if (!pass || !gradingShown_) return;
  QVector4D area{0, 0, 1, 1};
  const QSize s = viewportSize();
  const std::optional<Mat4> view = cameraModel_.inverted();
  const bool opaque = state_.sky || state_.clearColor.w() >= 1;
  if (gradedAreaFollowsParts_ && opaque && view && s.width() > 0 && s.height() > 0) {
    if (drawnBoundsDirty_) {
      drawnBoundsDirty_ = false;
      drawnBounds_.clear();
      for (const auto& [id, e] : entities_) {
        if (!e.renderable || !e.box || !isDrawn(id)) continue;
        const Mat4 w = worldTransform(id);
        Vec3 lo{INFINITY, INFINITY, INFINITY}, hi{-INFINITY, -INFINITY, -INFINITY};
        for (int c = 0; c < 8; ++c) {
          const Vec3 h = e.box->halfExtent;
          const Vec3 p = w.transformPoint(e.box->centre + Vec3{c & 1 ? h.x : -h.x, c & 2 ? h.y : -h.y, c & 4 ? h.z : -h.z});
          lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
          hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
        drawnBounds_.emplace_back(lo, hi);
      }
    }
    const Mat4 toClip = projectionMatrix() * *view;
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    bool whole = false;
    for (const auto& [lo, hi] : drawnBounds_) {
      for (int c = 0; c < 8; ++c) {
        const Vec4 p = toClip * Vec4{c & 1 ? hi.x : lo.x, c & 2 ? hi.y : lo.y, c & 4 ? hi.z : lo.z, 1};
        if (!(p.w > zNear_)) {
          whole = true;
          break;
        }
        const double x = (p.x / p.w * 0.5 + 0.5) * s.width(), y = (0.5 - p.y / p.w * 0.5) * s.height();
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
      if (whole) break;
    }
    if (whole) {
      // all of the view
    } else if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) {
      area = QVector4D(0, 0, 0, 0);  // nothing drawn: background only
    } else {
      constexpr double kMargin = 3;  // pixels
      const double w = s.width(), h = s.height();
      const double l = std::clamp(std::floor(x0 - kMargin), 0.0, w), t = std::clamp(std::floor(y0 - kMargin), 0.0, h);
      const double r = std::clamp(std::ceil(x1 + kMargin), l, w), b = std::clamp(std::ceil(y1 + kMargin), t, h);
      area = QVector4D(float(l / w), float(t / h), float((r - l) / w), float((b - t) / h));
    }
  }
  if (area == gradedArea_) return;
  gradedArea_ = area;
  pass->setProperty("area", area);
}

// --- interaction quality ---

// Stepped down with occlusion or multisampling to leave out: the moving view draws. Without
// them the resting view draws all along (a moving view would only cost its targets).
bool Viewer::movingViewDrawn() const { return stepDown_ && restViewPasses(); }

bool Viewer::restViewPasses() const {
  return (state_.ao.enabled && state_.ao.intensity > 0) || state_.aa.msaa || state_.aa.taa;
}

bool Viewer::motionCostsPasses() const { return restViewPasses() || (state_.grading && state_.aa.fxaa); }

void Viewer::setInteractionQuality(bool on) {
  interactionQuality_ = on;
  if (!on && stepDown_) applyStepDown(false);
}

void Viewer::noteSceneMoved(bool cameraStep) {
  if (!interactionQuality_ || !active_ || !ready_) return;
  if (!restTimer_) {
    restTimer_ = new QTimer(this);
    restTimer_->setSingleShot(true);
    restTimer_->setTimerType(Qt::PreciseTimer);
    connect(restTimer_, &QTimer::timeout, this, [this] { cameraRested(); });
  }
  steps_->taken.fetch_add(1);
  settling_ = false;
  if (cameraStep) {
    if (!stepClock_.isValid()) stepClock_.start();
    restDelay_.step(stepClock_.elapsed());
  }
  // Parts arriving come in bursts with no pace of their own: they wait the full delay.
  restTimer_->start(cameraStep ? restDelay_.ms() : kRestDelayMs);
  if (!moving_) {
    moving_ = true;  // coarser levels while the camera moves
    updateDetailLevels();
    cullSheetsWhileMoving();
  }
  if (!stepDown_ && motionCostsPasses()) applyStepDown(true);
}

void Viewer::settle() {
  // Not at once: a camera step already queued (a gesture's last one) comes first.
  if (restTimer_ && restTimer_->isActive()) {
    settling_ = true;
    restTimer_->start(0);
  }
}

void Viewer::cameraRested() {
  if (!active_) return;
  // Unless the camera was settled, a step not on screen yet is no rest: the rest delay can
  // run out while that step's frame is still being drawn, or while the UI thread waits to
  // hand it over, with the next steps of a drag held up behind it; a full-quality frame then
  // would only hold up the drag further. The camera rests once a frame with the step is
  // shown and no step has come meanwhile.
  const quint64 last = steps_->taken.load();
  if (!std::exchange(settling_, false) && window_ && steps_->shown.load() < last) {
    detail::afterNextFrame(window_, this, [this, last] {
      if (steps_->taken.load() == last && !(restTimer_ && restTimer_->isActive())) cameraRested();
    });
    return;
  }
  if (moving_) {
    moving_ = false;
    updateDetailLevels();
    cullSheetsWhileMoving();
    if (!stepDown_ && window_) window_->update();
  }
  if (!stepDown_) return;
  applyStepDown(false);
  // The next frame synchronised from now on is the full-quality one.
  if (window_)
    detail::afterNextFrame(window_, this, [this] {
      ++fullQualityFrames_;
      emit fullQualityFrameDrawn();
    });
}

void Viewer::applyStepDown(bool down) {
  stepDown_ = down;
  // The moving view draws instead: its environment has no occlusion and no multisampling.
  // Each view keeps its targets, so none is made again at the switch.
  showView();
  rebuildEffects();  // the grading's edge blend waits too
  if (window_) window_->update();
}

void Viewer::setRenderQuality(const QString& level) { state_.renderQuality = level; }
void Viewer::setBloom(double strength) { state_.bloom = strength; }
void Viewer::setDithering(bool on) {
  state_.dithering = on;
  setRestEnv("aoDither", on);
}

}  // namespace veltrisa::render
