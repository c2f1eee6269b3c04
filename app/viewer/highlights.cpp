#include "app/viewer/highlights.h"

#include <QMetaProperty>

#include <QFile>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "app/viewer/render_idle_controller.h"
#include "platform/files/paths.h"
#include "platform/log/log.h"

namespace veltrisa {

QString colorKey(std::span<const double> colour) {
  QStringList parts;
  for (double v : colour) parts << QString::number(v, 'f', 4);
  return parts.join(QLatin1Char(','));
}

HighlightStyle HighlightStyle::forColor(const Rgba& colour) {
  const QString key = colorKey(colour);
  if (key == colorKey(kAmber)) return {{1.0, 0.86, 0.22, 1.0}, Rgb{0.62, 0.46, 0.04}, Rgb{0.55, 0.5, 0.3}, 2.5};
  if (key == colorKey(kAnswerGreen)) return {{0.2, 0.8, 0.45, 1.0}, Rgb{0.05, 0.36, 0.14}, Rgb{0.3, 0.55, 0.4}, 2.5};
  return {colour, std::nullopt, std::nullopt, 2.5};
}

bool colorGlows(const Rgba& colour) { return HighlightStyle::forColor(colour).emissive.has_value(); }

bool hasGlowingColor(const std::vector<Rgba>& colours) {
  return std::any_of(colours.begin(), colours.end(), colorGlows);
}

Rgba defaultPartColor(const ScenePart& part) {
  if (part.colour && part.colour->size() >= 3) return {(*part.colour)[0], (*part.colour)[1], (*part.colour)[2], 1.0};
  return part.system == BodySystem::bone ? kBoneDefault : kOtherDefault;
}

bool matchesDefaultColor(const ScenePart& part, const Rgba& colour) {
  const Rgba d = defaultPartColor(part);
  for (int k = 0; k < 3; ++k)
    if (!(std::abs(d[k] - colour[k]) < 1e-4)) return false;
  return true;
}

double fadeAlpha(bool darkBackground) { return darkBackground ? 0.07 : 0.16; }

double pulseGain(double t) {
  if (!(t > 0 && t < 1)) return 1;
  const double s = std::sin(3 * std::numbers::pi * t);
  return 1 + 1.6 * s * s * (1 - t);
}

QString vertexWhiteKey() { return QStringLiteral("vc|") + colorKey(kUntinted); }

// --- the looks of one controller ---

PartLooks* PartLooks::of(ModelController* controller) {
  if (auto* existing = controller->findChild<PartLooks*>(QString(), Qt::FindDirectChildrenOnly)) return existing;
  return new PartLooks(controller);
}

PartLooks::PartLooks(ModelController* controller) : QObject(controller), controller_(controller) {
  pulseTimer_.setInterval(kPulseTickMs);
  connect(&pulseTimer_, &QTimer::timeout, this, [this] { pulseTick(); });
  sectionReleaseTimer_.setSingleShot(true);
  sectionReleaseTimer_.setInterval(kSectionReleaseMs);
  connect(&sectionReleaseTimer_, &QTimer::timeout, this, [this] { clearSection(); });
  connect(controller, &ModelController::partRegistered, this, &PartLooks::onPartRegistered);
  // Parts of a file loaded in focus mode fade like the parts that were there before.
  connect(controller, &ModelController::assetRegistered, this, [this] {
    if (!gone() && (focusMode_ || !userFaded_.empty())) refreshFade();
  });
  connect(controller, &ModelController::releasing, this, [this] {
    if (!sectionCut_) clearSection();
  });
  connect(controller, &ModelController::disposing, this, &PartLooks::teardown);
}

void PartLooks::teardown() {
  pulseTimer_.stop();
  sectionReleaseTimer_.stop();
  std::set<render::MaterialInstance*> instances;
  for (const auto& [k, m] : highlightMaterials_) instances.insert(m);
  for (const auto& [k, m] : fadeMaterials_) instances.insert(m);
  for (const auto& [k, m] : standardMaterials_) instances.insert(m);
  std::vector<std::shared_ptr<render::Material>> compiled;
  for (const auto& m : {sectionMaterial_, sectionMaterialVc_, highlightMaterial_})
    if (m) compiled.push_back(m);
  highlightMaterial_.reset();
  tintedMuscles_.clear();
  muscleTint_ = false;
  if (instances.empty() && compiled.empty()) return;
  render::Viewer* v = viewer();
  if (v && controller_) {
    std::set<QString> restore(coloredParts_.begin(), coloredParts_.end());
    restore.insert(fadedNow_.begin(), fadedNow_.end());
    if (sectionCut_)
      for (const ScenePart* p : controller_->allParts())
        if (p) restore.insert(p->id);
    for (const QString& id : restore) {
      const auto e = controller_->entityOfPart(id);
      render::MaterialInstance* file = controller_->fileMaterialOf(id);
      if (e && file) v->setMaterial(*e, file);
    }
  }
  coloredParts_.clear();
  partColors_.clear();
  fadedNow_.clear();
  userFaded_.clear();
  highlightMaterials_.clear();
  fadeMaterials_.clear();
  standardMaterials_.clear();
  ownStandardColours_.clear();
  sectionCut_.reset();
  sectionMaterial_.reset();
  sectionMaterialVc_.reset();
  if (!v) return;
  for (render::MaterialInstance* m : instances) v->destroyInstance(m);
  for (const auto& m : compiled) v->destroyMaterial(m);
}

bool PartLooks::gone() const { return !controller_ || controller_->disposed() || !controller_->viewer(); }
render::Viewer* PartLooks::viewer() const { return controller_ ? controller_->viewer() : nullptr; }
const ScenePart* PartLooks::part(const QString& id) const {
  return controller_ ? controller_->catalog()->part(id) : nullptr;
}

void PartLooks::setOn(const QString& id, render::MaterialInstance* m) {
  const auto e = controller_->entityOfPart(id);
  if (!e || !m || !viewer()) return;
  if (!viewer()->isRenderable(*e)) {
    log::line(QStringLiteral("PartLooks"), QStringLiteral("part ") + id + QStringLiteral(" is not renderable"));
    return;
  }
  // A mesh its file draws from both sides (one that is not closed) keeps that in every look.
  render::MaterialInstance* file = controller_->fileMaterialOf(id);
  if (file && file != m && file->object() && m->object()) {
    const QMetaObject* meta = file->object()->metaObject();
    const int at = meta->indexOfProperty("cullMode");
    if (at >= 0) {
      const QMetaProperty cull = meta->property(at);
      const int none = cull.enumerator().keyToValue("NoCulling");
      // Only ever widened: a look shared with closed meshes costs nothing but a few hidden faces.
      if (none >= 0 && cull.read(file->object()).toInt() == none) m->object()->setProperty("cullMode", none);
    }
  }
  viewer()->setMaterial(*e, m);
}

// A part whose file comes in later gets what it would wear had it been there: its fade,
// its colour or section instance, the muscle tint of its file material.
void PartLooks::onPartRegistered(const QString& id) {
  if (gone()) return;
  const ScenePart* p = part(id);
  if (!p) return;
  tintedMuscles_.erase(id);  // a reloaded file brings a fresh file material
  if (muscleTint_ && p->system == BodySystem::muscle) setPartTint(id, true);
  try {
    if (fadedNow_.count(id)) {
      setOn(id, fadeMaterialFor(*p));
      return;
    }
    const auto colour = partColors_.find(id);
    if (sectionCut_ || (colour != partColors_.end() && !matchesDefaultColor(*p, colour->second)))
      setOn(id, materialFor(id));
  } catch (const std::exception& e) {
    log::line(QStringLiteral("PartLooks"), QString::fromUtf8(e.what()));
  }
}

std::shared_ptr<render::Material> PartLooks::loadMaterial(const QString& path) {
  QFile f(paths::assetPath(path.mid(7)));  // "assets/..." in the bundle
  const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  auto made = viewer()->createMaterial(bytes);
  if (auto* error = std::get_if<QString>(&made)) throw std::runtime_error((path + ": " + *error).toStdString());
  return std::get<std::shared_ptr<render::Material>>(made);
}

// --- colours ---

void PartLooks::applyColors(const ColourMap& map, bool pulse) {
  if (gone()) return;
  std::set<QString> keys;
  for (const auto& [id, c] : map) keys.insert(id);
  std::vector<QString> dropped;
  for (const QString& id : coloredParts_)
    if (!keys.count(id)) dropped.push_back(id);
  coloredParts_.clear();
  partColors_.clear();
  for (const auto& [id, c] : map) {
    if (!partColors_.count(id)) coloredParts_.push_back(id);
    partColors_[id] = c;
  }
  for (const QString& id : dropped) {
    const ScenePart* p = part(id);
    if (!p) throw std::invalid_argument(("no model part " + id).toStdString());
    applyPartColor(id, defaultPartColor(*p));
    if (const auto e = controller_->entityOfPart(id); e && viewer()) viewer()->setFullDetail(*e, false);
  }
  // A coloured part is looked at closely: drawn in full detail while it stays coloured.
  for (const auto& [id, c] : map) {
    const ScenePart* p = part(id);
    if (const auto e = controller_->entityOfPart(id); e && viewer() && p)
      viewer()->setFullDetail(*e, !matchesDefaultColor(*p, c));
  }
  std::vector<Rgba> colours;
  for (const auto& [id, c] : map) {
    applyPartColor(id, c);
    colours.push_back(c);
  }
  setMuscleTint(hasGlowingColor(colours));
  if (pulse) {
    std::set<QString> seen;
    for (const Rgba& c : colours)
      if (seen.insert(colorKey(c)).second) pulseGroup(c);
  }
  controller_->requestFrame();
}

void PartLooks::applyColorRecord(const std::vector<std::pair<const content::Muscle*, Rgba>>& colours) {
  ColourMap map;
  std::map<QString, size_t> at;
  for (const auto& [muscle, colour] : colours) {
    if (!muscle) continue;
    for (const content::ModelPart* p : muscle->parts) {
      if (!p) continue;
      if (auto it = at.find(p->id); it != at.end()) {
        map[it->second].second = colour;
      } else {
        at[p->id] = map.size();
        map.emplace_back(p->id, colour);
      }
    }
  }
  applyColors(map, false);
}

void PartLooks::applyPartColor(const QString& id, const Rgba& colour) {
  if (gone() || !controller_->entityOfPart(id) || !part(id) || fadedNow_.count(id)) return;
  setOn(id, materialFor(id, colour));
}

render::MaterialInstance* PartLooks::materialFor(const QString& id, std::optional<Rgba> colour) {
  const ScenePart* p = part(id);
  if (!p || gone()) return nullptr;
  if (!colour)
    if (auto it = partColors_.find(id); it != partColors_.end()) colour = it->second;
  const bool isDefault = !colour || matchesDefaultColor(*p, *colour);
  if (sectionCut_) return standardMaterialFor(*p, isDefault ? std::nullopt : colour);
  if (isDefault) {
    const auto e = controller_->entityOfPart(id);
    return e ? controller_->fileMaterialOf(id) : nullptr;
  }
  return highlightMaterialFor(*colour);
}

render::MaterialInstance* PartLooks::highlightMaterialFor(const Rgba& colour) {
  const QString key = colorKey(colour);
  if (auto it = highlightMaterials_.find(key); it != highlightMaterials_.end()) return it->second;
  const std::shared_ptr<render::Material> compiled = highlightMaterial();
  const HighlightStyle style = HighlightStyle::forColor(colour);
  render::MaterialInstance* m = viewer()->createInstance(compiled);
  if (!m) throw std::runtime_error("the highlight material has no instance");
  const Rgb em = style.emissive.value_or(Rgb{0, 0, 0});
  const Rgb rim = highlightLook(currentHighlightVariant).rim ? style.rimColor.value_or(Rgb{0, 0, 0}) : Rgb{0, 0, 0};
  m->setFloat4(QStringLiteral("baseColorFactor"), style.baseColor[0], style.baseColor[1], style.baseColor[2], style.baseColor[3]);
  m->setFloat(QStringLiteral("roughnessFactor"), 0.45);
  m->setFloat3(QStringLiteral("emissive"), em[0], em[1], em[2]);
  m->setFloat3(QStringLiteral("rimColor"), rim[0], rim[1], rim[2]);
  m->setFloat(QStringLiteral("rimPower"), style.rimPower);
  highlightMaterials_[key] = m;
  return m;
}

std::shared_ptr<render::Material> PartLooks::highlightMaterial() {
  if (highlightError_) throw std::runtime_error(highlightError_->toStdString());
  if (!highlightMaterial_) {
    if (gone()) throw std::runtime_error("the viewer is gone");
    try {
      highlightMaterial_ = loadMaterial(QStringLiteral("assets/materials/highlight.filamat"));
    } catch (const std::exception& e) {
      highlightError_ = QString::fromUtf8(e.what());  // every later use sees the same failure
      throw;
    }
  }
  return highlightMaterial_;
}

Rgba PartLooks::fileColourOf(const ScenePart& p) {
  if (auto it = fileColours_.find(p.id); it != fileColours_.end()) return it->second;
  render::MaterialInstance* m = controller_ ? controller_->fileMaterialOf(p.id) : nullptr;
  const auto v = m ? m->param(QStringLiteral("baseColorFactor")) : std::nullopt;
  if (!v) return defaultPartColor(p);
  const Rgba c{v->x(), v->y(), v->z(), v->w()};
  fileColours_[p.id] = c;
  return c;
}

namespace {
Rgba tinted(const Rgba& c, bool on) {
  if (!on) return c;
  return {c[0] * kMuscleTint[0], c[1] * kMuscleTint[1], c[2] * kMuscleTint[2], c[3]};
}
}  // namespace

render::MaterialInstance* PartLooks::standardMaterialFor(const ScenePart& p, std::optional<Rgba> colour) {
  if (gone()) return nullptr;
  const bool muscle = p.system == BodySystem::muscle;
  const bool own = !colour && (p.system == BodySystem::bone || muscle);
  // Meshes coloured per vertex share one instance whose base multiplies their colours;
  // meshes coloured by their file material keep that colour in an instance of its own.
  const auto entity = controller_->entityOfPart(p.id);
  const bool vc = own && (!entity || viewer()->hasVertexColours(*entity));
  const Rgba c = colour ? *colour : vc ? (muscle ? kUntinted : defaultPartColor(p)) : own ? fileColourOf(p) : defaultPartColor(p);
  // Roughness follows bone or not and the cap follows an uncoloured muscle, so the system
  // is part of the key: two systems never share one set of values.
  const StandardKey key{vc, colorKey(c), p.system, own};
  if (auto it = standardMaterials_.find(key); it != standardMaterials_.end()) return it->second;
  if (!sectionMaterial_) return nullptr;
  render::MaterialInstance* m = viewer()->createInstance(vc ? sectionMaterialVc_ : sectionMaterial_);
  if (!m) return nullptr;
  const std::optional<HighlightStyle> style = colour ? std::optional(HighlightStyle::forColor(*colour)) : std::nullopt;
  const bool white = vc && key.colour == colorKey(kUntinted);
  if (own && muscle && !vc) ownStandardColours_[key] = c;
  const Rgba base = white && muscleTint_ ? kMuscleTint
                    : own && muscle && !vc ? tinted(c, muscleTint_)
                    : style                ? style->baseColor
                                           : c;
  m->setFloat4(QStringLiteral("baseColorFactor"), base[0], base[1], base[2], 1.0);
  const Rgb em = style && style->emissive ? *style->emissive : Rgb{0, 0, 0};
  m->setFloat3(QStringLiteral("emissive"), em[0], em[1], em[2]);
  m->setFloat(QStringLiteral("roughnessFactor"), p.system == BodySystem::bone ? 0.6 : 0.5);
  const Rgba cap = muscle && !colour ? kOtherDefault : base;
  m->setFloat3(QStringLiteral("capColor"), 0.8 * cap[0], 0.8 * cap[1], 0.8 * cap[2]);
  applySectionPlaneTo(m);
  standardMaterials_[key] = m;
  return m;
}

void PartLooks::setMuscleTint(bool on) {
  if (gone()) return;
  muscleTint_ = on;
  std::set<QString> wanted;
  if (on)
    for (const ScenePart* p : controller_->allParts())
      if (p && p->system == BodySystem::muscle) wanted.insert(p->id);
  for (const QString& id : wanted)
    if (!tintedMuscles_.count(id)) setPartTint(id, true);
  const std::set<QString> wasTinted = tintedMuscles_;
  for (const QString& id : wasTinted)
    if (!wanted.count(id)) setPartTint(id, false);
  for (const auto& [key, m] : standardMaterials_) {
    if (key.vertexColoured && key.colour == colorKey(kUntinted)) {
      const Rgba b = on ? kMuscleTint : kUntinted;
      m->setFloat4(QStringLiteral("baseColorFactor"), b[0], b[1], b[2], b[3]);
    } else if (auto own = ownStandardColours_.find(key); own != ownStandardColours_.end()) {
      const Rgba b = tinted(own->second, on);
      m->setFloat4(QStringLiteral("baseColorFactor"), b[0], b[1], b[2], 1.0);
    }
  }
}

void PartLooks::setPartTint(const QString& id, bool on) {
  if (gone()) return;
  render::MaterialInstance* m = controller_->fileMaterialOf(id);
  const ScenePart* p = part(id);
  if (!m || !p) return;
  // The tint multiplies the file's own colour: white for vertex-coloured meshes, the
  // material's colour otherwise, which switching the tint off gives back.
  const Rgba b = tinted(fileColourOf(*p), on);
  m->setFloat4(QStringLiteral("baseColorFactor"), b[0], b[1], b[2], b[3]);
  if (on) tintedMuscles_.insert(id);
  else tintedMuscles_.erase(id);
}

void PartLooks::setGlowGain(const Rgba& colour, double gain) {
  const HighlightStyle style = HighlightStyle::forColor(colour);
  if (!style.emissive || gone()) return;
  const QString key = colorKey(colour);
  std::vector<render::MaterialInstance*> targets;
  if (auto it = highlightMaterials_.find(key); it != highlightMaterials_.end()) targets.push_back(it->second);
  for (const auto& [k, m] : standardMaterials_)
    if (!k.vertexColoured && !k.own && k.colour == key) targets.push_back(m);
  const Rgb& e = *style.emissive;
  for (render::MaterialInstance* m : targets) m->setFloat3(QStringLiteral("emissive"), e[0] * gain, e[1] * gain, e[2] * gain);
  RenderIdleController::instance().wake();
}

void PartLooks::shiftAmberTint(const Rgba& c) {
  auto it = highlightMaterials_.find(colorKey(kAmber));
  if (it == highlightMaterials_.end() || gone()) return;
  auto cl = [](double v) { return std::clamp(v, 0.0, 1.0); };
  it->second->setFloat4(QStringLiteral("baseColorFactor"), cl(1.0 + c[0] - 1.0), cl(0.86 + c[1] - 0.72),
                        cl(0.22 + c[2] - 0.05), c[3]);
  RenderIdleController::instance().wake();
}

qint64 PartLooks::pulseNow() const { return pulseClock_ ? pulseClock_() : pulseWatch_.elapsed(); }

void PartLooks::pulseGroup(const Rgba& colour) {
  if (!colorGlows(colour) || gone()) return;
  pulseTimer_.stop();
  pulseColour_ = colour;
  pulseWatch_.start();
  pulseStart_ = pulseNow();
  pulseTimer_.start();
}

void PartLooks::pulseTick() {
  if (gone()) {
    pulseTimer_.stop();
    return;
  }
  const double t = double(pulseNow() - pulseStart_) / kPulseMs;
  if (t >= 1) pulseTimer_.stop();
  setGlowGain(pulseColour_, pulseGain(t));
}

// --- fading, hiding, isolation ---

void PartLooks::setFaded(const std::set<QString>& ids) {
  userFaded_ = ids;
  refreshFade();
}

std::set<QString> PartLooks::fadedByFocus() const {
  std::set<QString> out;
  if (!focusMode_ || !controller_) return out;
  for (const ScenePart* p : controller_->allParts()) {
    if (!p || focusParts_.count(p->id)) continue;
    if (focusParts_.empty() && p->system == BodySystem::bone) continue;
    out.insert(p->id);
  }
  return out;
}

void PartLooks::setFocus(bool on, std::set<QString> parts) {
  focusMode_ = on;
  focusParts_ = std::move(parts);
  refreshFade();
}

void PartLooks::refreshFade() {
  if (gone()) return;
  std::set<QString> wanted = userFaded_;
  for (const QString& id : fadedByFocus()) wanted.insert(id);
  // The instances first: when the renderer cannot make one nothing has changed yet.
  std::vector<std::pair<QString, render::MaterialInstance*>> fades;
  for (const QString& id : wanted)
    if (!fadedNow_.count(id) && controller_->entityOfPart(id))
      if (const ScenePart* p = part(id)) fades.emplace_back(id, fadeMaterialFor(*p));
  const std::set<QString> leaving = [&] {
    std::set<QString> out;
    for (const QString& id : fadedNow_)
      if (!wanted.count(id)) out.insert(id);
    return out;
  }();
  fadedNow_ = wanted;
  for (const QString& id : leaving) setOn(id, materialFor(id));
  for (const auto& [id, m] : fades) setOn(id, m);
  controller_->requestFrame();
}

render::MaterialInstance* PartLooks::fadeMaterialFor(const ScenePart& p) {
  // One instance per system, made and stored in one step: fades of a system started
  // together all find the first one.
  if (auto it = fadeMaterials_.find(p.system); it != fadeMaterials_.end()) return it->second;
  render::MaterialInstance* m = viewer() ? viewer()->createStandardInstance(true) : nullptr;
  if (!m || !m->object()) throw std::runtime_error("the renderer made no fade material");
  const Rgba c = defaultPartColor(p);
  const auto& dark = controller_->services().profile.darkBackground;
  m->setFloat4(QStringLiteral("baseColorFactor"), c[0], c[1], c[2], fadeAlpha(dark ? dark() : true));
  m->setFloat(QStringLiteral("metallicFactor"), 0);
  m->setFloat(QStringLiteral("roughnessFactor"), 0.7);
  fadeMaterials_[p.system] = m;
  return m;
}

void PartLooks::fadeParts(const std::set<QString>& keepIds) {
  if (gone()) return;
  std::set<QString> ids;
  for (const ScenePart* p : controller_->allParts())
    if (p && p->system == BodySystem::muscle && !keepIds.count(p->id)) ids.insert(p->id);
  setFaded(ids);
}

namespace {
std::set<QString> partIdsOf(const std::vector<const content::Muscle*>& muscles) {
  std::set<QString> ids;
  for (const content::Muscle* m : muscles)
    if (m)
      for (const content::ModelPart* p : m->parts)
        if (p) ids.insert(p->id);
  return ids;
}
}  // namespace

void PartLooks::fadeParts(const std::vector<const content::Muscle*>& muscles) { fadeParts(partIdsOf(muscles)); }
void PartLooks::isolateParts(const std::vector<const content::Muscle*>& muscles) { isolateParts(partIdsOf(muscles)); }

void PartLooks::hideParts(const std::set<QString>& ids) {
  if (gone()) return;
  std::set<QString> hidden = controller_->hiddenParts();
  for (const QString& id : ids)
    if (controller_->entityOfPart(id)) hidden.insert(id);
  controller_->setHiddenParts(std::move(hidden));  // relayers, updates the scene membership and asks for a frame
}

void PartLooks::showAll() {
  if (gone()) return;
  for (const QString& id : controller_->hiddenParts())
    if (!part(id)) throw std::invalid_argument(("no model part " + id).toStdString());
  controller_->setHiddenParts({});
  setFaded({});
}

void PartLooks::isolateParts(const std::set<QString>& keepIds) {
  if (gone()) return;
  showAll();
  std::set<QString> ids;
  for (const ScenePart* p : controller_->allParts())
    if (p && p->system == BodySystem::muscle && !keepIds.count(p->id)) ids.insert(p->id);
  hideParts(ids);
}

}  // namespace veltrisa
