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
