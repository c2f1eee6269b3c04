#pragma once
// Registration of the platform plug-ins with the host, in their fixed order. Each plug-in
// asks the registry for a registrar under its own key and opens its channels there.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace veltrisa::runner {

class PluginRegistrar {
 public:
  explicit PluginRegistrar(QString key) : key_(std::move(key)) {}
  const QString& key() const { return key_; }

 private:
  QString key_;
};

class PluginRegistry {
 public:
  virtual ~PluginRegistry() = default;
  virtual PluginRegistrar& registrarForPlugin(const QString& key) = 0;
};

// Records the registrars it hands out, in order.
class SimplePluginRegistry : public PluginRegistry {
 public:
  PluginRegistrar& registrarForPlugin(const QString& key) override;
  QStringList keys() const;

 private:
  std::vector<std::unique_ptr<PluginRegistrar>> registrars_;
};

struct Plugin {
  QString key;
  std::function<void(PluginRegistrar&)> registerWith;
};

// The plug-ins in registration order: app links, notifications, time zone, speech, package
// information, crash reports, share sheet, preferences, 3D renderer, URL opening.
const std::vector<Plugin>& generatedPlugins();
void registerGeneratedPlugins(PluginRegistry& registry);

}  // namespace veltrisa::runner
