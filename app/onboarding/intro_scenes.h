#pragma once
// The animated picture cards of the first start and the help page: what each of the nine
// scenes shows at a moment t of its 3.2 s cycle (0 … 1), and whether the desktop asks for
// reduced motion, in which case every scene stays at t = 0.7 and the welcome page keeps its
// first picture.
#include <QFileSystemWatcher>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <vector>

class QQmlEngine;
class QJSEngine;

namespace veltrisa {

// The cubic-bezier (0.42, 0, 0.58, 1) of the fraction of [from, to] that t has passed,
// clamped to 0 … 1.
double introEased(double t, double from, double to);
// The same with the overshooting curve (0.175, 0.885, 0.32, 1.275): may pass 1 on the way.
double introOvershoot(double t, double from, double to);

// One scene at one moment. Positions are fractions of the square; sizes are pixels.
struct IntroSceneFrame {
  struct Dot {
    QPointF at;
    bool pressed = false;
  };
  QString picture;          // the picture underneath
  QString overPicture;      // a picture over it (empty: none)
  double overOpacity = 0;   // how much of the picture over it shows
  double turn = 0;          // radians about the vertical axis
  double zoom = 1;          // scale about zoomCentre
  QPointF zoomCentre;       // in alignment coordinates (-1 … 1 from the centre)
  std::vector<Dot> dots;    // touch dots shown
  QPointF point;            // where the tap, pin or ring acts
  double ring = 0;          // ring size in px (0: none)
  double ringOpacity = 0;
  bool ringFills = false;   // the pin's filling ring instead of the tap's fading one
  bool marker = false;      // the tap's marker dot on the point
  double label = 0;         // opacity of the tap's label card (it rises 8 px as it shows)
  QStringList chips;        // chip labels along the bottom (layers) or the one chip (points)
  int chip = -1;            // the highlighted chip
  double panel = 0;         // how far the systems panel has slid in (0 … 1)
  std::vector<double> switches;  // the panel's switch knobs (0 off … 1 on)
  double pin = -1;          // the pin's drop (0 … 1, may overshoot; < 0: no pin)
  double note = 0;          // opacity of the pin's note
  QString compassLit;       // the compass label lit: "cranial" or "left"; empty: no compass
  std::vector<double> points;    // the dog points' sizes (0 … 1 of 14 px)
  bool chipFilled = false;  // the points chip is filled
  QVariantMap toVariant() const;
};

// The scene's kind: "turn", "zoom", "tap", "depth", "systems", "pin", "dogLayers",
// "compass" or "points"; `animals` picks the dog pictures of the first three.
IntroSceneFrame introSceneFrame(const QString& kind, double t, bool animals);

// The frames for the screens, and the desktop's wish for less motion: the environment
// variable VELTRISA_REDUCE_MOTION (1 or 0) when set, else the GTK setting
// gtk-enable-animations of the user's settings files, watched for changes.
class IntroMotion : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(bool reduced READ reduced NOTIFY reducedChanged)
  Q_PROPERTY(double frozenT READ frozenT CONSTANT)
 public:
  static IntroMotion& instance();
  static IntroMotion* create(QQmlEngine*, QJSEngine*);

  bool reduced() const { return reduced_; }
  static constexpr double frozenT() { return 0.7; }
  Q_INVOKABLE QVariantMap frame(const QString& kind, double t, bool animals) const;
  // The name on the tap scene's label card: the deltoid's name in the current language, or
  // the scapula for the dog.
  Q_INVOKABLE QString tapLabel(bool animals) const;
  // Reads the settings again (the watcher calls it; tests set a source).
  void refresh();
  static void setSource(std::function<bool()> reducedSource);

 signals:
  void reducedChanged();

 private:
  IntroMotion();
  QFileSystemWatcher watcher_;
  bool reduced_ = false;
};

}  // namespace veltrisa
