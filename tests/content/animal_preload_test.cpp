// The start-up step that loads the animal content early only when a bookmark names an animal
// structure (its id is dotted: species.system.structure).
#include <gtest/gtest.h>

#include "app/content/animal_content.h"
#include "app/content/content_testing.h"
#include "app/shell/async.h"
#include "app/shell/startup.h"
#include "app/userdata/notes_store.h"
#include "userdata/prefs_fixture.h"

namespace veltrisa {
namespace {

// Loaded animal content is shared by the process, so it is dropped after each test, before the
// base class takes down its own set-up.
class AnimalPreload : public testing::PrefsTest {
 protected:
  void TearDown() override {
    content::testing::resetContent();
    PrefsTest::TearDown();
  }
};

TEST_F(AnimalPreload, ADottedBookmarkWaitsForTheAnimalContentAndOtherwiseNothingLoads) {
  // Taken from the default plan and not called directly, so the test also fails if the plan lacks
  // the step.
  const auto step = startup::defaultPlan().animalPreload;
  ASSERT_TRUE(step);
  load(&loadNotesStore);
  struct Case {
    QStringList bookmarks;
    bool loads;
  } cases[] = {
      {{}, false},
      {{QStringLiteral("muscle:deltoid"), QStringLiteral("bone:femur")}, false},
      {{QStringLiteral("muscle:deltoid"), QStringLiteral("animal:dog.skeletal.femur")}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bookmarks.join(' ').toStdString());
    // Content loaded by one case would otherwise still be there and hide a missing load in the
    // next.
    content::testing::resetContent();
    NotesStore& notes = NotesStore::instance();
    for (const QString& k : c.bookmarks) notes.toggleBookmark(k);
    const QFuture<void> f = step();
    ASSERT_TRUE(testing::waitFor(f));
    EXPECT_FALSE(async::errorOf(f));
    EXPECT_EQ(content::AnimalContent::loaded() != nullptr, c.loads);
    // Toggling a second time removes the bookmarks again, so each case starts with none.
    for (const QString& k : c.bookmarks) notes.toggleBookmark(k);
  }
}

}  // namespace
}  // namespace veltrisa
