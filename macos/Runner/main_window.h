#pragma once
// The program's main window: it embeds the UI engine, registers the plug-ins, opens the
// pack-store channel and starts the updater, then the engine runs the app's entry.
#include <QQuickView>
#include <memory>

#include "macos/Runner/pack_store_channel.h"
#include "macos/Runner/plugins.h"
#include "macos/Runner/renderer_link.h"
#include "platform/engine/ui_binding.h"

namespace veltrisa::runner {

inline constexpr int kContentWidth = 1200;
inline constexpr int kContentHeight = 800;
inline constexpr int kMinWidth = 900;
inline constexpr int kMinHeight = 600;
inline const QString kFrameAutosaveName = QStringLiteral("VeltrisaMainWindow");
inline const QString kProductName = QStringLiteral("Veltrisa");

class MainWindow : public QQuickView, public engine::Host {
  Q_OBJECT
 public:
  // `runApp` false leaves the app's entry uncalled (tests of the window alone).
  explicit MainWindow(AppDelegate* delegate = nullptr, bool runApp = true);
  ~MainWindow() override;

  // The window's set-up, once, in its fixed order.
  void awakeFromNib();
  // Where the window opens on a screen with this available area: the content size,
  // centred, within the screen where it fits.
  static QRect initialFrame(const QRect& available);
  // A later start of the program asked for the window: shows it again when hidden or
  // minimised, raises it above the others and gives it the keyboard.
  void bringToFront();

  PackStoreChannel* packStore() const { return packStore_.get(); }
  const SimplePluginRegistry& registry() const { return registry_; }

  // engine::Host
  QQmlEngine* qmlEngine() override { return engine(); }
  QQuickWindow* quickWindow() override { return this; }
  void attachRoot(const QUrl& source) override;

  // Where the frame is remembered.
  static QString frameAutosavePath();
  void saveFrame() const;

 protected:
  bool event(QEvent* e) override;

 private:
  bool restoreFrame();
  AppDelegate* delegate_;
  bool runApp_;
  bool awoken_ = false;
  SimplePluginRegistry registry_;
  std::unique_ptr<PackStoreChannel> packStore_;
};

}  // namespace veltrisa::runner
