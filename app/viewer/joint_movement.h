#pragma once
// A joint movement on the human model: the muscles that act in it coloured by role (prime
// movers amber and glowing, synergists teal, antagonists blue), the others faded or hidden,
// and, where the rig table knows the joint, the path of the moving segment drawn over the
// model while a 4.2 s loop swells the prime movers' glow and, for the rigs that move the
// skeleton, turns the bones below the joint and the muscles lying on them.
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QStringList>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "app/content/body_catalog.h"
#include "app/shell/enums.h"
#include "platform/render/math3d.h"

namespace veltrisa {

class AtlasViewerHost;
class ModelController;


struct JointRigEntry {
  QString pivotBone;
  PivotAt pivotAt = PivotAt::centre;
  render::Vec3 pivotOffset, axis;
  double fromAngle = 0, toAngle = 0;  // degrees
  QStringList movedBones;             // bone ids of the catalog
  bool animated = false;              // the bones themselves turn
};

// The rig of a movement, or none.
std::optional<JointRigEntry> movementRig(const QString& movementId);
// x and z of the box centre, y of its top, bottom or centre, plus the rig's offset.
render::Vec3 rigPivotPoint(const JointRigEntry& rig, const render::Vec3& boxMin, const render::Vec3& boxMax);
// 25 points: 0.75 x (reference - pivot) turned about the axis from `from` to `to` degrees.
std::vector<render::Vec3> motionPath(const render::Vec3& pivot, const render::Vec3& axis, const render::Vec3& reference,
                                     double fromDeg, double toDeg);
double easeInOutSine(double t);  // t clamped to [0, 1]
// T(pivot) x R(normalised axis, angle) x T(-pivot); positive angles turn by the right-hand rule.
render::Mat4 rotationAboutPivot(const render::Vec3& axis, const render::Vec3& pivot, double angleDeg);
// The share of a box beyond the pivot along a direction, in [0, 0.9].
double movingSideFraction(const render::Vec3& pivot, const render::Vec3& direction, const render::Vec3& boxMin,
                          const render::Vec3& boxMax);
// The phase of the 4.2 s cycle at a time: out 1.6 s, hold 0.5 s, back 1.6 s, rest 0.5 s.
double movementPhase(qint64 elapsedMs);
// Whether a text names the bone (one of its match words, case-insensitive, from a word start).
bool textNamesBone(const QString& text, const content::Bone& bone);
std::vector<const content::Muscle*> musclesOnMovedBones(const std::vector<const content::Muscle*>& muscles,
                                                        const std::vector<const content::Bone*>& bones,
                                                        const QStringList& movedIds);
std::vector<const content::Muscle*> musclesCrossingJoint(const std::vector<const content::Muscle*>& muscles,
                                                         const std::vector<const content::Bone*>& bones,
                                                         const QStringList& movedIds);
// The camera distance of the movement page for a region (0.66 of the region's own).
double movementViewDistance(Limb limb);

struct PreparedRig {
  std::vector<render::Vec3> path;
  std::vector<std::pair<double, QStringList>> followers;
  QStringList movingParts;
  render::Vec3 pivot;
  JointRigEntry entry;
};

class JointMovementScreen : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString movementId READ movementId WRITE setMovementId NOTIFY movementChanged)
  Q_PROPERTY(bool known READ known NOTIFY movementChanged)
  Q_PROPERTY(QString title READ title NOTIFY movementChanged)
  Q_PROPERTY(QString rangeLabel READ rangeLabel NOTIFY movementChanged)
  Q_PROPERTY(QString note READ note NOTIFY movementChanged)
  Q_PROPERTY(QString notShownText READ notShownText NOTIFY movementChanged)
  Q_PROPERTY(QVariantList primeMovers READ primeMovers NOTIFY movementChanged)
  Q_PROPERTY(QVariantList synergists READ synergists NOTIFY movementChanged)
  Q_PROPERTY(QVariantList antagonists READ antagonists NOTIFY movementChanged)
  Q_PROPERTY(int limb READ limbIndex NOTIFY movementChanged)
  Q_PROPERTY(int viewDir READ viewDirIndex NOTIFY movementChanged)
  Q_PROPERTY(double viewDistance READ viewDistance NOTIFY movementChanged)
  Q_PROPERTY(bool hasRig READ hasRig NOTIFY rigChanged)
  Q_PROPERTY(QVariantList pathPoints READ pathPoints NOTIFY rigChanged)
  Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)
  Q_PROPERTY(bool hideOthers READ hideOthers NOTIFY hideOthersChanged)
 public:
  static constexpr int kTickMs = 40;
  static constexpr qint64 kCycleMs = 4200;

  explicit JointMovementScreen(QObject* parent = nullptr);
  ~JointMovementScreen() override;

  const QString& movementId() const { return movementId_; }
  void setMovementId(const QString& id);
  const content::Movement* movement() const { return movement_; }
  bool known() const { return movement_ != nullptr; }
  QString title() const;
  QString rangeLabel() const;
  QString note() const;
  QString notShownText() const;
  QVariantList primeMovers() const { return pills(movement_ ? movement_->prime : QStringList()); }
  QVariantList synergists() const { return pills(movement_ ? movement_->synergists : QStringList()); }
  QVariantList antagonists() const { return pills(movement_ ? movement_->antagonists : QStringList()); }
  int limbIndex() const { return movement_ ? int(movement_->limb) : 0; }
  int viewDirIndex() const { return movement_ ? int(movement_->view) : 0; }
  double viewDistance() const { return movementViewDistance(movement_ ? movement_->limb : Limb::upper); }
  bool hasRig() const { return rig_.has_value(); }
  const std::optional<PreparedRig>& rig() const { return rig_; }
  QVariantList pathPoints() const;
  bool playing() const { return playing_; }
  bool hideOthers() const { return hideOthers_; }
  ModelController* controller() const { return controller_; }
  const std::map<QString, render::Mat4>& movedParts() const { return moved_; }

  // The viewer's controller exists: colours, rig, and the loop starts where there is a rig.
  Q_INVOKABLE void onViewerCreated(QObject* atlasViewerHost);
  void onControllerReady(ModelController* controller);
  Q_INVOKABLE void setPlaying(bool on);
  Q_INVOKABLE void toggleHideOthers();
  Q_INVOKABLE void openMuscle(const QString& muscleId);
  void applyMovementColors();
  void prepareRig();
  void animationTick();
  void applyPose(double t);
  void restoreTransforms();

  // Tests: the loop's clock (milliseconds since play was pressed).
  void setClockForTesting(std::function<qint64()> elapsedMs) { clock_ = std::move(elapsedMs); }
  bool timerActive() const { return timer_.isActive(); }

 signals:
  void movementChanged();
  void rigChanged();
  void playingChanged();
  void hideOthersChanged();

 private:
  QVariantList pills(const QStringList& ids) const;
  std::vector<const content::Muscle*> musclesOf(const QStringList& ids) const;
  std::vector<const content::Muscle*> acting() const;
  void transformParts(const QStringList& ids, const render::Mat4& world);
  qint64 elapsed() const;

  QString movementId_;
  const content::Movement* movement_ = nullptr;
  QPointer<ModelController> controller_;
  std::optional<PreparedRig> rig_;
  bool playing_ = false, hideOthers_ = true, busy_ = false;
  QTimer timer_;
  QElapsedTimer watch_;
  std::function<qint64()> clock_;
  std::map<QString, render::Mat4> moved_;  // part id -> its local transform before the first move
};

// The movement path over the view: the projections of its points (entries {x, y} or null for
// a point off screen, which is left out) painted as the amber arrow trail.
class MovementPathTrail : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QVariantList points READ points WRITE setPoints NOTIFY pointsChanged)
 public:
  explicit MovementPathTrail(QQuickItem* parent = nullptr);
  const QVariantList& points() const { return points_; }
  void setPoints(const QVariantList& p);
  void paint(QPainter* painter) override;
  const std::vector<QPointF>& screenPoints() const { return screen_; }

 signals:
  void pointsChanged();

 private:
  QVariantList points_;
  std::vector<QPointF> screen_;
};

}  // namespace veltrisa
