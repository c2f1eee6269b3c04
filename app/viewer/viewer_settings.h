#pragma once
// The settings every 3D view reads: the background, the graphics quality with the pixel
// ratio cap that follows from it, the classic rotation gesture, and the table of rendering
// tunables with their fixed defaults.
#include <QColor>
#include <QFuture>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVector3D>
#include <cstdint>
#include <optional>

#include "app/shell/enums.h"
#include "platform/prefs/flag_slot.h"
#include "app/viewer/render_tunables.h"

namespace veltrisa {

inline const QString kViewerBackgroundKey = QStringLiteral("viewer.bg.v1");
inline const QString kGraphicsQualityKey = QStringLiteral("viewer.quality.v1");
inline const QString kClassicRotateKey = QStringLiteral("viewer.classicRotate.v1");

class ViewerBackgroundStore : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool dark READ dark NOTIFY changed)
 public:
  explicit ViewerBackgroundStore(prefs::StoreRef preferences = nullptr, bool dark = true);
  // The app-wide store; dark and without a preference store before start-up.
  static ViewerBackgroundStore& instance();
  static void install(ViewerBackgroundStore* store);

  bool dark() const { return flag_.value(); }
  // Sets it, writes "dark" or "light", notifies.
  Q_INVOKABLE void setDark(bool dark);
  userdata::FlagSlot& flag() { return flag_; }
  userdata::PrefSlot& slot() { return flag_.slot(); }

 signals:
  void changed();

 private:
  userdata::FlagSlot flag_;
};

// The opaque sRGB background colours.
QColor backgroundColorOf(bool dark);
// The current background as the renderer's clear colour: linear light when "hd" is on.
QColor viewerBackgroundColor();

class GraphicsQualitySetting : public QObject {
  Q_OBJECT
 public:
  explicit GraphicsQualitySetting(prefs::StoreRef preferences = nullptr,
                                  GraphicsQuality quality = GraphicsQuality::auto_,
                                  std::optional<std::int64_t> deviceMemory = std::nullopt);
  static GraphicsQualitySetting& instance();
  static void install(GraphicsQualitySetting* setting);

  GraphicsQuality quality() const { return quality_; }
  std::optional<std::int64_t> deviceMemory() const { return deviceMemory_; }
  // Nothing when unchanged (a failed earlier write is retried); else sets, writes the
  // value's name, notifies.
  void setQuality(GraphicsQuality quality);
  // The stored text names the value.
  bool matchesStored(GraphicsQuality quality) const;

  // Battery always; auto when a memory size is known and below 5 GiB.
  static bool lowPower(GraphicsQuality quality, std::optional<std::int64_t> memoryBytes);
  bool lowPower() const { return lowPower(quality_, deviceMemory_); }
  // 2 when low power and the ratio is above 2; else the ratio.
  double pixelRatioCap(double devicePixelRatio) const;
  userdata::PrefSlot& slot() { return slot_; }

 signals:
  void changed();

 private:
  userdata::PrefSlot slot_;
  GraphicsQuality quality_;
  std::optional<std::int64_t> deviceMemory_;
};

// The device pixel ratio every pick and hit test of a viewer uses.
double viewerPixelRatio(double devicePixelRatio);

class ClassicRotateSetting : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
 public:
  explicit ClassicRotateSetting(prefs::StoreRef preferences = nullptr);
  static ClassicRotateSetting& instance();

  bool enabled() const { return flag_.value(); }
  // When different: sets it, writes it, notifies.
  Q_INVOKABLE void set(bool enabled);
  // Start-up: the stored flag, without notifying; an unreadable one leaves it as it was.
  void loadFrom(prefs::StoreRef preferences);
  userdata::PrefSlot& slot() { return flag_.slot(); }

 signals:
  void changed();

 private:
  userdata::FlagSlot flag_;
};

// --- rendering tunables ---

// The process-wide table of tuning texts (empty in the shipped configuration).
QHash<QString, QString>& renderTuning();
// A missing key gives the default; "1" or "true" gives on; any other text off.
bool configFlag(const QString& key, bool fallback);
// A decimal number; the default when missing or not a number.
double configNumber(const QString& key, double fallback);
bool hdEnabled();
bool shadowsEnabled();
// The tuning table as the profile reads it.
RenderTuning appRenderTuning();

// The tunables of the app's tuning table.
RenderTunables renderTunables(bool darkBackground, bool lowPower);

// Start-up loaders; they never fail.
QFuture<void> loadViewerBackground();
QFuture<void> loadGraphicsQualitySetting();
QFuture<void> loadClassicRotateSetting();

}  // namespace veltrisa
