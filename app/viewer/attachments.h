#pragma once
// Muscle attachment patches: small surfaces on the bones where a muscle's origin or
// insertion lies, one overlay file per region ("<region>_attach.glb", nodes named
// "att|<muscle id>|o|<bone id>" or "att|...|i|..."). A patch is in the scene while the
// caller wants it and its bone is shown.
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "app/viewer/model_controller.h"

namespace veltrisa {

struct MuscleAttachment {
  QString node;
  QString muscleId;
  AttachmentEnd end = AttachmentEnd::origin;
  QString boneId;
  friend bool operator==(const MuscleAttachment&, const MuscleAttachment&) = default;
};

std::optional<MuscleAttachment> parseAttachmentNode(const QString& name);

class AttachmentOverlays : public QObject {
  Q_OBJECT
 public:
  static AttachmentOverlays* of(ModelController* controller);

  QFuture<void> switchLimbs(const std::vector<Limb>& limbs);
  // Loads and registers one region's overlay; a missing or failed file registers nothing.
  QFuture<void> loadLimb(Limb limb);
  void setSceneSubset(const std::vector<MuscleAttachment>& shown);
  void updateSceneMembership();
  bool partVisibleNow(const MuscleAttachment& a) const;
  void clearSubset();
  std::vector<MuscleAttachment> attachmentsView() const;
  std::set<QString> partSetView2() const { return attachmentsInScene_; }
  const MuscleAttachment* attachmentOf(render::Entity e) const;
  std::optional<render::Entity> entityOf(const QString& node) const;

 private:
  explicit AttachmentOverlays(ModelController* controller);
  QFuture<void> loadLimb(Limb limb, int generation);
  bool gone() const { return !controller_ || controller_->disposed() || !controller_->viewer(); }

  QPointer<ModelController> controller_;
  std::map<QString, MuscleAttachment> attachments_;
  std::map<QString, render::Entity> attachmentEntities_;
  std::map<render::Entity, QString> attachmentOfEntity_;
  std::set<QString> attachmentsInScene_, shownAttachments_;
  std::map<Limb, QFuture<void>> attachmentLoads_;
  std::map<Limb, render::AssetId> overlayAssets_;
  // Bumped by clearSubset: loads started before it register nothing and destroy their asset.
  int generation_ = 0;
};

}  // namespace veltrisa
