#include "app/atlas/atlas_view_save.h"

#include <algorithm>

#include "app/atlas/scene_part_nodes.h"
#include "app/atlas/view_memory.h"
#include "app/shell/async.h"
#include "app/viewer/atlas_viewer.h"
#include "app/viewer/highlights.h"
#include "app/viewer/orbit_animator.h"
#include "app/viewer/orbit_camera.h"
#include "app/viewer/pointer_actions.h"
#include "platform/log/log.h"

namespace veltrisa {

AtlasViewSave::AtlasViewSave(QObject* parent) : QObject(parent), debouncer_([this] { saveNow(); }, kDelayMs) {
  ViewMemory::addFlusher(this, [this] { flush(); });
}

AtlasViewSave::~AtlasViewSave() {
  flush();
  ViewMemory::removeFlusher(this);
}

void AtlasViewSave::setHost(AtlasViewerHost* host) {
  if (host_ == host) return;
  flush();
  for (auto* conn : {&createdConn_, &releasingConn_, &selectionConn_, &changesConn_, &focusSelectionConn_}) disconnect(*conn);
  host_ = host;
  listened_ = nullptr;
  prepared_ = false;
  if (saving_) {
    saving_ = false;
    emit savingChanged();
  }
  if (stored_) {
    stored_.reset();
    emit storedViewPendingChanged();
  }
  emit hostChanged();
  if (!building_) prepare();
}

void AtlasViewSave::setKeepsViews(bool on) {
  // Whether this atlas remembers views is settled when the stored view is read.
  if (keepsViews_ == on || prepared_) return;
  keepsViews_ = on;
  emit keepsViewsChanged();
}

void AtlasViewSave::setLandmarksShown(bool on) {
  if (landmarksShown_ == on) return;
  landmarksShown_ = on;
  emit landmarksShownChanged();
  schedule();
}

void AtlasViewSave::setXray(bool on) {
  if (xray_ == on) return;
  xray_ = on;
  applyFocus();
  emit xrayChanged();
  schedule();
}

void AtlasViewSave::applyFocus() {
  ModelController* c = host_ ? host_->controller() : nullptr;
  if (!c) return;
  const QString& selected = host_->selectedPart();
  PartLooks::of(c)->setFocus(xray_, xray_ && !selected.isEmpty() ? scenePartNodes(selected) : std::set<QString>{});
}

void AtlasViewSave::componentComplete() {
  building_ = false;
  prepare();
}

void AtlasViewSave::prepare() {
  if (!host_ || prepared_) return;
  prepared_ = true;
  releasingConn_ = connect(host_, &AtlasViewerHost::releasing, this, &AtlasViewSave::onReleasing);
  if (keepsViews_) {
    const SceneCatalog* catalog = AtlasViewerEnvironment::instance().catalog;
    const KnownPartTest known = [catalog](const QString& id) { return catalog && catalog->part(id); };
    const ModelChoice model = host_->modelChoice();
    stored_ = savedViewOf(viewMemory(), model, known);
    storedLandmarks_ = landmarksShownIn(viewMemory(), model);
    if (stored_) {
      // Systems and side are part of building the scene; the rest waits for the viewer.
      const std::vector<BodySystem> systems(stored_->systems.begin(), stored_->systems.end());
      if (ModelController* c = host_->controller()) {
        c->setSideFilter(stored_->side);
        c->setVisibleSystems(systems);
      } else {
        host_->setVisibleSystems(systems);
        host_->setSideFilter(stored_->side);
      }
      emit storedViewPendingChanged();
    }
  }
  if (host_->controller())
    onViewerReady();
  else
    createdConn_ = connect(host_, &AtlasViewerHost::created, this, &AtlasViewSave::onViewerReady);
}

bool AtlasViewSave::current(ModelController* c) const {
  return c && host_ && host_->controller() == c && !c->disposed();
}

void AtlasViewSave::onViewerReady() {
  ModelController* c = host_ ? host_->controller() : nullptr;
  if (!c || listened_ == c) return;
  // X-ray keeps the selection in focus: whatever is selected now or later stays lit.
  disconnect(focusSelectionConn_);
  focusSelectionConn_ = connect(host_, &AtlasViewerHost::selectionChanged, this, [this] {
    if (xray_) applyFocus();
  });
  if (xray_) applyFocus();
  if (!keepsViews_) return;
  if (!stored_) {
    startSaving(c);
    return;
  }
  const SharedView view = *stored_;
  // The landmark layer peels the muscles away when it comes on; the stored depth is put
  // after it, so the view comes back at the depth it was left at.
  if (storedLandmarks_) emit landmarksRestored();
  if (view.peel != 0) c->setPeel(view.peel);
  // The rest goes on once the shown parts are in: the selection needs its part, and until
  // then nothing is saved, so the opening camera cannot replace the stored one.
  QPointer<ModelController> guard(c);
  async::whenFinished(c->loadVisibleParts(), this, [this, guard, view](std::optional<QString>) {
    if (current(guard)) continueRestore(guard, view);
  });
}

void AtlasViewSave::continueRestore(ModelController* c, SharedView view) {
  if (view.selection) {
    const ScenePart* part = c->catalog() ? c->catalog()->part(*view.selection) : nullptr;
    const std::vector<Limb> limbs = limbsOf(c->choice());
    if (part && std::find(limbs.begin(), limbs.end(), part->limb) != limbs.end() && c->isPartPickable(part->id)) {
      const QString name = host_->selectPart(part->id);
      emit selectionRestored(part->id, name);
    }
  }
  if (view.focusMode && !xray_) setXray(true);
  if (view.cut) {
    try {
      PartLooks::of(c)->applySection(view.cut);
    } catch (const std::exception& e) {  // unreadable section materials: the view comes back uncut
      log::line(QStringLiteral("AtlasViewSave"), QStringLiteral("cut not restored: ") + QString::fromUtf8(e.what()));
    }
  }
  if (c->peelLevel() != view.peel) c->setPeel(view.peel);
  OrbitAnimator* a = host_->animator();
  if (view.focus && view.eyeOffset && a) {
    // A damaged record must not put the camera outside what the orbit camera allows.
    const ModelChoice& model = c->choice();
    const FocusBox box = focusBoxFor(model.whole, regionOf(model));
    const render::Vec3 focus = clampToBox(toVec(*view.focus), box.min, box.max, 0.1);
    const Orbit o = orbitOfVector(toVec(*view.eyeOffset));
    if (o.r > 1e-6) lookFrom(c, focus, orbitOffset(o.az, o.el, std::clamp(o.r, a->minRadius(), a->maxRadius())));
  }
  if (current(c)) finishRestore(c);
}

void AtlasViewSave::finishRestore(ModelController* c) {
  storedLandmarks_ = false;
  stored_.reset();
  emit storedViewPendingChanged();
  startSaving(c);
}

void AtlasViewSave::startSaving(ModelController* c) {
  disconnect(changesConn_);
  disconnect(selectionConn_);
  listened_ = c;
  // Camera moves, loads, visibility and colour changes all bump the controller's counter.
  changesConn_ = connect(&c->changes(), &ChangeCounter::changed, this, &AtlasViewSave::schedule);
  selectionConn_ = connect(host_, &AtlasViewerHost::selectionChanged, this, &AtlasViewSave::schedule);
  if (!saving_) {
    saving_ = true;
    emit savingChanged();
  }
}

void AtlasViewSave::onReleasing() {
  flush();
  disconnect(changesConn_);
  disconnect(selectionConn_);
  listened_ = nullptr;
  if (saving_) {
    saving_ = false;
    emit savingChanged();
  }
}

void AtlasViewSave::schedule() {
  if (saving_) debouncer_.schedule();
}

void AtlasViewSave::flush() { debouncer_.flush(); }

bool AtlasViewSave::saveNow() { return saveAtlasViewState(viewMemory(), currentState()); }

AtlasViewState AtlasViewSave::currentState() const {
  AtlasViewState s;
  s.keepsViews = keepsViews_;
  s.storedViewPending = stored_.has_value();
  s.landmarksShown = landmarksShown_;
  s.xray = xray_;
  ModelController* c = host_ ? host_->controller() : nullptr;
  OrbitAnimator* a = host_ ? host_->animator() : nullptr;
  s.hasOrbitCamera = c && a && !c->disposed() && !a->disposed();
  if (!s.hasOrbitCamera) return s;
  s.model = c->choice();
  s.systems = {c->visibleSystems().begin(), c->visibleSystems().end()};
  s.peel = c->peelLevel();
  s.side = c->sideFilter();
  if (!host_->selectedPart().isEmpty()) s.selection = host_->selectedPart();
  s.pose = a->pose();
  s.cut = PartLooks::of(c)->sectionCut();
  return s;
}

}  // namespace veltrisa
