#include "app/viewer/overlay_projector.h"

#include <QTimer>
#include <cmath>
#include <QVariantMap>

#include "app/shell/change_counter.h"
#include "app/viewer/model_controller.h"

namespace veltrisa {

OverlayProjector::OverlayProjector(QObject* parent) : QObject(parent) {}

OverlayProjector::~OverlayProjector() {
  disconnect(changeListener_);
  disconnect(hostCreated_);
}

void OverlayProjector::setHost(AtlasViewerHost* host) {
  if (host_ == host) return;
  disconnect(hostCreated_);
  host_ = host;
  if (host) hostCreated_ = connect(host, &AtlasViewerHost::readyChanged, this, [this] { attachHostController(); });
  attachHostController();
  emit hostChanged();
}

void OverlayProjector::attachHostController() { setController(host_ ? host_->controller() : nullptr); }

void OverlayProjector::setController(ModelController* controller) {
  if (controller_ == controller && (controller || !matrixSource_)) return;
  controller_ = controller;
  setChangeSource(controller ? &controller->changes() : nullptr);
  if (controller) {
    QPointer<ModelController> c(controller);
    setMatrixSource([c](MatrixReply reply) {
      if (!c || c->disposed() || !c->viewer()) return reply(std::nullopt);
      reply(c->viewProjection());
    });
  } else {
    setMatrixSource({});
  }
}

void OverlayProjector::setChangeSource(ChangeCounter* changes) {
  disconnect(changeListener_);
  changes_ = changes;
  if (changes) changeListener_ = connect(changes, &ChangeCounter::changed, this, &OverlayProjector::reproject);
}

void OverlayProjector::setMatrixSource(MatrixSource source) {
  matrixSource_ = std::move(source);
  // Whatever was running asked the old source; its answer no longer counts.
  ++runId_;
  busy_ = rerun_ = false;
  if (matrixSource_) reproject();
}

void OverlayProjector::setViewSize(QSizeF size) {
  if (size == size_) return;
  size_ = size;
  emit viewSizeChanged();
  scheduleAfterEvent();
}

void OverlayProjector::scheduleAfterEvent() {
  if (scheduled_) return;
  scheduled_ = true;
  // Width and height usually change one after the other; both land in one run.
  QTimer::singleShot(0, this, [this] {
    scheduled_ = false;
    reproject();
  });
}

void OverlayProjector::setWorldPoints(std::vector<render::Vec3> points) {
  points_ = std::move(points);
  emit pointsChanged();
  reproject();
}

QVariantList OverlayProjector::pointList() const {
  QVariantList out;
  for (const auto& p : points_) out.push_back(QVector3D(float(p.x), float(p.y), float(p.z)));
  return out;
}

void OverlayProjector::setPointList(const QVariantList& points) {
  std::vector<render::Vec3> world;
  world.reserve(size_t(points.size()));
  for (const QVariant& v : points) {
    // Anything that is not a 3D vector has no place in the world; it keeps its slot, far
    // behind every camera, so the indices of the other points stay as given.
    if (v.metaType() == QMetaType::fromType<QVector3D>()) {
      const QVector3D p = v.value<QVector3D>();
      world.push_back({p.x(), p.y(), p.z()});
    } else {
      world.push_back({std::nan(""), std::nan(""), std::nan("")});
    }
  }
  setWorldPoints(std::move(world));
}

QVariantList OverlayProjector::projectionList() const {
  QVariantList out;
  for (const auto& r : results_) {
    if (!r) {
      out.push_back(QVariant());
      continue;
    }
    out.push_back(QVariantMap{{QStringLiteral("x"), r->x}, {QStringLiteral("y"), r->y}, {QStringLiteral("depth"), r->depth}});
  }
  return out;
}

void OverlayProjector::reproject() {
  if (busy_) {
    rerun_ = true;
    return;
  }
  busy_ = true;
  run();
}

void OverlayProjector::run() {
  rerun_ = false;
  if (size_.width() <= 0 || size_.height() <= 0 || !matrixSource_) {
    // Nothing to project onto (or with): whatever was shown goes.
    const bool had = !results_.empty();
    results_.clear();
    busy_ = false;
    if (had) emit projected();
    return;
  }
  const quint64 id = ++runId_;
  QPointer<OverlayProjector> self(this);
  matrixSource_([self, id](std::optional<render::Mat4> m) {
    if (!self || self->runId_ != id || !self->busy_) return;
    self->finish(m);
  });
}

void OverlayProjector::finish(const std::optional<render::Mat4>& matrix) {
  if (!matrix) {
    // A failed read ends the run; the last positions stay until the next change.
    busy_ = rerun_ = false;
    return;
  }
  lastMatrix_ = matrix;
  const double w = size_.width(), h = size_.height();
  results_.assign(points_.size(), std::nullopt);
  for (size_t i = 0; i < points_.size(); ++i) {
    auto p = projectToScreen(*matrix, points_[i], w, h);
    if (p && withinOverlayMargin(*p, w, h, margin_)) results_[i] = p;
  }
  QPointer<OverlayProjector> self(this);
  emit projected();
  if (!self) return;
  if (rerun_)
    run();
  else
    busy_ = false;
}

PulseMarkerState::PulseMarkerState(QObject* parent) : OverlayProjector(parent) {
  setWorldPoints({{0, 0, 0}});
}

void PulseMarkerState::setAnchor(const QVector3D& a) {
  if (a == anchor_) return;
  anchor_ = a;
  setWorldPoints({{a.x(), a.y(), a.z()}});
  emit anchorChanged();
}

std::optional<QPointF> PulseMarkerState::screenPosition() const {
  if (results().empty() || !results().front()) return std::nullopt;
  return results().front()->point();
}

}  // namespace veltrisa
