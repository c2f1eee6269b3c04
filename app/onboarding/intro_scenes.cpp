#include "app/onboarding/intro_scenes.h"

#include "app/content/display_names.h"
#include "app/shell/app_localizations.h"
#include "app/shell/language_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQmlEngine>
#include <QSettings>
#include <QStandardPaths>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace veltrisa {

namespace {

// y of the cubic bezier through (0,0), (x1,y1), (x2,y2), (1,1) at the x given.
double bezier(double x, double x1, double y1, double x2, double y2) {
  if (x <= 0) return 0;
  if (x >= 1) return 1;
  auto at = [](double s, double a, double b) { return 3 * a * s * (1 - s) * (1 - s) + 3 * b * s * s * (1 - s) + s * s * s; };
  double lo = 0, hi = 1, s = x;
  for (int i = 0; i < 40; ++i) {
    s = (lo + hi) / 2;
    (at(s, x1, x2) < x ? lo : hi) = s;
  }
  return at(s, y1, y2);
}

double fraction(double t, double from, double to) { return std::clamp((t - from) / (to - from), 0.0, 1.0); }

QVariantList pointsOf(const std::vector<IntroSceneFrame::Dot>& dots) {
  QVariantList out;
  for (const auto& d : dots) out << QVariantMap{{QStringLiteral("x"), d.at.x()}, {QStringLiteral("y"), d.at.y()}, {QStringLiteral("pressed"), d.pressed}};
  return out;
}

QVariantList listOf(const std::vector<double>& v) {
  QVariantList out;
  for (double d : v) out << d;
  return out;
}

std::function<bool()>& source() {
  static std::function<bool()> s;
  return s;
}

QStringList gtkSettingsFiles() {
  const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  return {config + QStringLiteral("/gtk-4.0/settings.ini"), config + QStringLiteral("/gtk-3.0/settings.ini")};
}

bool desktopReducesMotion() {
  const QByteArray env = qgetenv("VELTRISA_REDUCE_MOTION");
  if (!env.isEmpty()) return env != "0" && env.toLower() != "false";
  for (const QString& path : gtkSettingsFiles()) {
    if (!QFile::exists(path)) continue;
    QSettings ini(path, QSettings::IniFormat);
    const QVariant v = ini.value(QStringLiteral("Settings/gtk-enable-animations"));
    if (v.isValid()) {
      const QString s = v.toString().trimmed().toLower();
      return s == QLatin1String("false") || s == QLatin1String("0");
    }
  }
  return false;
}

}  // namespace

double introEased(double t, double from, double to) { return bezier(fraction(t, from, to), 0.42, 0, 0.58, 1); }
double introOvershoot(double t, double from, double to) { return bezier(fraction(t, from, to), 0.175, 0.885, 0.32, 1.275); }

QVariantMap IntroSceneFrame::toVariant() const {
  return {{QStringLiteral("picture"), picture},
          {QStringLiteral("overPicture"), overPicture},
          {QStringLiteral("overOpacity"), overOpacity},
          {QStringLiteral("turn"), turn},
          {QStringLiteral("zoom"), zoom},
          {QStringLiteral("zoomX"), zoomCentre.x()},
          {QStringLiteral("zoomY"), zoomCentre.y()},
          {QStringLiteral("dots"), pointsOf(dots)},
          {QStringLiteral("pointX"), point.x()},
          {QStringLiteral("pointY"), point.y()},
          {QStringLiteral("ring"), ring},
          {QStringLiteral("ringOpacity"), ringOpacity},
          {QStringLiteral("ringFills"), ringFills},
          {QStringLiteral("marker"), marker},
          {QStringLiteral("label"), label},
          {QStringLiteral("chips"), chips},
          {QStringLiteral("chip"), chip},
          {QStringLiteral("panel"), panel},
          {QStringLiteral("switches"), listOf(switches)},
          {QStringLiteral("pin"), pin},
          {QStringLiteral("note"), note},
          {QStringLiteral("compassLit"), compassLit},
          {QStringLiteral("points"), listOf(points)},
          {QStringLiteral("chipFilled"), chipFilled}};
}

IntroSceneFrame introSceneFrame(const QString& kind, double t, bool animals) {
  using std::numbers::pi;
  IntroSceneFrame f;
  t = std::clamp(t, 0.0, 1.0);
  const QString muscles = animals ? QStringLiteral("dog_muscles") : QStringLiteral("muscles");
  if (kind == QLatin1String("turn")) {
    f.picture = muscles;
    f.turn = 0.55 * std::sin(2 * pi * t);
    f.dots.push_back({{0.5 + 0.28 * std::sin(2 * pi * t), 0.78}, true});
  } else if (kind == QLatin1String("zoom")) {
    f.picture = muscles;
    const double z = t < 0.5 ? introEased(t, 0.05, 0.45) : 1 - introEased(t, 0.6, 0.95);
    f.zoom = 1 + 0.9 * z;
    f.zoomCentre = animals ? QPointF(0.6, -0.3) : QPointF(0, -0.45);
    const double s = 0.08 + 0.16 * z;
    f.dots.push_back({{0.5 - s, 0.55 + s}, true});
    f.dots.push_back({{0.5 + s, 0.55 - s}, true});
  } else if (kind == QLatin1String("tap")) {
    f.picture = animals ? QStringLiteral("dog_skeleton") : QStringLiteral("muscles");
    f.point = animals ? QPointF(0.65, 0.44) : QPointF(0.33, 0.39);
    if (t < 0.4) f.dots.push_back({f.point + QPointF(0.06, 0.08), t >= 0.2 && t < 0.32});
    const double e = introEased(t, 0.25, 0.55);
    if (e > 0 && e < 1) {
      f.ring = 60 * e;
      f.ringOpacity = 1 - e;
    }
    f.marker = t >= 0.25;
    f.label = t >= 0.32 ? introEased(t, 0.32, 0.45) : 0;
  } else if (kind == QLatin1String("depth")) {
    f.picture = QStringLiteral("muscles");
    f.overPicture = QStringLiteral("skeleton");
    f.overOpacity = t < 0.5 ? introEased(t, 0.3, 0.45) : 1 - introEased(t, 0.8, 0.95);
    f.chips = {QStringLiteral("sup"), QStringLiteral("mid"), QStringLiteral("deep"), QStringLiteral("bones")};
    f.chip = f.overOpacity <= 0.5 ? 0 : 3;
  } else if (kind == QLatin1String("systems")) {
    f.picture = QStringLiteral("muscles");
    f.overPicture = QStringLiteral("systems");
    const double fade = t < 0.5 ? introEased(t, 0.3, 0.5) : 1 - introEased(t, 0.85, 0.98);
    f.overOpacity = fade;
    f.panel = t < 0.5 ? introEased(t, 0.05, 0.2) : 1 - introEased(t, 0.8, 0.95);
    f.switches = {1 - fade, fade, fade};
  } else if (kind == QLatin1String("pin")) {
    f.picture = QStringLiteral("muscles");
    f.point = QPointF(0.5, 0.42);
    if (t >= 0.1 && t < 0.47) {
      f.ring = 44;
      f.ringFills = true;
      f.ringOpacity = introEased(t, 0.1, 0.45);
      f.dots.push_back({f.point, t > 0.1});
    }
    if (t >= 0.45) f.pin = introOvershoot(t, 0.45, 0.6);
    f.note = introEased(t, 0.55, 0.65);
  } else if (kind == QLatin1String("dogLayers")) {
    static const QStringList layers{QStringLiteral("dog_skin"), QStringLiteral("dog_muscles"), QStringLiteral("dog_organs"),
                                    QStringLiteral("dog_skeleton")};
    const int k = std::min(3, int(t * 4));
    const double u = t * 4 - k;
    f.picture = layers[k];
    f.overPicture = layers[(k + 1) % 4];
    f.overOpacity = introEased(u, 0.75, 1);
    f.chips = {QStringLiteral("skin"), QStringLiteral("muscles"), QStringLiteral("organs"), QStringLiteral("skeleton")};
    f.chip = f.overOpacity > 0.5 ? (k + 1) % 4 : k;
  } else if (kind == QLatin1String("compass")) {
    f.picture = QStringLiteral("dog_skin");
    f.overPicture = QStringLiteral("dog_front");
    f.overOpacity = t < 0.5 ? introEased(t, 0.3, 0.45) : 1 - introEased(t, 0.75, 0.9);
    f.compassLit = f.overOpacity > 0.5 ? QStringLiteral("cranial") : QStringLiteral("left");
    // The dot sits on the compass's lower label (the compass fills 40 % at the lower right).
    if (t >= 0.15 && t < 0.42) f.dots.push_back({{0.78, 0.9}, t > 0.27});
  } else if (kind == QLatin1String("points")) {
    f.picture = QStringLiteral("dog_skin");
    f.chips = {QStringLiteral("points")};
    const bool showing = t >= 0.15 && t <= 0.92;
    f.chipFilled = showing;
    const double away = 1 - introEased(t, 0.85, 0.92);
    for (int k = 0; k < 4; ++k) f.points.push_back(showing ? introEased(t, 0.2 + 0.08 * k, 0.3 + 0.08 * k) * away : 0.0);
    if (t < 0.2) f.dots.push_back({{0.16, 0.1}, t > 0.08});
  }
  return f;
}

// ---- motion ----

IntroMotion::IntroMotion() {
  for (const QString& path : gtkSettingsFiles()) {
    const QString dir = QFileInfo(path).absolutePath();
    if (QFile::exists(path)) watcher_.addPath(path);
    if (QDir(dir).exists()) watcher_.addPath(dir);
  }
  connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &IntroMotion::refresh);
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &IntroMotion::refresh);
  refresh();
}

IntroMotion& IntroMotion::instance() {
  static IntroMotion* motion = new IntroMotion();
  return *motion;
}

IntroMotion* IntroMotion::create(QQmlEngine*, QJSEngine*) {
  QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
  return &instance();
}

void IntroMotion::refresh() {
  const bool reduced = source() ? source()() : desktopReducesMotion();
  if (reduced == reduced_) return;
  reduced_ = reduced;
  emit reducedChanged();
}

void IntroMotion::setSource(std::function<bool()> reducedSource) {
  source() = std::move(reducedSource);
  instance().refresh();
}

QVariantMap IntroMotion::frame(const QString& kind, double t, bool animals) const {
  return introSceneFrame(kind, reduced_ ? frozenT() : t, animals).toVariant();
}

QString IntroMotion::tapLabel(bool animals) const {
  if (animals) return LanguageSettings::instance().catalog()->onboardingScapulaLabel();
  return muscleName(QStringLiteral("deltoid"), QStringLiteral("Deltoid"));
}

}  // namespace veltrisa
