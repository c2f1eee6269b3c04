#include "app/shell/screen_routes.h"

#include <QQmlEngine>

namespace veltrisa {

ScreenRoutes& ScreenRoutes::instance() {
  static ScreenRoutes* r = new ScreenRoutes();
  return *r;
}

ScreenRoutes* ScreenRoutes::create(QQmlEngine*, QJSEngine*) {
  QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
  return &instance();
}

void ScreenRoutes::setRoutes(std::vector<Route> routes) {
  routes_ = std::move(routes);
  emit changed();
}

void ScreenRoutes::setTabPages(std::vector<TabPage> pages) {
  pages_ = std::move(pages);
  emit changed();
}

bool ScreenRoutes::hasRoute(const QString& name) const { return !routeUrl(name).isEmpty(); }

QUrl ScreenRoutes::routeUrl(const QString& name) const {
  for (const Route& r : routes_)
    if (r.name == name) return componentUrl(r.component);
  return {};
}

const ScreenRoutes::TabPage* ScreenRoutes::pageOf(const QString& tabName) const {
  const auto tab = parseEnum<ShellTab>(tabName);
  if (!tab) return nullptr;
  for (const TabPage& p : pages_)
    if (p.tab == *tab) return &p;
  return nullptr;
}

QUrl ScreenRoutes::tabPageUrl(const QString& tabName) const {
  const TabPage* p = pageOf(tabName);
  return componentUrl(p ? p->component : QStringLiteral("PlaceholderPage"));
}

bool ScreenRoutes::tabPageLazy(const QString& tabName) const {
  const TabPage* p = pageOf(tabName);
  return p && p->lazy;
}

QUrl ScreenRoutes::componentUrl(const QString& component) {
  return QUrl(QStringLiteral("qrc:/Veltrisa/App/") + component + QStringLiteral(".qml"));
}

}  // namespace veltrisa
