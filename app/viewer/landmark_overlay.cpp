#include "app/viewer/landmark_overlay.h"

#include <QVariantMap>
#include <algorithm>
#include <map>
#include <set>

#include "app/content/body_catalog.h"
#include "app/content/display_names.h"
#include "app/viewer/model_controller.h"

namespace veltrisa {

QString landmarkKey(const content::LandmarkPoint& point) {
  const content::LandmarkBone* owner = point.owner;
  const QString bone = owner && owner->bone ? owner->bone->id : QString();
  const QString group = owner ? owner->name : QString();
  QString key = bone + '/' + group + '/' + point.label.value_or(group) + '/' + point.part + '/' + QString::number(point.index);
  if (point.female) key += QStringLiteral("/f");
  return key;
}

QString landmarkLabelText(const content::LandmarkPoint& point) {
  const QString english = point.label.value_or(point.owner ? point.owner->name : QString());
  return translateTextOrNull(english).value_or(english);
}

double landmarkLabelWidth(const QString& text) { return std::clamp(text.size() * 6.4 + 16, 40.0, 170.0); }

const std::vector<const content::LandmarkPoint*>& allLandmarks(const content::LandmarkCatalog& landmarks, bool female) {
  // Built once per catalog and sex: the layer asks on every selection change.
  static std::map<std::pair<const content::LandmarkCatalog*, bool>, std::vector<const content::LandmarkPoint*>> cache;
  auto [it, fresh] = cache.try_emplace({&landmarks, female});
  if (fresh)
    for (const auto& [bone, groups] : landmarks.byBone())
      for (const auto& g : groups)
        for (const auto& p : female ? g->femalePoints : g->points) it->second.push_back(p.get());
  return it->second;
}

bool isBonePart(const content::BodyCatalog* body, const QString& selectedPart) {
  const content::ModelPart* part = body && !selectedPart.isEmpty() ? body->part(selectedPart) : nullptr;
  return part && part->bone;
}

std::vector<const content::LandmarkPoint*> selectedBoneLandmarks(const content::LandmarkCatalog& landmarks,
                                                                 const content::BodyCatalog* body,
                                                                 const QString& selectedPart, bool female) {
  if (!isBonePart(body, selectedPart)) return {};
  const content::ModelPart* part = body->part(selectedPart);
  std::set<QString> ids;
  for (const content::ModelPart* p : part->bone->parts)
    if (p && (p->side == BodySide::mid || p->side == part->side || part->side == BodySide::mid)) ids.insert(p->id);
  if (ids.size() > 3) ids = {part->id};
  std::vector<const content::LandmarkPoint*> out;
  for (const content::LandmarkBone* g : landmarks.groupsOf(part->bone->id))
    for (const auto& p : female ? g->femalePoints : g->points)
      if (ids.count(p->part)) out.push_back(p.get());
  return out;
}

std::vector<LandmarkMarker> chooseLandmarkMarkers(std::vector<LandmarkMarker> main, std::vector<LandmarkMarker> extra,
                                                  double width, double height, bool zoomedIn, int maxMain,
                                                  int maxExtra) {
  const QPointF centre(width / 2, height / 2);
  auto order = [](const LandmarkMarker& m) {
    return m.selected ? 0 : 2 * m.rank + (m.backFacing || m.occluded ? 1 : 0);
  };
  auto fromCentre = [&](const LandmarkMarker& m) {
    const QPointF d = m.point - centre;
    return d.x() * d.x() + d.y() * d.y();
  };
  auto sortByOrder = [&](std::vector<LandmarkMarker>& v) {
    std::stable_sort(v.begin(), v.end(), [&](const LandmarkMarker& a, const LandmarkMarker& b) {
      const int oa = order(a), ob = order(b);
      return oa != ob ? oa < ob : fromCentre(a) < fromCentre(b);
    });
  };
  // The selected landmark sorts first, so the count limit never keeps it out.
  sortByOrder(main);
  PlaceLabelOptions<LandmarkMarker> options;
  options.alwaysPlace = [](const LandmarkMarker& m) { return m.selected; };
  std::vector<LandmarkMarker> taken = placeLabels(main, maxMain, options);
  if (zoomedIn && !extra.empty()) {
    std::erase_if(extra, [](const LandmarkMarker& m) { return (m.backFacing || m.occluded) && !m.selected; });
    sortByOrder(extra);
    PlaceLabelOptions<LandmarkMarker> more;
    more.alwaysPlace = options.alwaysPlace;
    for (const auto& m : taken) more.occupied.push_back(m.point);
    for (auto& m : placeLabels(extra, maxExtra, more)) taken.push_back(std::move(m));
  }
  auto group = [](const LandmarkMarker& m) { return m.selected ? 0 : (m.backFacing || m.occluded ? 2 : 1); };
  std::stable_sort(taken.begin(), taken.end(), [&](const LandmarkMarker& a, const LandmarkMarker& b) {
    return group(a) != group(b) ? group(a) < group(b) : a.depth < b.depth;
  });
  return taken;
}

void placeLandmarkLabels(std::vector<LandmarkMarker>& markers, double width, double height) {
  struct Box {
    double l, t, r, b;
    bool overlaps(const Box& o) const { return l < o.r && o.l < r && t < o.b && o.t < b; }
  };
  std::vector<Box> obstacles;
  obstacles.reserve(markers.size() * 2);
  for (const auto& m : markers) obstacles.push_back({m.point.x() - 6, m.point.y() - 6, m.point.x() + 6, m.point.y() + 6});
  for (size_t i = 0; i < markers.size(); ++i) {
    LandmarkMarker& m = markers[i];
    m.shown = m.onLeft = false;
    if (m.backFacing || m.occluded) continue;
    const double x = m.point.x(), y = m.point.y(), w = m.labelWidth;
    const Box right{x + 10, y - 10, x + 10 + w, y + 10}, left{x - 10 - w, y - 10, x - 10, y + 10};
    auto fits = [&](const Box& b) {
      // Labels stay inside the view: one cut by an edge is not drawn.
      if (b.l < 0 || b.r > width || b.t < 0 || b.b > height) return false;
      for (size_t j = 0; j < obstacles.size(); ++j)
        if (j != i && b.overlaps(obstacles[j])) return false;
      return true;
    };
    if (fits(right)) {
      m.shown = true;
      obstacles.push_back(right);
    } else if (fits(left)) {
      m.shown = m.onLeft = true;
      obstacles.push_back(left);
    }
  }
}

LandmarkOverlayState::LandmarkOverlayState(QObject* parent) : QObject(parent) {
  connect(&projector_, &OverlayProjector::viewSizeChanged, this, &LandmarkOverlayState::viewSizeChanged);
  connect(&projector_, &OverlayProjector::projected, this, &LandmarkOverlayState::onProjected);
  connect(&projector_, &OverlayProjector::hostChanged, this, &LandmarkOverlayState::hostChanged);
}

void LandmarkOverlayState::setHost(AtlasViewerHost* host) {
  if (host == projector_.host()) return;
  if (projector_.host()) disconnect(projector_.host(), nullptr, this, nullptr);
  projector_.setHost(host);
  if (host) connect(host, &AtlasViewerHost::readyChanged, this, &LandmarkOverlayState::onController);
  onController();
}

void LandmarkOverlayState::setController(ModelController* controller) {
  projector_.setController(controller);
  onController();
}

void LandmarkOverlayState::onController() {
  ModelController* c = projector_.controller();
  if (c == controller_) return;
  if (controller_) disconnect(controller_, nullptr, this, nullptr);
  controller_ = c;
  peelBefore_.reset();
  if (c) {
    // Newly loaded parts bring their landmarks on screen; a peel change may hide them.
    connect(c, &ModelController::visibilityChanged, this, [this] { projector_.reproject(); });
    applyPeel();
  }
  rebuildCandidates();
}

void LandmarkOverlayState::setShown(bool on) {
  if (on == shown_) return;
  shown_ = on;
  applyPeel();
  rebuildCandidates();
  emit shownChanged();
}

void LandmarkOverlayState::applyPeel() {
  ModelController* c = controller_;
  if (!c || c->disposed()) return;
  const auto& systems = c->visibleSystems();
  auto has = [&](BodySystem s) { return std::find(systems.begin(), systems.end(), s) != systems.end(); };
  if (shown_) {
    const bool boneView = has(BodySystem::bone) && (c->peelLevel() == 3 || !has(BodySystem::muscle));
    if (boneView) return;
    // Landmarks sit on the bones: the muscles are peeled away to show them.
    peelBefore_ = c->peelLevel();
    peelSet_ = 3;
    c->setPeel(3);
  } else if (peelBefore_) {
    // Only the depth the landmarks set is put back; a depth chosen since then stays.
    if (c->peelLevel() == peelSet_) c->setPeel(*peelBefore_);
    peelBefore_.reset();
  }
}

void LandmarkOverlayState::setSelectedPart(const QString& id) {
  if (id == selectedPart_) return;
  selectedPart_ = id;
  rebuildCandidates();
  emit selectedPartChanged();
}

void LandmarkOverlayState::setSelectedKey(const QString& key) {
  if (key == selectedKey_) return;
  selectedKey_ = key;
  emit selectedKeyChanged();
  projector_.reproject();
}

QString LandmarkOverlayState::selectedLabel() const {
  for (const auto* list : {&main_, &extra_})
    for (const content::LandmarkPoint* p : *list)
      if (landmarkKey(*p) == selectedKey_) return landmarkLabelText(*p);
  return {};
}

bool LandmarkOverlayState::boneWithoutLandmarks() const {
  return shown_ && controller_ && main_.empty() && isBonePart(content::BodyCatalog::instance(), selectedPart_);
}

void LandmarkOverlayState::rebuildCandidates() {
  main_.clear();
  extra_.clear();
  std::vector<render::Vec3> world;
  ModelController* c = controller_;
  const auto* landmarks = content::LandmarkCatalog::instance();
  if (shown_ && c && c->catalog() && landmarks) {
    const auto* body = content::BodyCatalog::instance();
    const bool female = c->choice().female;
    // With a bone selected its own landmarks; with none, all of them once zoomed in.
    const auto main = selectedBoneLandmarks(*landmarks, body, selectedPart_, female);
    const bool allAsExtra = !isBonePart(body, selectedPart_);
    auto add = [&](const std::vector<const content::LandmarkPoint*>& from, std::vector<const content::LandmarkPoint*>& to) {
      for (const content::LandmarkPoint* p : from) {
        const ScenePart* part = c->catalog()->part(p->part);
        if (!part) continue;
        try {
          const render::Vec3 pos{p->position[0], p->position[1], p->position[2]};
          const render::Vec3 n{p->normal[0], p->normal[1], p->normal[2]};
          const render::Vec3 at = c->partWorldPoint(part->limb, pos);
          const render::Vec3 tip = c->partWorldPoint(part->limb, pos + n);
          to.push_back(p);
          world.push_back(at);
          // The surface normal is carried through the same placement; the projector gets
          // the tip too, and only the positions (even slots) are drawn.
          world.push_back(tip);
        } catch (const std::exception&) {
          // A region without a placement has no landmarks on screen.
        }
      }
    };
    add(main, main_);
    if (allAsExtra) add(allLandmarks(*landmarks, female), extra_);
  }
  projector_.setWorldPoints(std::move(world));
  emit candidatesChanged();
  emit selectedKeyChanged();  // the selected label may have come or gone
}

void LandmarkOverlayState::onProjected() {
  std::vector<LandmarkMarker> main, extra;
  ModelController* c = controller_;
  const auto& results = projector_.results();
  const auto& world = projector_.worldPoints();
  zoomedIn_ = false;
  if (c && !c->disposed() && results.size() == (main_.size() + extra_.size()) * 2) {
    const render::Vec3 eye = c->cameraPosition();
    const Vec3d& f = c->focus();
    const double startDistance = host() ? host()->startDistanceValue() : 2.5;
    zoomedIn_ = (eye - render::Vec3{f.x, f.y, f.z}).length() < kLandmarkZoomShare * startDistance;
    auto project = [&](const std::vector<const content::LandmarkPoint*>& points, size_t offset,
                       std::vector<LandmarkMarker>& out, bool isExtra) {
      for (size_t i = 0; i < points.size(); ++i) {
        const size_t slot = 2 * (offset + i);
        const auto& r = results[slot];
        const content::LandmarkPoint* p = points[i];
        if (!r || !c->isPartPickable(p->part)) continue;
        LandmarkMarker m;
        m.point = r->point();
        m.depth = r->depth;
        const render::Vec3 at = world[slot], normal = world[slot + 1] - at;
        m.backFacing = normal.dot(eye - at) < 0;
        m.key = landmarkKey(*p);
        m.selected = !selectedKey_.isEmpty() && m.key == selectedKey_;
        m.rank = p->owner ? p->owner->rank : 1;
        m.label = landmarkLabelText(*p);
        m.labelWidth = landmarkLabelWidth(m.label);
        m.part = p->part;
        m.world = at;
        m.extra = isExtra;
        out.push_back(std::move(m));
      }
    };
    project(main_, 0, main, false);
    if (zoomedIn_) project(extra_, main_.size(), extra, true);
    // Hidden behind another part: tested once per point that could be drawn, with a ray
    // against our copy of the geometry (only the main points and the few extra ones
    // that survive the cheaper tests).
    for (auto& m : main)
      if (!m.backFacing) m.occluded = c->isPointHidden(m.part, m.world);
    std::vector<LandmarkMarker> chosen =
        chooseLandmarkMarkers(std::move(main), std::move(extra), viewWidth(), viewHeight(), zoomedIn_);
    std::erase_if(chosen, [&](LandmarkMarker& m) {
      if (!m.extra || m.selected) return false;
      m.occluded = c->isPointHidden(m.part, m.world);
      return m.occluded;
    });
    markers_ = std::move(chosen);
  } else {
    markers_.clear();
  }
  placeLandmarkLabels(markers_, viewWidth(), viewHeight());
  emit markersChanged();
}

QVariantList LandmarkOverlayState::markerList() const {
  QVariantList out;
  for (const auto& m : markers_)
    out.push_back(QVariantMap{{QStringLiteral("x"), m.point.x()},
                              {QStringLiteral("y"), m.point.y()},
                              {QStringLiteral("key"), m.key},
                              {QStringLiteral("label"), m.label},
                              {QStringLiteral("labelWidth"), m.labelWidth},
                              {QStringLiteral("backFacing"), m.backFacing || m.occluded},
                              {QStringLiteral("showLabel"), m.shown},
                              {QStringLiteral("onLeft"), m.onLeft},
                              {QStringLiteral("selected"), m.selected}});
  return out;
}

}  // namespace veltrisa
