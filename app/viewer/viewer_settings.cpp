#include "app/viewer/viewer_settings.h"

#include "platform/render/viewer.h"

#include <QStringList>
#include <cmath>

namespace veltrisa {
namespace {
template <typename T>
T*& slotOf() {
  static T* instance = nullptr;
  return instance;
}

}  // namespace

// --- background ---

ViewerBackgroundStore::ViewerBackgroundStore(prefs::StoreRef preferences, bool dark)
    : flag_({QStringLiteral("ViewerBackgroundStore"), kViewerBackgroundKey, QStringLiteral("dark"), QStringLiteral("light"),
             true},
            std::move(preferences), dark) {}

ViewerBackgroundStore& ViewerBackgroundStore::instance() {
  auto*& s = slotOf<ViewerBackgroundStore>();
  if (!s) s = new ViewerBackgroundStore();
  return *s;
}

void ViewerBackgroundStore::install(ViewerBackgroundStore* store) { slotOf<ViewerBackgroundStore>() = store; }

void ViewerBackgroundStore::setDark(bool dark) {
  if (flag_.set(dark)) emit changed();
}

QColor backgroundColorOf(bool dark) { return dark ? QColor(10, 11, 13) : QColor(228, 224, 218); }

QColor viewerBackgroundColor() {
  const QColor c = backgroundColorOf(ViewerBackgroundStore::instance().dark());
  if (!hdEnabled()) return c;
  return QColor::fromRgbF(float(render::srgbToLinear(c.redF())), float(render::srgbToLinear(c.greenF())),
                          float(render::srgbToLinear(c.blueF())), 1.0f);
}

// --- graphics quality ---

GraphicsQualitySetting::GraphicsQualitySetting(prefs::StoreRef preferences, GraphicsQuality quality,
                                               std::optional<std::int64_t> deviceMemory)
    : slot_(QStringLiteral("GraphicsQualitySetting"), kGraphicsQualityKey),
      quality_(quality),
      deviceMemory_(deviceMemory) {
  slot_.attach(std::move(preferences));
}

GraphicsQualitySetting& GraphicsQualitySetting::instance() {
  auto*& s = slotOf<GraphicsQualitySetting>();
  if (!s) s = new GraphicsQualitySetting();
  return *s;
}

void GraphicsQualitySetting::install(GraphicsQualitySetting* setting) { slotOf<GraphicsQualitySetting>() = setting; }

void GraphicsQualitySetting::setQuality(GraphicsQuality quality) {
  if (quality == quality_) {
    if (slot_.writePending()) slot_.writeString(nameOf(quality_));
    return;
  }
  quality_ = quality;
  slot_.writeString(nameOf(quality));
  emit changed();
}

bool GraphicsQualitySetting::matchesStored(GraphicsQuality quality) const {
  const prefs::StoreRef& store = slot_.store();
  return store && store->getString(kGraphicsQualityKey) == nameOf(quality);
}

bool GraphicsQualitySetting::lowPower(GraphicsQuality quality, std::optional<std::int64_t> memoryBytes) {
  if (quality == GraphicsQuality::battery) return true;
  if (quality == GraphicsQuality::auto_ && memoryBytes)
    return *memoryBytes > 0 && *memoryBytes < std::int64_t(5) * 1024 * 1024 * 1024;
  return false;
}

double GraphicsQualitySetting::pixelRatioCap(double devicePixelRatio) const {
  return lowPower() && devicePixelRatio > 2 ? 2.0 : devicePixelRatio;
}

double viewerPixelRatio(double devicePixelRatio) {
  return GraphicsQualitySetting::instance().pixelRatioCap(devicePixelRatio);
}

// --- classic rotation ---

ClassicRotateSetting::ClassicRotateSetting(prefs::StoreRef preferences)
    : flag_({QStringLiteral("ClassicRotateSetting"), kClassicRotateKey, {}, {}, false}, std::move(preferences), false) {}

ClassicRotateSetting& ClassicRotateSetting::instance() {
  auto*& s = slotOf<ClassicRotateSetting>();
  if (!s) s = new ClassicRotateSetting();
  return *s;
}

void ClassicRotateSetting::set(bool enabled) {
  if (flag_.set(enabled)) emit changed();
}

void ClassicRotateSetting::loadFrom(prefs::StoreRef preferences) {
  // Without a store the flag keeps its value for this run.
  const bool now = flag_.value();
  flag_.load(preferences, preferences ? false : now, now);
}

// --- tunables ---

QHash<QString, QString>& renderTuning() {
  static QHash<QString, QString> table;
  return table;
}

bool configFlag(const QString& key, bool fallback) { return appRenderTuning().flag(key, fallback); }
double configNumber(const QString& key, double fallback) { return appRenderTuning().number(key, fallback); }

bool hdEnabled() { return configFlag(QStringLiteral("hd"), true); }
bool shadowsEnabled() { return hdEnabled() && configFlag(QStringLiteral("shadows"), false); }

RenderTuning appRenderTuning() {
  return RenderTuning([](const QString& key) -> std::optional<QString> {
    auto it = renderTuning().constFind(key);
    if (it == renderTuning().constEnd()) return std::nullopt;
    return *it;
  });
}

RenderTunables renderTunables(bool darkBackground, bool lowPower) {
  return renderTunables(appRenderTuning(), darkBackground, lowPower);
}

// --- loaders ---

QFuture<void> loadViewerBackground() {
  return userdata::withPreferences([](prefs::StoreRef prefs) {
    auto* store = new ViewerBackgroundStore();
    store->flag().load(prefs, true, true);
    ViewerBackgroundStore::install(store);
  });
}

QFuture<void> loadGraphicsQualitySetting() {
  return userdata::withPreferences([](prefs::StoreRef prefs) {
    const std::optional<QString> text = prefs ? prefs->getString(kGraphicsQualityKey) : std::nullopt;
    GraphicsQuality q = GraphicsQuality::auto_;
    if (text)
      for (GraphicsQuality m : allMembers<GraphicsQuality>())
        if (nameOf(m) == *text) q = m;
    // This platform's device information carries no memory size.
    auto* setting = new GraphicsQualitySetting(prefs, q, std::nullopt);
    if (prefs && !text && prefs->contains(kGraphicsQualityKey)) setting->slot().hold(QStringLiteral("not a text"));
    GraphicsQualitySetting::install(setting);
  });
}

QFuture<void> loadClassicRotateSetting() {
  return userdata::withPreferences([](prefs::StoreRef prefs) { ClassicRotateSetting::instance().loadFrom(prefs); });
}

}  // namespace veltrisa
