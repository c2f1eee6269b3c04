// The shared controls drawn by the real QML components under the virtual display.
#include <gtest/gtest.h>

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include "app/shell/theme.h"
#include "support/qt_wait.h"
#include "support/screen.h"

namespace {

// Items by object name through the visual tree (delegates are not QObject children).
using veltrisa::testing::findItem;

class ControlsScreen : public ::testing::Test {
 protected:
  void load(const QByteArray& qml) {
    ASSERT_TRUE(veltrisa::testing::showScreen(view, veltrisa::testing::inlineQml(qml), {640, 480}));
  }
  QQuickItem* find(const char* name) { return findItem(view.rootObject(), name); }
  QQuickView view;
};

TEST_F(ControlsScreen, SegmentedChoiceReportsTheTappedOptionEvenWithoutASelection) {
  load(R"(
import QtQuick
import Veltrisa.App
Rectangle {
  color: Theme.paper
  property var reported: []
  Column {
    x: 20; y: 20; width: 400; spacing: 12
    SegmentedChoice {
      objectName: "choice"
      width: 400
      values: ["name", "find", "type"]
      labels: ["Name it", "Find it", "Type it"]
      selected: "none"
      onActivated: (v) => reported = reported.concat([v])
    }
    InfoRow { objectName: "row1"; width: 400; label: "Origin"; value: "Coracoid process" }
    InfoRow { objectName: "row2"; width: 400; label: "Insertion"; value: "Radial tuberosity"; last: true }
    PillButton { label: "Open in atlas" }
    AppIconButton { iconName: "close"; tooltip: "Close" }
    LinkTextBox { width: 400; text: "https://veltrisa.app/v#1.abcdefghijklmnopqrstuvwxyz0123456789" }
  }
})");
  auto* choice = find("choice");
  ASSERT_NE(choice, nullptr);
  for (int i = 0; i < 3; ++i) {
    auto* seg = findItem(choice, QString("segment-%1").arg(i));
    ASSERT_NE(seg, nullptr);
    EXPECT_FALSE(seg->property("isSelected").toBool());
  }
  auto* find1 = findItem(choice, "segment-1");
  const QPointF c = find1->mapToScene(QPointF(find1->width() / 2, find1->height() / 2));
  QTest::mouseClick(&view, Qt::LeftButton, {}, c.toPoint());
  const QVariantList reported = view.rootObject()->property("reported").toList();
  ASSERT_EQ(reported.size(), 1);
  EXPECT_EQ(reported.first().toString(), "find");

  auto rule = [&](const char* row) { return findItem(find(row), "infoRowRule")->isVisible(); };
  EXPECT_TRUE(rule("row1"));
  EXPECT_FALSE(rule("row2"));
  view.grabWindow().save(veltrisa::testing::screenshotPath("shared-controls.png"));
}

// The surface card: a soft shadow below it, and only a tappable card shrinks while held.
TEST_F(ControlsScreen, SurfaceCardsCastASoftShadowAndOnlyTappableOnesGiveWayWhenPressed) {
  load(R"(
import QtQuick
import Veltrisa.App
Rectangle {
  width: 640; height: 480
  color: Theme.paper
  property int taps: 0
  SurfaceCard { objectName: "tile"; x: 40; y: 40; width: 240; height: 120; tappable: true; onTapped: parent.taps += 1 }
  SurfaceCard { objectName: "plain"; x: 340; y: 40; width: 240; height: 120 }
})");
  auto* tile = find("tile");
  auto* plain = find("plain");
  ASSERT_TRUE(tile && plain);
  // The shadow fades out below the card: darkest under its edge, lighter further down and
  // reaching past the 6 px offset (blurred, not a hard slab), gone a little further on.
  const QImage shot = view.grabWindow();
  const int bottom = 40 + 120;
  const int page = shot.pixelColor(300, 400).lightness();
  const int at2 = shot.pixelColor(160, bottom + 2).lightness();
  const int at10 = shot.pixelColor(160, bottom + 10).lightness();
  EXPECT_LT(at2, at10) << "the shadow fades with distance";
  EXPECT_LT(at10, page) << "the blur reaches beyond the offset";
  EXPECT_EQ(shot.pixelColor(160, bottom + 40).lightness(), page) << "and ends soon after";

  auto centre = [](QQuickItem* i) { return i->mapToScene(QPointF(i->width() / 2, i->height() / 2)).toPoint(); };
  QTest::mousePress(&view, Qt::LeftButton, {}, centre(tile));
  ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(tile->scale() - 0.985) < 1e-3; }, 1000)) << "held: 98.5 %";
  QTest::mouseRelease(&view, Qt::LeftButton, {}, centre(tile));
  ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(tile->scale() - 1.0) < 1e-3; }, 1000)) << "released: full size";
  EXPECT_EQ(view.rootObject()->property("taps").toInt(), 1);

  QTest::mousePress(&view, Qt::LeftButton, {}, centre(plain));
  QTest::qWait(200);
  EXPECT_DOUBLE_EQ(plain->scale(), 1.0) << "a card without a tap action never shrinks";
  QTest::mouseRelease(&view, Qt::LeftButton, {}, centre(plain));
  view.grabWindow().save(veltrisa::testing::screenshotPath("surface-cards.png"));
}

// Tooltips wear the theme: white text in the app's font on the dark ink.
TEST_F(ControlsScreen, IconButtonTooltipsAreDarkWithTheAppsFont) {
  load(R"(
import QtQuick
import Veltrisa.App
Rectangle {
  width: 640; height: 480
  color: Theme.paper
  AppIconButton { objectName: "button"; x: 100; y: 100; iconName: "close"; tooltip: "Close" }
})");
  QQuickItem* button = find("button");
  ASSERT_TRUE(button);
  QTest::mouseMove(&view, button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
  QObject* tip = button->findChild<QObject*>("tooltip");
  ASSERT_TRUE(tip);
  ASSERT_TRUE(QTest::qWaitFor([&] { return tip->property("opened").toBool(); }, 3000));
  auto* background = tip->property("background").value<QQuickItem*>();
  auto* label = tip->property("contentItem").value<QQuickItem*>();
  ASSERT_TRUE(background && label);
  EXPECT_EQ(background->property("color").value<QColor>(), veltrisa::Theme().ink);
  EXPECT_EQ(label->property("color").value<QColor>(), QColor(Qt::white));
  EXPECT_EQ(label->property("font").value<QFont>().family(), veltrisa::Theme::fontFamily());
}

}  // namespace

#include "app/shell/shared_controls.h"

namespace {

TEST(SharedControlRules, MarkerChipWidthAndLinkDialogTitle) {
  EXPECT_DOUBLE_EQ(veltrisa::markerChipWidth(QString(100, 'a')), 340);
  EXPECT_DOUBLE_EQ(veltrisa::markerChipWidth("ab"), 80);
  EXPECT_DOUBLE_EQ(veltrisa::markerChipWidth(QString(20, 'a')), 144);
  auto* c = veltrisa::SharedControls::create(nullptr, nullptr);
  EXPECT_EQ(c->linkDialogTitle(0), "Shared view");
  EXPECT_EQ(c->linkDialogTitle(1), "Shared view with 1 pin");
  EXPECT_EQ(c->linkDialogTitle(3), "Shared view with 3 pins");
}

}  // namespace
