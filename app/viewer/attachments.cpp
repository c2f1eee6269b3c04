#include "app/viewer/attachments.h"

#include <QPromise>

#include "app/shell/async.h"
#include "platform/log/log.h"

namespace veltrisa {

std::optional<MuscleAttachment> parseAttachmentNode(const QString& name) {
  const QStringList bits = name.split(QLatin1Char('|'));
  if (bits.size() != 4 || bits[0] != QLatin1String("att")) return std::nullopt;
  if (bits[2] != QLatin1String("o") && bits[2] != QLatin1String("i")) return std::nullopt;
  return MuscleAttachment{name, bits[1], bits[2] == QLatin1String("o") ? AttachmentEnd::origin : AttachmentEnd::insertion,
                          bits[3]};
}

AttachmentOverlays* AttachmentOverlays::of(ModelController* controller) {
  if (auto* existing = controller->findChild<AttachmentOverlays*>(QString(), Qt::FindDirectChildrenOnly)) return existing;
  return new AttachmentOverlays(controller);
}

AttachmentOverlays::AttachmentOverlays(ModelController* controller) : QObject(controller), controller_(controller) {
  connect(controller, &ModelController::visibilityChanged, this, &AttachmentOverlays::updateSceneMembership);
  // The memory trim drops overlays that show nothing.
  connect(controller, &ModelController::releasing, this, [this] {
    if (shownAttachments_.empty() && !attachmentLoads_.empty()) clearSubset();
  });
}

QFuture<void> AttachmentOverlays::switchLimbs(const std::vector<Limb>& limbs) {
  if (gone()) return async::ready();
  const std::vector<Limb> regions = limbsOf(controller_->choice());
  std::vector<Limb> wanted;
  for (Limb l : limbs)
    if (std::find(regions.begin(), regions.end(), l) != regions.end() && !attachmentLoads_.count(l) &&
        std::find(wanted.begin(), wanted.end(), l) == wanted.end())
      wanted.push_back(l);
  if (wanted.empty()) {
    // Done when every entry is: the loads under way are shared, not started again.
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    auto left = std::make_shared<int>(int(attachmentLoads_.size()) + 1);
    auto one = [done, left](std::optional<QString>) {
      if (--*left == 0) done->finish();
    };
    for (const auto& [l, f] : attachmentLoads_) async::whenFinished(f, this, one);
    one(std::nullopt);
    return done->future();
  }
  // Every wanted region has its entry at once, so a second caller shares it; the files
  // load one after another with the controller's load progress.
  std::vector<std::shared_ptr<QPromise<void>>> promises;
  for (Limb l : wanted) {
    auto p = std::make_shared<QPromise<void>>();
    p->start();
    promises.push_back(p);
    attachmentLoads_[l] = p->future();
  }
  auto done = std::make_shared<QPromise<void>>();
  done->start();
  QFuture<void> result = done->future();
  controller_->setLoadProgress(0.02);
  const int generation = generation_;
  auto step = std::make_shared<std::function<void(size_t)>>();
  *step = [this, wanted, promises, done, generation, step](size_t j) {
    if (j == wanted.size() || generation != generation_ || gone()) {
      for (size_t k = j; k < promises.size(); ++k) promises[k]->finish();
      if (controller_) controller_->setLoadProgress(std::nullopt);
      done->finish();
      *step = nullptr;  // breaks the self-reference
      return;
    }
    async::whenFinished(loadLimb(wanted[j], generation), this, [this, wanted, promises, step, j](std::optional<QString>) {
      promises[j]->finish();
      if (controller_) controller_->setLoadProgress(double(j + 1) / double(wanted.size()));
      (*step)(j + 1);
    });
  };
  (*step)(0);
  return result;
}

QFuture<void> AttachmentOverlays::loadLimb(Limb limb) { return loadLimb(limb, generation_); }

QFuture<void> AttachmentOverlays::loadLimb(Limb limb, int generation) {
  if (gone()) return async::ready();
  const QString prefix = controller_->choice().female ? QStringLiteral("female_") : QString();
  const QString path = QStringLiteral("assets/model/") + prefix + limbKey(limb) + QStringLiteral("_attach.glb");
  const ModelAssetSource& assets = controller_->services().assets;
  if (!assets.hasAsset || !assets.hasAsset(path)) return async::ready();  // the region shows no patches
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  QFuture<void> future = promise->future();
  QFuture<render::AssetId> load = controller_->viewer()->loadAsset(assets.assetUri(path), false);
  async::whenFinished(load, this, [this, promise, load, limb, path, generation](std::optional<QString> error) {
    if (error) log::line(QStringLiteral("Attachments"), path + QStringLiteral(": ") + *error);
    if (!error && !gone() && generation != generation_) {
      // The overlays were cleared while this file loaded.
      if (controller_->viewer()->active()) controller_->viewer()->destroyAsset(load.result());
    } else if (!error && !gone()) {
      render::Viewer* v = controller_->viewer();
      const render::AssetId asset = load.result();
      overlayAssets_[limb] = asset;
      if (controller_->choice().whole) v->setRootTransform(asset, controller_->partPlacement(limb));
      for (render::Entity e : v->entitiesOf(asset)) {
        const auto att = parseAttachmentNode(v->nameOf(e));
        if (!att) {
          if (!v->isRenderable(e)) v->addToScene(e);  // the file's group nodes carry the patches
          continue;
        }
        const ScenePart* bone = controller_->catalog()->part(att->boneId);
        if (!bone || (controller_->choice().whole && bone->context)) continue;
        attachments_[att->node] = *att;
        attachmentEntities_[att->node] = e;
        attachmentOfEntity_[e] = att->node;
      }
      updateSceneMembership();
    }
    promise->finish();
  });
  return future;
}

void AttachmentOverlays::setSceneSubset(const std::vector<MuscleAttachment>& shown) {
  shownAttachments_.clear();
  for (const MuscleAttachment& a : shown) shownAttachments_.insert(a.node);
  updateSceneMembership();
  if (controller_) controller_->requestFrame();
}

bool AttachmentOverlays::partVisibleNow(const MuscleAttachment& a) const {
  if (!controller_ || !shownAttachments_.count(a.node)) return false;
  const ScenePart* bone = controller_->catalog()->part(a.boneId);
  return bone && controller_->entityOfPart(a.boneId) && controller_->isPartShown(*bone);
}

void AttachmentOverlays::updateSceneMembership() {
  if (attachments_.empty() || gone()) return;
  render::Viewer* v = controller_->viewer();
  for (const auto& [node, a] : attachments_) {
    const render::Entity e = attachmentEntities_.at(node);
    if (partVisibleNow(a)) {
      if (attachmentsInScene_.insert(node).second) v->addToScene(e);
    } else if (attachmentsInScene_.erase(node)) {
      v->removeFromScene(e);
    }
  }
}

void AttachmentOverlays::clearSubset() {
  if (gone()) return;
  render::Viewer* v = controller_->viewer();
  for (const QString& node : attachmentsInScene_) v->removeFromScene(attachmentEntities_.at(node));
  attachmentsInScene_.clear();
  shownAttachments_.clear();
  attachments_.clear();
  attachmentEntities_.clear();
  attachmentOfEntity_.clear();
  attachmentLoads_.clear();
  ++generation_;
  for (const auto& [l, asset] : overlayAssets_)
    if (v->active()) v->destroyAsset(asset);
  overlayAssets_.clear();
  controller_->requestFrame();
}

std::vector<MuscleAttachment> AttachmentOverlays::attachmentsView() const {
  std::vector<MuscleAttachment> out;
  for (const auto& [n, a] : attachments_) out.push_back(a);
  return out;
}

const MuscleAttachment* AttachmentOverlays::attachmentOf(render::Entity e) const {
  auto it = attachmentOfEntity_.find(e);
  return it == attachmentOfEntity_.end() ? nullptr : &attachments_.at(it->second);
}

std::optional<render::Entity> AttachmentOverlays::entityOf(const QString& node) const {
  auto it = attachmentEntities_.find(node);
  return it == attachmentEntities_.end() ? std::nullopt : std::optional(it->second);
}

}  // namespace veltrisa
