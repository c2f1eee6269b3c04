#include "app/shell/screen_registry.h"

#include <gtest/gtest.h>

using namespace veltrisa;
using namespace std::chrono_literals;

namespace {

TEST(ScreenRegistry, KeepsOpeningOrderAndIdentity) {
  auto& r = ScreenRegistry::instance();
  r.resetForTesting();
  int notified = 0;
  auto c = QObject::connect(&r, &ScreenRegistry::openScreensChanged, [&] { ++notified; });
  auto atlas = r.push("AtlasPage");
  r.raiseBusy();
  auto quizA = r.push("HumanQuizPage");
  auto quizB = r.push("HumanQuizPage");
  EXPECT_TRUE(r.isCovered(atlas));
  r.remove(quizB);
  r.remove(quizB);  // not registered any more: nothing happens
  ASSERT_EQ(r.openScreens().size(), 2u);
  EXPECT_EQ(r.openScreens()[0], atlas);
  EXPECT_EQ(r.openScreens()[1], quizA) << "the other screen of the same kind keeps its own handle";
  EXPECT_EQ(notified, 4);
  EXPECT_EQ(r.busy(), 1);
  r.lowerBusy();
  r.remove(quizA);
  EXPECT_FALSE(r.isCovered(atlas));
  EXPECT_EQ(atlas->toString(), "host(AtlasPage)");
  QObject::disconnect(c);
}

TEST(ScreenRegistry, ViewerGapAfterATeardown) {
  auto& r = ScreenRegistry::instance();
  r.resetForTesting();
  std::chrono::milliseconds now = 1'000'000ms;
  r.setClock([&] { return now; });
  EXPECT_EQ(r.minDisplayRemaining(), 0ms) << "no teardown yet";
  r.stampViewerRelease();
  now += 300ms;
  EXPECT_EQ(r.minDisplayRemaining(), 500ms);
  now += 600ms;
  EXPECT_EQ(r.minDisplayRemaining(), 0ms);
  r.resetForTesting();
}

}  // namespace
