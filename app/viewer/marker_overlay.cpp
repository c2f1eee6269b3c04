#include "app/viewer/marker_overlay.h"

#include "app/viewer/model_controller.h"

namespace veltrisa {

MarkerOverlayState::MarkerOverlayState(QObject* parent) : OverlayProjector(parent) {
  setMargin(kMargin);
  connect(this, &OverlayProjector::projected, this, &MarkerOverlayState::rebuild);
}

void MarkerOverlayState::setPinList(const QVariantList& pins) {
  pinsIn_ = pins;
  pins_.clear();
  for (const QVariant& v : pins) {
    const QVariantMap m = v.toMap();
    PinInput p;
    p.id = m.value(QStringLiteral("id")).toString();
    p.part = m.value(QStringLiteral("part")).toString();
    p.limb = m.value(QStringLiteral("limb")).toString();
    p.label = m.value(QStringLiteral("label")).toString();
    p.x = m.value(QStringLiteral("x")).toDouble();
    p.y = m.value(QStringLiteral("y")).toDouble();
    p.z = m.value(QStringLiteral("z")).toDouble();
    p.surface = m.value(QStringLiteral("surface"), true).toBool();
    if (!p.id.isEmpty()) pins_.push_back(std::move(p));
  }
  emit pinsChanged();
  refreshWorldPoints();
}

void MarkerOverlayState::setSelectedPinId(const QString& id) {
  if (id == selected_) return;
  selected_ = id;
  emit markersChanged();
}

void MarkerOverlayState::refreshWorldPoints() {
  ModelController* c = controller();
  placedWithController_ = c != nullptr;
  std::vector<render::Vec3> world;
  pinOfPoint_.clear();
  if (c) {
    for (std::size_t i = 0; i < pins_.size(); ++i) {
      const PinInput& p = pins_[i];
      const auto limb = limbFromKey(p.limb);
      if (!limb || !c->catalog() || !c->catalog()->part(p.part)) continue;
      try {
        world.push_back(c->partWorldPoint(*limb, render::Vec3{p.x, p.y, p.z}));
        pinOfPoint_.push_back(int(i));
      } catch (const std::exception&) {
        // No placement of that region on this model: the pin is not drawn.
      }
    }
  }
  setWorldPoints(std::move(world));
}

void MarkerOverlayState::rebuild() {
  ModelController* c = controller();
  // The controller came after the pins: place them now (this projects again).
  if (c && !placedWithController_) {
    refreshWorldPoints();
    return;
  }
  std::vector<Marker> out;
  const auto& res = results();
  const auto& world = worldPoints();
  std::optional<render::Vec3> camera;
  for (std::size_t k = 0; k < res.size() && k < pinOfPoint_.size(); ++k) {
    if (!res[k] || !c) continue;
    const PinInput& p = pins_[std::size_t(pinOfPoint_[k])];
    // Only pins on parts that are shown (loaded, visible, not peeled away).
    if (!c->isPartPickable(p.part)) continue;
    Marker m{p.id, p.label, res[k]->x, res[k]->y, false};
    if (p.surface) {
      if (const auto b = c->partBounds(p.part)) {
        if (!camera) camera = c->cameraPosition();
        const render::Vec3 w = world[k], o = b->centre;
        const double dot = (w.x - o.x) * (camera->x - o.x) + (w.y - o.y) * (camera->y - o.y) + (w.z - o.z) * (camera->z - o.z);
        m.backFacing = dot < 0;
      }
    }
    out.push_back(std::move(m));
  }
  markers_ = std::move(out);
  emit markersChanged();
}

QVariantList MarkerOverlayState::markerList() const {
  QVariantList out;
  for (const Marker& m : markers_)
    out.append(QVariantMap{{QStringLiteral("id"), m.id},
                           {QStringLiteral("x"), m.x},
                           {QStringLiteral("y"), m.y},
                           {QStringLiteral("backFacing"), m.backFacing},
                           {QStringLiteral("selected"), m.id == selected_},
                           {QStringLiteral("label"), m.label}});
  return out;
}

}  // namespace veltrisa
