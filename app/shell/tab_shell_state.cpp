#include "app/shell/tab_shell_state.h"

#include <QQmlEngine>

#include <algorithm>

namespace veltrisa {
namespace {
TabShellState::OpenTab& openTabSlot() {
  static TabShellState::OpenTab cb;
  return cb;
}
TabShellState*& liveShell() {
  static TabShellState* s = nullptr;
  return s;
}
// The start-up wiring points this at the onboarding profile; without a source the shell
// shows the reference layout.
TabShellState::IntentSource& intentSource() {
  static TabShellState::IntentSource s;
  return s;
}
}  // namespace

TabLayout tabLayoutFor(std::optional<AppIntent> intent) {
  return intent == AppIntent::learn ? TabLayout::learner : TabLayout::reference;
}

ShellTab layoutFallbackTab(TabLayout layout, ShellTab requested) {
  const auto tabs = tabsOf(layout);
  if (std::find(tabs.begin(), tabs.end(), requested) != tabs.end()) return requested;
  switch (requested) {
    case ShellTab::learn:
    case ShellTab::progress: return ShellTab::library;
    case ShellTab::library: return ShellTab::learn;
    default: return ShellTab::today;
  }
}

LibrarySection& LibrarySection::instance() {
  static LibrarySection* s = new LibrarySection();
  return *s;
}

LibrarySection* LibrarySection::create(QQmlEngine*, QJSEngine*) {
  QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
  return &instance();
}

void LibrarySection::set(std::optional<QString> v) {
  if (v == value_) return;
  value_ = std::move(v);
  emit changed();
}

TabShellState::TabShellState(QObject* parent) : QObject(parent) {
  const IntentSource& src = intentSource();
  layout_ = tabLayoutFor(src.current ? src.current() : std::nullopt);
  if (src.listen) src.listen(this, [this] { onIntentChanged(intentSource().current ? intentSource().current() : std::nullopt); });
  markShown();
  liveShell() = this;
  openTabSlot() = [this](ShellTab t, std::optional<QString> s) { openTab(t, std::move(s)); };
}

TabShellState::~TabShellState() {
  // A newer shell may have taken the callback over.
  if (liveShell() == this) {
    liveShell() = nullptr;
    openTabSlot() = nullptr;
  }
}

const TabShellState::OpenTab& TabShellState::openShellTab() { return openTabSlot(); }
void TabShellState::setIntentSource(IntentSource source) {
  intentSource() = std::move(source);
}

void TabShellState::markShown() {
  const QString name = nameOf(current_);
  if (!shownTabs_.contains(name)) shownTabs_.append(name);
}

QStringList TabShellState::tabNames() const {
  QStringList out;
  for (ShellTab t : tabsOf(layout_)) out << nameOf(t);
  return out;
}

int TabShellState::currentIndex() const {
  const auto tabs = tabsOf(layout_);
  return int(std::find(tabs.begin(), tabs.end(), current_) - tabs.begin());
}

void TabShellState::selectTab(ShellTab tab) {
  current_ = layoutFallbackTab(layout_, tab);
  markShown();
  emit changed();
}

void TabShellState::selectTab(const QString& tabName) {
  if (auto t = parseEnum<ShellTab>(tabName)) selectTab(*t);
}

void TabShellState::selectIndex(int index) {
  const auto tabs = tabsOf(layout_);
  if (index >= 0 && index < int(tabs.size())) selectTab(tabs[std::size_t(index)]);
}

void TabShellState::openTab(ShellTab tab, std::optional<QString> section) {
  selectTab(tab);
  LibrarySection::instance().set(current_ == ShellTab::library ? std::move(section) : std::nullopt);
}

void TabShellState::onIntentChanged(std::optional<AppIntent> intent) {
  const TabLayout next = tabLayoutFor(intent);
  if (next == layout_) return;
  layout_ = next;
  current_ = layoutFallbackTab(layout_, current_);
  markShown();
  emit changed();
}

void openLearnTab(std::optional<QString> section) {
  if (const auto& cb = TabShellState::openShellTab()) cb(ShellTab::learn, std::move(section));
}

}  // namespace veltrisa
