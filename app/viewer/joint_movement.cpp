#include "app/viewer/joint_movement.h"

#include <QPainter>
#include <QRegularExpression>
#include <QVariantMap>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/content/display_names.h"
#include "app/shell/app_localizations.h"
#include "app/shell/content_i18n.h"
#include "app/shell/painters.h"
#include "app/shell/language_settings.h"
#include "app/shell/root_navigator.h"
#include "app/viewer/atlas_viewer.h"
#include "app/viewer/highlights.h"
#include "app/viewer/model_controller.h"
#include "platform/log/log.h"

namespace veltrisa {

namespace {

using render::Vec3;

constexpr Rgba kTeal{0.1, 0.62, 0.56, 1.0};
constexpr Rgba kBlue{0.18, 0.3, 0.62, 1.0};

// The rig table names bone groups the catalog keeps as single bones.
QStringList expandBones(const QStringList& ids) {
  static const std::map<QString, QStringList> groups{
      {QStringLiteral("carpals"),
       {"scaphoid", "lunate", "triquetrum", "pisiform", "trapezium", "trapezoid", "capitate", "hamate"}},
      {QStringLiteral("midfoot"), {"navicular", "cuboid", "medial_cuneiform", "intermediate_cuneiform", "lateral_cuneiform"}},
      {QStringLiteral("ribs"), {"first_rib", "second_rib", "ribs_3_9", "ribs_10_12"}},
  };
  QStringList out;
  for (const QString& id : ids) {
    auto g = groups.find(id);
    if (g == groups.end())
      out << id;
    else
      out << g->second;
  }
  return out;
}

struct RigRow {
  const char* id;
  const char* bone;
  PivotAt at;
  Vec3 offset, axis;
  double from, to;
  QStringList moved;
  bool animated;
};

const QStringList kForearmHand{"radius", "ulna", "carpals", "metacarpals", "phalanges_hand"};
const QStringList kArm{"humerus", "radius", "ulna", "carpals", "metacarpals", "phalanges_hand"};
const QStringList kHand{"carpals", "metacarpals", "phalanges_hand"};
const QStringList kLeg{"femur", "tibia", "fibula", "patella", "talus", "calcaneus", "midfoot", "metatarsals", "phalanges_foot"};
const QStringList kShank{"tibia", "fibula", "patella", "talus", "calcaneus", "midfoot", "metatarsals", "phalanges_foot"};
const QStringList kFoot{"talus", "calcaneus", "midfoot", "metatarsals", "phalanges_foot"};

const std::vector<RigRow>& rigRows() {
  static const std::vector<RigRow> rows{
      {"elbow_flexion", "humerus", PivotAt::bottom, {0, 0.02, 0}, {1, 0, 0}, 0, -120, kForearmHand, true},
      {"elbow_extension", "humerus", PivotAt::bottom, {0, 0.02, 0}, {1, 0, 0}, -120, 0, kForearmHand, true},
      {"shoulder_abduction", "humerus", PivotAt::top, {0.012, -0.025, 0}, {0, 0, 1}, 0, -80, kArm, true},
      {"shoulder_adduction", "humerus", PivotAt::top, {0.012, -0.025, 0}, {0, 0, 1}, -80, 0, kArm, false},
      {"shoulder_flexion", "humerus", PivotAt::top, {0.012, -0.025, 0}, {1, 0, 0}, 0, -90, kArm, false},
      {"shoulder_extension", "humerus", PivotAt::top, {0.012, -0.025, 0}, {1, 0, 0}, 0, 45, kArm, false},
      {"shoulder_lateral_rotation", "humerus", PivotAt::centre, {0, 0, 0}, {0, 1, 0}, 0, -60, kArm, false},
      {"shoulder_medial_rotation", "humerus", PivotAt::centre, {0, 0, 0}, {0, 1, 0}, 0, 60, kArm, false},
      {"scapular_retraction", "scapula", PivotAt::centre, {0, 0, 0}, {0, 1, 0}, 0, -20, {"scapula"}, false},
      {"supination", "radius", PivotAt::centre, {0, 0, 0}, {0, 1, 0}, 60, -30, kHand, false},
      {"forearm_supination", "radius", PivotAt::centre, {0, 0, 0}, {0, 1, 0}, 60, -30, kHand, false},
      {"pronation", "radius", PivotAt::centre, {0, 0, 0}, {0, 1, 0}, -30, 60, kHand, false},
      {"wrist_flexion", "radius", PivotAt::bottom, {0, 0, 0}, {1, 0, 0}, 0, 60, kHand, false},
      {"wrist_extension", "radius", PivotAt::bottom, {0, 0, 0}, {1, 0, 0}, 0, -60, kHand, false},
      {"thumb_opposition", "carpals", PivotAt::centre, {0, 0, 0}, {0, 1, 0}, 0, 40, {"metacarpals"}, false},
      {"hip_flexion", "femur", PivotAt::top, {0.03, -0.03, 0}, {1, 0, 0}, 0, -90, kLeg, false},
      {"hip_extension", "femur", PivotAt::top, {0.03, -0.03, 0}, {1, 0, 0}, 0, 20, kLeg, false},
      {"hip_abduction", "femur", PivotAt::top, {0.03, -0.03, 0}, {0, 0, 1}, 0, -40, kLeg, false},
      {"hip_adduction", "femur", PivotAt::top, {0.03, -0.03, 0}, {0, 0, 1}, -40, 0, kLeg, false},
      {"hip_lateral_rotation", "femur", PivotAt::centre, {0, 0, 0}, {0, 1, 0}, 0, -45, kLeg, false},
      {"knee_extension", "femur", PivotAt::bottom, {0, 0.025, 0}, {1, 0, 0}, 110, 0, kShank, false},
      {"knee_flexion", "femur", PivotAt::bottom, {0, 0.025, 0}, {1, 0, 0}, 0, 110, kShank, false},
      {"ankle_dorsiflexion", "tibia", PivotAt::bottom, {0, 0, 0}, {1, 0, 0}, 0, -20, kFoot, false},
      {"ankle_plantarflexion", "tibia", PivotAt::bottom, {0, 0, 0}, {1, 0, 0}, 0, 40, kFoot, false},
      {"foot_inversion", "talus", PivotAt::centre, {0, 0, 0}, {0, 0, 1}, 0, 25, {"calcaneus", "midfoot", "metatarsals"}, false},
      {"foot_eversion", "talus", PivotAt::centre, {0, 0, 0}, {0, 0, 1}, 0, -15, {"calcaneus", "midfoot", "metatarsals"}, false},
      {"trunk_flexion", "lumbar_vertebrae", PivotAt::centre, {0, 0, 0}, {1, 0, 0}, 0, -40, {"ribs"}, false},
      {"trunk_extension", "lumbar_vertebrae", PivotAt::centre, {0, 0, 0}, {1, 0, 0}, 0, 25, {"ribs"}, false},
      {"trunk_lateral_flexion", "lumbar_vertebrae", PivotAt::centre, {0, 0, 0}, {0, 0, 1}, 0, -30, {"ribs"}, false},
      {"trunk_rotation", "lumbar_vertebrae", PivotAt::centre, {0, 0, 0}, {0, 1, 0}, 0, 35, {"ribs"}, false},
      {"neck_flexion", "cervical_vertebrae", PivotAt::bottom, {0, 0, 0}, {1, 0, 0}, 0, -45, {"mandible"}, false},
      {"neck_extension", "cervical_vertebrae", PivotAt::bottom, {0, 0, 0}, {1, 0, 0}, 0, 45, {"mandible"}, false},
      {"neck_rotation", "axis", PivotAt::centre, {0, 0, 0}, {0, 1, 0}, 0, 60, {"mandible"}, false},
      {"neck_lateral_flexion", "cervical_vertebrae", PivotAt::bottom, {0, 0, 0}, {0, 0, 1}, 0, -35, {"mandible"}, false},
      {"jaw_elevation", "mandible", PivotAt::top, {0, 0, 0}, {1, 0, 0}, 20, 0, {"mandible"}, false},
      {"jaw_depression", "mandible", PivotAt::top, {0, 0, 0}, {1, 0, 0}, 0, 20, {"mandible"}, false},
  };
  return rows;
}

Vec3 rotateAbout(const Vec3& v, const Vec3& unitAxis, double rad) {
  // Rodrigues' rotation formula.
  const double c = std::cos(rad), s = std::sin(rad);
  return v * c + unitAxis.cross(v) * s + unitAxis * (unitAxis.dot(v) * (1 - c));
}

const content::ModelPart* firstPartIn(const content::Bone& bone, Limb limb) {
  for (const content::ModelPart* p : bone.parts)
    if (p->limb == limb && p->side != BodySide::left && !p->context) return p;
  return nullptr;
}

}  // namespace

std::optional<JointRigEntry> movementRig(const QString& movementId) {
  for (const RigRow& r : rigRows()) {
    if (movementId != QLatin1String(r.id)) continue;
    JointRigEntry e;
    e.pivotBone = QString::fromLatin1(r.bone);
    e.pivotAt = r.at;
    e.pivotOffset = r.offset;
    e.axis = r.axis;
    e.fromAngle = r.from;
    e.toAngle = r.to;
    e.movedBones = r.moved;
    e.animated = r.animated;
    return e;
  }
  return std::nullopt;
}

Vec3 rigPivotPoint(const JointRigEntry& rig, const Vec3& lo, const Vec3& hi) {
  const double y = rig.pivotAt == PivotAt::top ? hi.y : rig.pivotAt == PivotAt::bottom ? lo.y : (lo.y + hi.y) / 2;
  return Vec3{(lo.x + hi.x) / 2, y, (lo.z + hi.z) / 2} + rig.pivotOffset;
}

std::vector<Vec3> motionPath(const Vec3& pivot, const Vec3& axis, const Vec3& reference, double fromDeg, double toDeg) {
  const Vec3 u = axis.normalized();
  const Vec3 arm = (reference - pivot) * 0.75;
  std::vector<Vec3> out;
  out.reserve(25);
  for (int j = 0; j <= 24; ++j) {
    const double deg = fromDeg + (toDeg - fromDeg) * j / 24.0;
    out.push_back(pivot + rotateAbout(arm, u, deg * std::numbers::pi / 180));
  }
  return out;
}

double easeInOutSine(double t) { return 0.5 - 0.5 * std::cos(std::numbers::pi * std::clamp(t, 0.0, 1.0)); }

render::Mat4 rotationAboutPivot(const Vec3& axis, const Vec3& pivot, double angleDeg) {
  const Vec3 u = axis.normalized();
  const double half = angleDeg * std::numbers::pi / 360;
  const double s = std::sin(half);
  const render::Mat4 r = render::Mat4::rotation(u.x * s, u.y * s, u.z * s, std::cos(half));
  return render::Mat4::translate(pivot) * r * render::Mat4::translate(pivot * -1.0);
}

double movingSideFraction(const Vec3& pivot, const Vec3& direction, const Vec3& lo, const Vec3& hi) {
  const Vec3 u = direction.normalized();
  double f = -1e300, g = 1e300;
  for (int k = 0; k < 8; ++k) {
    const Vec3 c{k & 1 ? hi.x : lo.x, k & 2 ? hi.y : lo.y, k & 4 ? hi.z : lo.z};
    const double p = (c - pivot).dot(u);
    f = std::max(f, p);
    g = std::min(g, p);
  }
  if (f <= 0 || f - g < 1e-6) return 0;
  return 0.9 * std::min(1.0, f / (f - g));
}

double movementPhase(qint64 elapsedMs) {
  const double s = double(((elapsedMs % 4200) + 4200) % 4200) / 1000;
  if (s < 1.6) return s / 1.6;
  if (s < 2.1) return 1;
  if (s < 3.7) return 1 - (s - 2.1) / 1.6;
  return 0;
}

bool textNamesBone(const QString& text, const content::Bone& bone) {
  if (bone.match.isEmpty() || text.isEmpty()) return false;
  QStringList words;
  for (const QString& w : bone.match) words << QRegularExpression::escape(w);
  const QRegularExpression re(QStringLiteral("\\b(") + words.join(QLatin1Char('|')) + QLatin1Char(')'),
                              QRegularExpression::CaseInsensitiveOption);
  return re.match(text).hasMatch();
}

namespace {
// The bones a text names, split into moved and not moved.
std::pair<int, int> namedBones(const QString& text, const std::vector<const content::Bone*>& bones, const QStringList& moved) {
  int in = 0, out = 0;
  for (const content::Bone* b : bones)
    if (textNamesBone(text, *b)) (moved.contains(b->id) ? in : out)++;
  return {in, out};
}
}  // namespace

std::vector<const content::Muscle*> musclesOnMovedBones(const std::vector<const content::Muscle*>& muscles,
                                                        const std::vector<const content::Bone*>& bones,
                                                        const QStringList& movedIds) {
  std::vector<const content::Muscle*> out;
  for (const content::Muscle* m : muscles) {
    const auto [oi, oo] = namedBones(m->origin, bones, movedIds);
    const auto [ii, io] = namedBones(m->insertion, bones, movedIds);
    if (oi + oo > 0 && ii + io > 0 && oo == 0 && io == 0) out.push_back(m);
  }
  return out;
}

std::vector<const content::Muscle*> musclesCrossingJoint(const std::vector<const content::Muscle*>& muscles,
                                                         const std::vector<const content::Bone*>& bones,
                                                         const QStringList& movedIds) {
  std::vector<const content::Muscle*> out;
  for (const content::Muscle* m : muscles) {
    const auto [oi, oo] = namedBones(m->origin, bones, movedIds);
    const auto [ii, io] = namedBones(m->insertion, bones, movedIds);
    (void)io;
    if (ii > 0 && (oi + oo == 0 || oo > 0)) out.push_back(m);
  }
  return out;
}

double movementViewDistance(Limb limb) {
  switch (limb) {
    case Limb::upper: return 0.66 * 1.6;
    case Limb::lower: return 0.66 * 2.3;
    case Limb::trunk: return 0.66 * 1.4;
    case Limb::headNeck: return 0.66 * 0.9;
  }
  return 0.66 * 1.6;
}

// --- the screen ---

JointMovementScreen::JointMovementScreen(QObject* parent) : QObject(parent) {
  timer_.setInterval(kTickMs);
  connect(&timer_, &QTimer::timeout, this, &JointMovementScreen::animationTick);
  connect(&ContentI18n::instance(), &ContentI18n::changed, this, &JointMovementScreen::movementChanged);
  connect(&LanguageSettings::instance(), &LanguageSettings::changed, this, &JointMovementScreen::movementChanged);
}

JointMovementScreen::~JointMovementScreen() { timer_.stop(); }

void JointMovementScreen::setMovementId(const QString& id) {
  if (id == movementId_) return;
  movementId_ = id;
  const content::BodyCatalog* body = content::BodyCatalog::instance();
  movement_ = body ? body->movementById(id) : nullptr;
  emit movementChanged();
}

QString JointMovementScreen::title() const { return movement_ ? movementName(movement_->id, movement_->name) : QString(); }

QString JointMovementScreen::rangeLabel() const {
  if (!movement_ || movement_->range.isEmpty()) return {};
  return ContentI18n::instance().translateText(movement_->joint) + QStringLiteral(" · ") +
         ContentI18n::instance().translateText(movement_->range);
}

QString JointMovementScreen::note() const {
  return movement_ ? translateTextOrNull(movement_->note).value_or(QString()) : QString();
}

QString JointMovementScreen::notShownText() const {
  if (!movement_) return {};
  const bool english = LanguageSettings::instance().optionCode() == QLatin1String("en");
  QStringList entries;
  std::set<QString> seen;
  for (const content::Muscle* m : acting()) {
    if (m->limb == movement_->limb || !seen.insert(m->id).second) continue;
    QString region = limbLabel(m->limb);
    if (english) region = region.toLower();
    entries << muscleName(m->id, m->name) + QStringLiteral(" (") + region + QLatin1Char(')');
  }
  if (entries.isEmpty()) return {};
  return catalogOf()->movementNotShownInModel(entries.join(QStringLiteral(", ")));
}

QVariantList JointMovementScreen::pills(const QStringList& ids) const {
  QVariantList out;
  for (const content::Muscle* m : musclesOf(ids))
    out << QVariantMap{{QStringLiteral("id"), m->id}, {QStringLiteral("name"), muscleName(m->id, m->name)}};
  return out;
}

std::vector<const content::Muscle*> JointMovementScreen::musclesOf(const QStringList& ids) const {
  std::vector<const content::Muscle*> out;
  const content::BodyCatalog* body = content::BodyCatalog::instance();
  if (!body) return out;
  for (const QString& id : ids)
    if (const content::Muscle* m = body->muscleById(id)) out.push_back(m);
  return out;
}

std::vector<const content::Muscle*> JointMovementScreen::acting() const {
  if (!movement_) return {};
  std::vector<const content::Muscle*> out = musclesOf(movement_->prime);
  for (const auto* m : musclesOf(movement_->synergists)) out.push_back(m);
  for (const auto* m : musclesOf(movement_->antagonists)) out.push_back(m);
  return out;
}

QVariantList JointMovementScreen::pathPoints() const {
  QVariantList out;
  if (!rig_) return out;
  for (const Vec3& p : rig_->path) out << QVariant::fromValue(QVector3D(float(p.x), float(p.y), float(p.z)));
  return out;
}

void JointMovementScreen::onViewerCreated(QObject* object) {
  auto* host = qobject_cast<AtlasViewerHost*>(object);
  if (host && host->controller()) onControllerReady(host->controller());
}

void JointMovementScreen::onControllerReady(ModelController* controller) {
  controller_ = controller;
  if (!controller) return;
  // The colours follow every file that arrives; the rig needs the bones, so it waits for them.
  connect(controller, &ModelController::assetRegistered, this, [this] {
    applyMovementColors();
    if (!rig_) {
      prepareRig();
      if (rig_ && !playing_) setPlaying(true);
    }
  });
  applyMovementColors();
  prepareRig();
  if (rig_) setPlaying(true);
}

void JointMovementScreen::applyMovementColors() {
  if (!controller_ || !movement_) return;
  PartLooks* looks = PartLooks::of(controller_);
  const auto act = acting();
  if (hideOthers_) {
    looks->isolateParts(act);
  } else {
    looks->showAll();
    looks->fadeParts(act);
  }
  std::vector<std::pair<const content::Muscle*, Rgba>> colours;
  for (const auto* m : musclesOf(movement_->antagonists)) colours.emplace_back(m, kBlue);
  for (const auto* m : musclesOf(movement_->synergists)) colours.emplace_back(m, kTeal);
  for (const auto* m : musclesOf(movement_->prime)) colours.emplace_back(m, kAmber);
  try {
    looks->applyColorRecord(colours);
  } catch (const std::exception& e) {
    log::line(QStringLiteral("JointMovement"), QStringLiteral("colours not shown: ") + QString::fromUtf8(e.what()));
  }
}

void JointMovementScreen::prepareRig() {
  if (rig_ || !controller_ || !movement_) return;
  const auto entry = movementRig(movement_->id);
  const content::BodyCatalog* body = content::BodyCatalog::instance();
  if (!entry || !body) return;
  const Limb limb = movement_->limb;
  const content::Bone* pivotBone = body->boneById(expandBones({entry->pivotBone}).value(0));
  const content::ModelPart* pivotPart = pivotBone ? firstPartIn(*pivotBone, limb) : nullptr;
  const auto box = pivotPart ? controller_->partBounds(pivotPart->id) : std::nullopt;
  if (!box) return;
  PreparedRig rig;
  rig.entry = *entry;
  rig.pivot = rigPivotPoint(*entry, box->min, box->max);
  const QStringList movedIds = expandBones(entry->movedBones);
  std::vector<const content::Bone*> moving;
  for (const QString& id : movedIds)
    if (const content::Bone* b = body->boneById(id)) moving.push_back(b);
  QStringList parts;
  for (const content::Bone* b : moving)
    for (const content::ModelPart* p : b->parts)
      if (p->limb == limb && p->side != BodySide::left) parts << p->id;
  std::vector<const content::Muscle*> limbMuscles;
  std::vector<const content::Bone*> allBones;
  for (const auto& m : body->muscles())
    if (m->limb == limb) limbMuscles.push_back(m.get());
  for (const auto& b : body->bones()) allBones.push_back(b.get());
  if (entry->animated)
    for (const content::Muscle* m : musclesOnMovedBones(limbMuscles, allBones, movedIds))
      for (const content::ModelPart* p : m->parts)
        if (p->side != BodySide::left && !parts.contains(p->id)) parts << p->id;
  std::optional<Vec3> reference;
  for (const content::Bone* b : moving) {
    if (const content::ModelPart* p = firstPartIn(*b, limb))
      if (auto rb = controller_->partBounds(p->id)) reference = rb->centre;
    break;
  }
  Vec3 ref = reference.value_or(rig.pivot + Vec3{0, -0.15, 0});
  if ((ref - rig.pivot).length() < 0.03) ref = rig.pivot + Vec3{0, 0, 0.12};
  if (entry->animated) {
    for (const content::Muscle* m : musclesCrossingJoint(limbMuscles, allBones, movedIds))
      for (const content::ModelPart* p : m->parts) {
        if (p->side == BodySide::left || parts.contains(p->id)) continue;
        const auto pb = controller_->partBounds(p->id);
        if (pb && movingSideFraction(rig.pivot, ref - rig.pivot, pb->min, pb->max) >= 0.72)
          rig.followers.push_back({1.0, {p->id}});
      }
  }
  rig.path = motionPath(rig.pivot, entry->axis, ref, entry->fromAngle, entry->toAngle);
  if (entry->animated) rig.movingParts = parts;
  rig_ = std::move(rig);
  emit rigChanged();
}

qint64 JointMovementScreen::elapsed() const { return clock_ ? clock_() : watch_.elapsed(); }

void JointMovementScreen::setPlaying(bool on) {
  timer_.stop();
  playing_ = on;
  if (on) {
    watch_.restart();
    timer_.start();
  } else {
    watch_.invalidate();
    if (controller_) {
      restoreTransforms();
      PartLooks* looks = PartLooks::of(controller_);
      looks->shiftAmberTint(kAmber);
      looks->setGlowGain(kAmber, 1);
    }
  }
  emit playingChanged();
}

void JointMovementScreen::toggleHideOthers() {
  hideOthers_ = !hideOthers_;
  emit hideOthersChanged();
  applyMovementColors();
}

void JointMovementScreen::openMuscle(const QString& muscleId) {
  RootNavigator::instance().pushRoute(QStringLiteral("muscle"), {{QStringLiteral("itemId"), muscleId}});
}

void JointMovementScreen::animationTick() {
  if (busy_ || !playing_) return;
  busy_ = true;
  try {
    applyPose(movementPhase(elapsed()));
  } catch (const std::exception& e) {
    log::line(QStringLiteral("JointMovement"), QStringLiteral("tick dropped: ") + QString::fromUtf8(e.what()));
  }
  busy_ = false;
}

void JointMovementScreen::applyPose(double t) {
  if (!controller_ || !rig_) return;
  const double x = easeInOutSine(t);
  const JointRigEntry& e = rig_->entry;
  const double angle = e.fromAngle + (e.toAngle - e.fromAngle) * x;
  if (!rig_->movingParts.isEmpty()) transformParts(rig_->movingParts, rotationAboutPivot(e.axis, rig_->pivot, angle));
  for (const auto& [ratio, parts] : rig_->followers) transformParts(parts, rotationAboutPivot(e.axis, rig_->pivot, angle * ratio));
  const double s = 0.55 * std::sin(std::numbers::pi * x);
  PartLooks* looks = PartLooks::of(controller_);
  looks->shiftAmberTint({1.0, 0.72 + 0.28 * s, 0.05 + 0.7 * s, 1.0});
  looks->setGlowGain(kAmber, 1 + s);
  controller_->requestFrame();
}

// Every pose is made from the part's first transform, so poses never add up. The rotation is
// about a world point; a part's own transform sits below its file's placement.
void JointMovementScreen::transformParts(const QStringList& ids, const render::Mat4& world) {
  render::Viewer* v = controller_ ? controller_->viewer() : nullptr;
  if (!v) return;
  for (const QString& id : ids) {
    if (controller_->disposed()) return;
    const auto entity = controller_->entityOfPart(id);
    if (!entity) continue;
    auto saved = moved_.find(id);
    if (saved == moved_.end()) saved = moved_.emplace(id, v->localTransform(*entity)).first;
    const auto localInv = v->localTransform(*entity).inverted();
    if (!localInv) continue;
    const render::Mat4 parent = v->worldTransform(*entity) * *localInv;
    const auto parentInv = parent.inverted();
    if (!parentInv) continue;
    controller_->setPartTransform(id, *parentInv * world * parent * saved->second);
  }
}

void JointMovementScreen::restoreTransforms() {
  if (!controller_) return;
  for (const auto& [id, local] : moved_) {
    if (controller_->disposed()) break;
    controller_->setPartTransform(id, local);
  }
  moved_.clear();
  controller_->requestFrame();
}

// --- the path over the view ---

MovementPathTrail::MovementPathTrail(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void MovementPathTrail::setPoints(const QVariantList& p) {
  points_ = p;
  screen_.clear();
  for (const QVariant& v : p) {
    const QVariantMap m = v.toMap();
    if (m.contains(QStringLiteral("x"))) screen_.emplace_back(m.value(QStringLiteral("x")).toDouble(), m.value(QStringLiteral("y")).toDouble());
  }
  emit pointsChanged();
  update();
}

void MovementPathTrail::paint(QPainter* painter) {
  painter->setRenderHint(QPainter::Antialiasing);
  paintArrowTrail(*painter, screen_);
}

}  // namespace veltrisa
