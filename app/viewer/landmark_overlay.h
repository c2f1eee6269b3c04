#pragma once
// The atlas's landmark layer: the bony landmarks of the shown model as markers with labels
// over the 3D view. Its main points are the selected bone's landmarks; with no bone
// selected, every landmark of the model's sex comes as extra points, shown only once the
// view is zoomed in. It follows the camera, drops points off screen or on parts that are
// not shown, dims points on surfaces turned away from the camera or hidden behind other
// parts, keeps at most 20 main and 12 extra markers 18 px apart (the selected landmark
// always among them) and puts each label to the right or the left of its marker, inside
// the view, so that labels do not cover each other.
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <vector>

#include "app/content/landmark_catalog.h"
#include "app/viewer/overlay_projector.h"

namespace veltrisa {

inline constexpr int kMaxMainLandmarks = 20;
inline constexpr int kMaxExtraLandmarks = 12;
inline constexpr int kMaxLandmarkLabels = kMaxMainLandmarks + kMaxExtraLandmarks;
// Extra points show while the camera is nearer its focus than this share of the model's
// start distance.
inline constexpr double kLandmarkZoomShare = 0.4;

// The identity of a landmark point: owner bone id, group name, label (or the group name),
// part id and index, "/f" for a point of the female model.
QString landmarkKey(const content::LandmarkPoint& point);
// The text shown for a point: its label, else its group's name, in the current language.
QString landmarkLabelText(const content::LandmarkPoint& point);
// clamp(length × 6.4 + 16, 40, 170) logical pixels.
double landmarkLabelWidth(const QString& text);

// The selected bone's landmarks: with a bone part selected, the bone's parts on the part's
// side and the midline (all of them for a midline part; when that makes four or more
// parts, the selected part alone), in group order. Empty when no part with a bone is
// selected.
std::vector<const content::LandmarkPoint*> selectedBoneLandmarks(const content::LandmarkCatalog& landmarks,
                                                                 const content::BodyCatalog* body,
                                                                 const QString& selectedPart, bool female);
// Every landmark of the sex (built once per catalog and sex).
const std::vector<const content::LandmarkPoint*>& allLandmarks(const content::LandmarkCatalog& landmarks, bool female);
// Whether the selection is a part that has a bone.
bool isBonePart(const content::BodyCatalog* body, const QString& selectedPart);

// One projected landmark, and once placed, whether and where its label is drawn.
struct LandmarkMarker {
  QPointF point;
  double depth = 0;
  bool backFacing = false;
  // Another part lies between the camera and the point: drawn dimmed, without a label.
  bool occluded = false;
  bool selected = false;
  bool extra = false;  // one of the extra points (shown only when zoomed in)
  int rank = 1;
  QString part;
  render::Vec3 world;
  QString key, label;
  double labelWidth = 40;
  bool shown = false, onLeft = false;
};

// The choice and order of the markers (see the file comment): main points first, the
// selected one first, then by 2 × rank (+ 1 when back-facing or hidden), ties nearest the
// view's centre first, at most `maxMain` 18 px apart. When zoomed in, the extra points
// that face the camera and are not hidden, in the same order, at most `maxExtra` more, 18 px
// from each other and from the main ones. Then the selected, front-facing and back-facing
// ones each by ascending depth.
std::vector<LandmarkMarker> chooseLandmarkMarkers(std::vector<LandmarkMarker> main, std::vector<LandmarkMarker> extra,
                                                  double width, double height, bool zoomedIn,
                                                  int maxMain = kMaxMainLandmarks, int maxExtra = kMaxExtraLandmarks);
// Label sides over markers in display order: a 12 × 12 obstacle around every marker; a
// back-facing or hidden marker gets no label; the right box (x + 10 .. x + 10 + w, y ± 10)
// is tried first, then the left one; a box must lie within the view and overlap no
// obstacle but its own marker's, and the one taken becomes an obstacle.
void placeLandmarkLabels(std::vector<LandmarkMarker>& markers, double width, double height);

class LandmarkOverlayState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(veltrisa::AtlasViewerHost* host READ host WRITE setHost NOTIFY hostChanged)
  Q_PROPERTY(qreal viewWidth READ viewWidth WRITE setViewWidth NOTIFY viewSizeChanged)
  Q_PROPERTY(qreal viewHeight READ viewHeight WRITE setViewHeight NOTIFY viewSizeChanged)
  // Landmarks on or off; turning them on peels the muscles away (and turning them off
  // puts back the depth they had, unless it was changed meanwhile).
  Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
  Q_PROPERTY(QString selectedPart READ selectedPart WRITE setSelectedPart NOTIFY selectedPartChanged)
  Q_PROPERTY(QString selectedKey READ selectedKey WRITE setSelectedKey NOTIFY selectedKeyChanged)
  // {x, y, key, label, labelWidth, backFacing (also when hidden behind a part), showLabel,
  // onLeft, selected} per marker.
  Q_PROPERTY(QVariantList markers READ markerList NOTIFY markersChanged)
  // The label of the selected landmark (empty when none is selected).
  Q_PROPERTY(QString selectedLabel READ selectedLabel NOTIFY selectedKeyChanged)
  // A bone is selected that has no landmarks of its own (the layer says so).
  Q_PROPERTY(bool boneWithoutLandmarks READ boneWithoutLandmarks NOTIFY candidatesChanged)
  // The camera is near enough to its focus for the extra points to show.
  Q_PROPERTY(bool zoomedIn READ zoomedIn NOTIFY markersChanged)
 public:
  explicit LandmarkOverlayState(QObject* parent = nullptr);

  AtlasViewerHost* host() const { return projector_.host(); }
  void setHost(AtlasViewerHost* host);
  void setController(ModelController* controller);
  qreal viewWidth() const { return projector_.viewWidth(); }
  qreal viewHeight() const { return projector_.viewHeight(); }
  void setViewWidth(qreal w) { projector_.setViewWidth(w); }
  void setViewHeight(qreal h) { projector_.setViewHeight(h); }
  bool shown() const { return shown_; }
  void setShown(bool on);
  const QString& selectedPart() const { return selectedPart_; }
  void setSelectedPart(const QString& id);
  const QString& selectedKey() const { return selectedKey_; }
  void setSelectedKey(const QString& key);
  QString selectedLabel() const;
  bool boneWithoutLandmarks() const;
  bool zoomedIn() const { return zoomedIn_; }
  const std::vector<const content::LandmarkPoint*>& mainPoints() const { return main_; }
  const std::vector<const content::LandmarkPoint*>& extraPoints() const { return extra_; }

  const std::vector<LandmarkMarker>& markers() const { return markers_; }
  QVariantList markerList() const;
  const OverlayProjector& projector() const { return projector_; }

 signals:
  void hostChanged();
  void viewSizeChanged();
  void shownChanged();
  void selectedPartChanged();
  void selectedKeyChanged();
  void markersChanged();
  void candidatesChanged();

 private:
  void onController();
  void rebuildCandidates();
  void onProjected();
  void applyPeel();

  OverlayProjector projector_;
  QPointer<ModelController> controller_;
  bool shown_ = false;
  QString selectedPart_, selectedKey_;
  // The main and the extra points, projected together (main first).
  std::vector<const content::LandmarkPoint*> main_, extra_;
  bool zoomedIn_ = false;
  std::vector<LandmarkMarker> markers_;
  // The depth the view had before the landmarks peeled it, and the depth they set.
  std::optional<int> peelBefore_;
  int peelSet_ = 0;
};

}  // namespace veltrisa
