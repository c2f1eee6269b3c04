// The pin editor sheet, driven through its real QML component.
#include <gtest/gtest.h>

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include "app/shell/theme.h"
#include "app/userdata/notes_store.h"
#include "app/userdata/pin_editor_state.h"
#include "platform/prefs/preference_store.h"
#include "support/qt_wait.h"
#include "support/screen.h"

using namespace veltrisa;

namespace {

using veltrisa::testing::findItem;

class PinEditorScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    prefsStore = std::make_shared<prefs::MemoryPreferenceStore>();
    NotesStore::install(new NotesStore(prefsStore));
    ASSERT_TRUE(veltrisa::testing::showScreen(view, veltrisa::testing::inlineQml(R"(
import QtQuick
import QtQuick.Controls.Basic
import Veltrisa.App
Rectangle {
  color: Theme.paper
  property alias sheet: sheet
  PinEditorSheet { id: sheet }
})"), {800, 600}));
    sheet = view.rootObject()->property("sheet").value<QObject*>();
    state = sheet->property("state").value<PinEditorState*>();
    ASSERT_NE(state, nullptr);
  }
  void openSheet() {
    QMetaObject::invokeMethod(sheet, "open");
    ASSERT_TRUE(veltrisa::testing::waitUntil([&] { return sheet->property("opened").toBool(); }));
  }
  QQuickItem* item(const char* name) {
    auto* content = sheet->property("contentItem").value<QQuickItem*>();
    return findItem(content, name);
  }
  std::shared_ptr<prefs::MemoryPreferenceStore> prefsStore;
  QQuickView view;
  QObject* sheet = nullptr;
  PinEditorState* state = nullptr;
};

TEST_F(PinEditorScreen, SavingANewPinStoresTheTrimmedTexts) {
  state->editNew("upper_limb", "FJ3180", 0.1, 1.2, 0.05, false);
  openSheet();
  EXPECT_EQ(item("pinEditorTitle")->property("text").toString(), "New pin");
  item("pinLabelField")->setProperty("text", "  Palpate here  ");
  item("pinNoteField")->setProperty("text", " Feel the tendon \n");
  view.grabWindow().save(veltrisa::testing::screenshotPath("pin-editor.png"));
  QMetaObject::invokeMethod(sheet, "close_", Q_ARG(QVariant, "saved"));
  const auto pins = NotesStore::instance().pinList();
  ASSERT_EQ(pins.size(), 1u);
  EXPECT_EQ(pins[0].label, "Palpate here");
  EXPECT_EQ(pins[0].note, "Feel the tendon");
  EXPECT_FALSE(pins[0].surface);
  EXPECT_TRUE(prefsStore->getString(kNotesKey).has_value()) << "the store persisted";
}

TEST_F(PinEditorScreen, AnEmptyLabelFallsBackToThePartAndDeleteRemovesThePin) {
  state->editNew("trunk", "Left rib 5", 0, 1, 0, true);
  state->finish(PinAction::saved, "   ", "");
  ASSERT_EQ(NotesStore::instance().pinList().size(), 1u);
  const Pin saved = NotesStore::instance().pinList()[0];
  EXPECT_EQ(saved.label, pinPartName(saved));

  ASSERT_TRUE(state->editExisting(saved.id));
  openSheet();
  EXPECT_EQ(item("pinEditorTitle")->property("text").toString(), "Pin");
  EXPECT_EQ(state->finish(PinAction::cancelled, "changed", "changed"), PinAction::cancelled);
  EXPECT_EQ(NotesStore::instance().pinList()[0].label, saved.label) << "cancel changes nothing";
  EXPECT_EQ(state->finish(PinAction::deleted, "", ""), PinAction::deleted);
  EXPECT_TRUE(NotesStore::instance().pinList().empty());
}

}  // namespace
