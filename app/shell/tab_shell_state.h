#pragma once
// The live state of the tab shell: which tabs the layout offers, which one shows, whether
// the atlas has been opened, and the app-wide open-tab callback.
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

#include "app/shell/enums.h"

class QQmlEngine;
class QJSEngine;

namespace veltrisa {

// The learner layout for the intent learn, else the reference layout (also without intent).
TabLayout tabLayoutFor(std::optional<AppIntent> intent);
// The tab to show for a requested tab under a layout.
ShellTab layoutFallbackTab(TabLayout layout, ShellTab requested);

// The library section the library page should scroll to ("assignments"), or none.
class LibrarySection : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QString value READ value WRITE setValue NOTIFY changed)
 public:
  static LibrarySection& instance();
  static LibrarySection* create(QQmlEngine*, QJSEngine*);
  QString value() const { return value_.value_or(QString()); }
  const std::optional<QString>& section() const { return value_; }
  void set(std::optional<QString> v);
  void setValue(const QString& v) { set(v.isEmpty() ? std::nullopt : std::optional<QString>(v)); }
 signals:
  void changed();

 private:
  LibrarySection() = default;
  std::optional<QString> value_;
};

class TabShellState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString currentTab READ currentTabName NOTIFY changed)
  Q_PROPERTY(int currentIndex READ currentIndex NOTIFY changed)
  Q_PROPERTY(QString layout READ layoutName NOTIFY changed)
  Q_PROPERTY(QStringList tabs READ tabNames NOTIFY changed)
  Q_PROPERTY(bool atlasOpened READ atlasOpened NOTIFY changed)
  // The tabs shown at least once while this shell lives.
  Q_PROPERTY(QStringList shownTabs READ shownTabs NOTIFY changed)
 public:
  explicit TabShellState(QObject* parent = nullptr);
  ~TabShellState() override;

  ShellTab currentTab() const { return current_; }
  TabLayout layout() const { return layout_; }
  bool atlasOpened() const { return shownTabs_.contains(nameOf(ShellTab::atlas)); }
  QStringList shownTabs() const { return shownTabs_; }
  QString currentTabName() const { return nameOf(current_); }
  QString layoutName() const { return nameOf(layout_); }
  QStringList tabNames() const;
  int currentIndex() const;

  void selectTab(ShellTab tab);
  Q_INVOKABLE void selectTab(const QString& tabName);
  Q_INVOKABLE void selectIndex(int index);
  void openTab(ShellTab tab, std::optional<QString> section = std::nullopt);
  // The profile's intent changed (the layout follows; the current tab falls back).
  void onIntentChanged(std::optional<AppIntent> intent);

  // The app-wide open-tab callback of the live shell, or none.
  using OpenTab = std::function<void(ShellTab, std::optional<QString>)>;
  static const OpenTab& openShellTab();
  // Where the shell reads the learner's intent and hears of its changes.
  struct IntentSource {
    std::function<std::optional<AppIntent>()> current;
    std::function<void(QObject* context, std::function<void()>)> listen;
  };
  static void setIntentSource(IntentSource source);

 signals:
  void changed();

 private:
  void markShown();
  ShellTab current_ = ShellTab::today;
  TabLayout layout_ = TabLayout::reference;
  QStringList shownTabs_;
};

// Opens the learn tab (or its fallback) with an optional section, when a shell is live.
void openLearnTab(std::optional<QString> section = std::nullopt);

}  // namespace veltrisa
