#pragma once
// The screens the shell can show, by name: the root navigator's routes (route name → the
// QML component of its page) and the tab shell's pages (tab → the component of its page).
// The shell only looks names up; the start-up wiring fills both tables, so a new screen is
// one line there and no edit to the shell.
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <vector>

#include "app/shell/enums.h"

class QQmlEngine;
class QJSEngine;

namespace veltrisa {

class ScreenRoutes : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
 public:
  struct Route {
    QString name;       // "settings", "sign-in", "quiz-setup"…
    QString component;  // the page's QML component ("SettingsPage")
  };
  struct TabPage {
    ShellTab tab;
    QString component;
    bool lazy = false;  // created the first time its tab shows
  };

  static ScreenRoutes& instance();
  static ScreenRoutes* create(QQmlEngine*, QJSEngine*);

  void setRoutes(std::vector<Route> routes);
  void setTabPages(std::vector<TabPage> pages);
  const std::vector<Route>& routes() const { return routes_; }

  bool hasRoute(const QString& name) const;
  // The page of the route; empty when no route has the name.
  Q_INVOKABLE QUrl routeUrl(const QString& name) const;
  // The page of a tab; the placeholder page when the table has none.
  Q_INVOKABLE QUrl tabPageUrl(const QString& tabName) const;
  Q_INVOKABLE bool tabPageLazy(const QString& tabName) const;

  // Where a component of the app's QML module lives.
  static QUrl componentUrl(const QString& component);

 signals:
  void changed();

 private:
  ScreenRoutes() = default;
  const TabPage* pageOf(const QString& tabName) const;
  std::vector<Route> routes_;
  std::vector<TabPage> pages_;
};

}  // namespace veltrisa
