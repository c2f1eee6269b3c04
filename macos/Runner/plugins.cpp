#include "macos/Runner/plugins.h"

#include <memory>

#include "platform/engine/ui_binding.h"

namespace veltrisa::runner {

PluginRegistrar& SimplePluginRegistry::registrarForPlugin(const QString& key) {
  registrars_.push_back(std::make_unique<PluginRegistrar>(key));
  return *registrars_.back();
}

QStringList SimplePluginRegistry::keys() const {
  QStringList out;
  for (const auto& r : registrars_) out << r->key();
  return out;
}

namespace {
// The layers of this platform are reached by the app as native entry points inside the
// platform library, so registering one makes sure its process-wide side is set up.
void noChannels(PluginRegistrar&) {}
void preferences(PluginRegistrar&) {}
void renderer(PluginRegistrar&) { engine::UiBinding::ensureInitialized(); }
}  // namespace

const std::vector<Plugin>& generatedPlugins() {
  static const std::vector<Plugin> plugins = {
      {QStringLiteral("AppLinksPlugin"), noChannels},
      {QStringLiteral("LocalNotificationsPlugin"), noChannels},
      {QStringLiteral("TimezonePlugin"), noChannels},
      {QStringLiteral("TextToSpeechPlugin"), noChannels},
      {QStringLiteral("PackageInfoPlugin"), noChannels},
      {QStringLiteral("CrashReportsPlugin"), noChannels},
      {QStringLiteral("SharePlugin"), noChannels},
      {QStringLiteral("PreferencesPlugin"), preferences},
      {QStringLiteral("RendererPlugin"), renderer},
      {QStringLiteral("UrlLauncherPlugin"), noChannels},
  };
  return plugins;
}

void registerGeneratedPlugins(PluginRegistry& registry) {
  for (const Plugin& p : generatedPlugins()) p.registerWith(registry.registrarForPlugin(p.key));
}

}  // namespace veltrisa::runner
