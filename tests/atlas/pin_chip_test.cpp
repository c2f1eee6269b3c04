// The chips of the stored pins: the label when there is one (spaces count), else the name
// of the pin's part, else its part id; the chip sizes itself to its text and reports taps.
#include <gtest/gtest.h>

#include "l10n/qstring_print.h"

#include <QQuickView>
#include <QSignalSpy>
#include <QTest>

#include "app/atlas/today_page_state.h"
#include "app/userdata/notes_store.h"
#include "platform/prefs/preference_store.h"
#include "support/screen.h"

namespace veltrisa {
namespace {

TEST(PinChip, ShowsTheLabelElseThePartsName) {
  NotesStore::install(new NotesStore(std::make_shared<prefs::MemoryPreferenceStore>()));
  struct Case {
    const char* id;
    const char* part;
    const char* label;
    const char* shown;
  } cases[] = {
      {"p1", "no_such_part_L", "Where it hurts", "Where it hurts"},
      {"p2", "no_such_part_R", "   ", "   "},            // only spaces is still a label
      {"p3", "no_such_part_M", "", "no_such_part_M"},    // an unknown part shows its id
  };
  for (const auto& c : cases) {
    Pin pin;
    pin.id = QString::fromUtf8(c.id);
    pin.limb = QStringLiteral("upper_limb");
    pin.part = QString::fromUtf8(c.part);
    pin.label = QString::fromUtf8(c.label);
    NotesStore::instance().putPin(pin);
  }
  TodayPageState today;
  for (const auto& c : cases) {
    QString shown = QStringLiteral("(missing)");
    for (const QVariant& p : today.pins())
      if (p.toMap().value(QStringLiteral("id")).toString() == QString::fromUtf8(c.id))
        shown = p.toMap().value(QStringLiteral("label")).toString();
    EXPECT_EQ(shown, QString::fromUtf8(c.shown)) << c.id;
  }
  NotesStore::install(new NotesStore(std::make_shared<prefs::MemoryPreferenceStore>()));
}

TEST(PinChip, SizesToItsTextAndReportsATap) {
  QQuickView view;
  ASSERT_TRUE(testing::showScreen(view, testing::inlineQml(R"(
    import QtQuick
    import Veltrisa.App
    Rectangle {
        color: "#F7F5F0"
        PinChip { objectName: "short"; x: 20; y: 20; text: "Biceps" }
        PinChip { objectName: "long"; x: 20; y: 80; text: "A rather long label that is not cut at all, however long" }
    }
  )"), {400, 200}));
  for (const char* name : {"short", "long"}) {
    QQuickItem* chip = testing::findItem(view.rootObject(), QString::fromUtf8(name));
    ASSERT_TRUE(chip);
    QQuickItem* text = testing::findItem(chip, QStringLiteral("pinChipText"));
    EXPECT_GE(chip->height(), 40);
    // 10 before the icon, the 16 icon, 6 of gap, the text, 12 after it: never cut.
    EXPECT_NEAR(chip->width(), 10 + 16 + 6 + text->property("contentWidth").toDouble() + 12, 1.0) << name;
    EXPECT_EQ(text->property("lineCount").toInt(), 1);
  }
  QQuickItem* chip = testing::findItem(view.rootObject(), QStringLiteral("short"));
  QSignalSpy taps(chip, SIGNAL(tapped()));
  QTest::mouseClick(&view, Qt::LeftButton, {}, chip->mapToScene(QPointF(chip->width() - 4, chip->height() / 2)).toPoint());
  EXPECT_EQ(taps.count(), 1);
  view.grabWindow().save(testing::screenshotPath(QStringLiteral("pin_chips.png")));
}

}  // namespace
}  // namespace veltrisa
