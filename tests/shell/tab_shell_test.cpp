#include "app/shell/tab_shell_state.h"
#include "app/wiring/app_wiring.h"

#include <gtest/gtest.h>

using namespace veltrisa;

namespace {

TEST(TabShell, LayoutsAndFallbacks) {
  EXPECT_EQ(tabLayoutFor(std::nullopt), TabLayout::reference);
  EXPECT_EQ(tabLayoutFor(AppIntent::explain), TabLayout::reference);
  EXPECT_EQ(tabLayoutFor(AppIntent::learn), TabLayout::learner);
  const std::vector<std::tuple<TabLayout, ShellTab, ShellTab>> cases = {
      {TabLayout::reference, ShellTab::learn, ShellTab::library},
      {TabLayout::reference, ShellTab::progress, ShellTab::library},
      {TabLayout::reference, ShellTab::atlas, ShellTab::atlas},
      {TabLayout::learner, ShellTab::library, ShellTab::learn},
      {TabLayout::learner, ShellTab::progress, ShellTab::progress},
      {TabLayout::learner, ShellTab::today, ShellTab::today},
  };
  for (auto [layout, asked, shown] : cases)
    EXPECT_EQ(layoutFallbackTab(layout, asked), shown) << textForm(layout).toStdString() << " " << textForm(asked).toStdString();
}

class TabShellStateTest : public ::testing::Test {
 protected:
  std::optional<AppIntent> intent;
  std::function<void()> notify;
  void SetUp() override {
    TabShellState::setIntentSource({[this] { return intent; },
                                    [this](QObject*, std::function<void()> cb) { notify = std::move(cb); }});
  }
  void TearDown() override { installAppWiring(); }
  void setIntent(std::optional<AppIntent> i) {
    intent = i;
    notify();
  }
};

TEST_F(TabShellStateTest, FreshInstallShowsTheReferenceTabsAndOpensTheAtlasLazily) {
  TabShellState shell;
  EXPECT_EQ(shell.tabNames(), QStringList({"today", "atlas", "library"}));
  EXPECT_EQ(shell.currentTab(), ShellTab::today);
  EXPECT_FALSE(shell.atlasOpened());
  shell.selectIndex(1);
  EXPECT_TRUE(shell.atlasOpened());
  shell.selectTab(ShellTab::today);
  EXPECT_TRUE(shell.atlasOpened()) << "the atlas stays alive once opened";
}

TEST_F(TabShellStateTest, IntentChangesMoveTheCurrentTab) {
  TabShellState shell;
  shell.selectTab(ShellTab::library);
  setIntent(AppIntent::learn);
  EXPECT_EQ(shell.layout(), TabLayout::learner);
  EXPECT_EQ(shell.currentTab(), ShellTab::learn);
  shell.selectTab(ShellTab::progress);
  setIntent(AppIntent::curious);
  EXPECT_EQ(shell.currentTab(), ShellTab::library);
}

TEST_F(TabShellStateTest, OpenShellTabSetsTheLibrarySectionOnlyOnTheLibrary) {
  {
    TabShellState shell;
    ASSERT_TRUE(TabShellState::openShellTab());
    TabShellState::openShellTab()(ShellTab::progress, std::nullopt);
    EXPECT_EQ(shell.currentTab(), ShellTab::library);
    EXPECT_FALSE(LibrarySection::instance().section().has_value());
    openLearnTab(QString("assignments"));
    EXPECT_EQ(shell.currentTab(), ShellTab::library);
    EXPECT_EQ(LibrarySection::instance().value(), "assignments");

    intent = AppIntent::learn;
    TabShellState newer;  // takes the callback over
    TabShellState::openShellTab()(ShellTab::library, QString("assignments"));
    EXPECT_EQ(newer.currentTab(), ShellTab::learn);
    EXPECT_FALSE(LibrarySection::instance().section().has_value());
  }
  EXPECT_FALSE(TabShellState::openShellTab()) << "no shell, no callback";
  openLearnTab();  // does nothing
}

}  // namespace
