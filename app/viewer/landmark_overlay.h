#pragma once
// The atlas's landmark layer: the bony landmarks of the shown model as markers with labels
// over the 3D view. With a bone part selected it shows that bone's landmarks, otherwise all
// landmarks of the model's sex; it follows the camera, drops points off screen or on parts
// that are not shown, marks points on surfaces turned away from the camera, keeps at most
// 40 markers 18 px apart (the selected landmark always among them) and puts each label to
// the right or the left of its marker so that labels do not cover each other.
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

inline constexpr int kMaxLandmarkLabels = 40;

// The identity of a landmark point: owner bone id, group name, label (or the group name),
// part id and index, "/f" for a point of the female model.
QString landmarkKey(const content::LandmarkPoint& point);
// The text shown for a point: its label, else its group's name, in the current language.
QString landmarkLabelText(const content::LandmarkPoint& point);
// clamp(length × 6.4 + 16, 40, 170) logical pixels.
double landmarkLabelWidth(const QString& text);

// Which landmarks the layer offers: the selected bone part's own when it has a bone (the
// bone's parts on the part's side and the midline, or all of them for a midline part; when
// that makes four or more parts, the selected part alone), else every landmark of the sex.
std::vector<const content::LandmarkPoint*> landmarkCandidates(const content::LandmarkCatalog& landmarks,
                                                              const content::BodyCatalog* body,
                                                              const QString& selectedPart, bool female);

// One projected landmark, and once placed, whether and where its label is drawn.
struct LandmarkMarker {
  QPointF point;
  double depth = 0;
  bool backFacing = false;
  bool selected = false;
  int rank = 1;
  QString key, label;
  double labelWidth = 40;
  bool shown = false, onLeft = false;
};

// The choice and order of the markers (see the file comment): the selected one first, then
// by 2 × rank (+ 1 when back-facing), ties nearest the view's centre first; at most `max`
// 18 px apart; then the selected, front-facing and back-facing ones each by ascending depth.
std::vector<LandmarkMarker> chooseLandmarkMarkers(std::vector<LandmarkMarker> projected, double width, double height,
                                                  int max = kMaxLandmarkLabels);
// Label sides over markers in display order: a 12 × 12 obstacle around every marker; a
// back-facing marker gets no label; the right box (x + 10 .. x + 10 + w, y ± 10) is tried
// first, then the left one; a box must lie within the view's width and overlap no
// obstacle but its own marker's, and the one taken becomes an obstacle.
void placeLandmarkLabels(std::vector<LandmarkMarker>& markers, double width);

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
  // {x, y, key, label, labelWidth, backFacing, showLabel, onLeft, selected} per marker.
  Q_PROPERTY(QVariantList markers READ markerList NOTIFY markersChanged)
  // The label of the selected landmark (empty when none is selected).
  Q_PROPERTY(QString selectedLabel READ selectedLabel NOTIFY selectedKeyChanged)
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

 private:
  void onController();
  void rebuildCandidates();
  void onProjected();
  void applyPeel();

  OverlayProjector projector_;
  QPointer<ModelController> controller_;
  bool shown_ = false;
  QString selectedPart_, selectedKey_;
  std::vector<const content::LandmarkPoint*> candidates_;
  std::vector<LandmarkMarker> markers_;
  // The depth the view had before the landmarks peeled it, and the depth they set.
  std::optional<int> peelBefore_;
  int peelSet_ = 0;
};

}  // namespace veltrisa
