#pragma once
// The user's pins over the human 3D view: each pin whose part is shown is projected from
// its region's model units to the screen (up to 40 px outside the view), and a pin placed
// on a surface that faces away from the camera is marked as such.
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <vector>

#include "app/viewer/overlay_projector.h"

namespace veltrisa {

class MarkerOverlayState : public OverlayProjector {
  Q_OBJECT
  QML_ELEMENT
  // [{id, part, limb, x, y, z, label, surface}], in drawing order.
  Q_PROPERTY(QVariantList pins READ pinList WRITE setPinList NOTIFY pinsChanged)
  Q_PROPERTY(QString selectedPinId READ selectedPinId WRITE setSelectedPinId NOTIFY markersChanged)
  // [{id, x, y, backFacing, selected, label}] of the pins on screen.
  Q_PROPERTY(QVariantList markers READ markerList NOTIFY markersChanged)
 public:
  static constexpr double kMargin = 40;

  struct PinInput {
    QString id, part, limb, label;
    double x = 0, y = 0, z = 0;
    bool surface = true;
  };
  struct Marker {
    QString id, label;
    double x = 0, y = 0;
    bool backFacing = false;
  };

  explicit MarkerOverlayState(QObject* parent = nullptr);

  QVariantList pinList() const { return pinsIn_; }
  void setPinList(const QVariantList& pins);
  QString selectedPinId() const { return selected_; }
  void setSelectedPinId(const QString& id);
  const std::vector<Marker>& markers() const { return markers_; }
  QVariantList markerList() const;

  // Tests: the world points of the pins now (after a change of the model).
  void refreshWorldPoints();

 signals:
  void pinsChanged();
  void markersChanged();

 private:
  void rebuild();
  QVariantList pinsIn_;
  std::vector<PinInput> pins_;
  std::vector<int> pinOfPoint_;  // the pin of each world point
  QString selected_;
  std::vector<Marker> markers_;
  bool placedWithController_ = false;
};

}  // namespace veltrisa
