#include "platform/prefs/pref_slot.h"

#include <gtest/gtest.h>

#include "userdata/prefs_fixture.h"

namespace veltrisa {
namespace {

class PrefSlotTest : public testing::PrefsTest {};

TEST_F(PrefSlotTest, AHeldValueGoesToTheFirstFreeSideKeyOnce) {
  store->setString("unread.doc.v1", "from an earlier run");
  store->setBool("doc.v1", true);
  userdata::PrefSlot slot("Doc", "doc.v1");
  slot.attach(store);
  slot.hold("not a text");
  ASSERT_TRUE(slot.writeString("new"));
  ASSERT_TRUE(slot.writeString("newer"));
  EXPECT_EQ(text("unread.doc.v1"), "from an earlier run");
  EXPECT_EQ(store->getBool("unread.2.doc.v1"), true);
  EXPECT_FALSE(store->contains("unread.3.doc.v1"));
  EXPECT_EQ(text("doc.v1"), "newer");
}

TEST_F(PrefSlotTest, NothingIsOverwrittenUntilTheOriginalIsKept) {
  store->setString("doc.v1", "{damaged");
  userdata::PrefSlot slot("Doc", "doc.v1");
  slot.attach(store);
  slot.hold("not JSON");
  store->setFailWrites(true);
  EXPECT_FALSE(slot.writeString("new"));
  EXPECT_TRUE(slot.writePending());
  EXPECT_TRUE(loggedContaining("Doc: could not keep the unread doc.v1"));
  store->setFailWrites(false);
  EXPECT_EQ(text("doc.v1"), "{damaged");
  EXPECT_TRUE(slot.writeString("new"));
  EXPECT_EQ(text("unread.doc.v1"), "{damaged");
  EXPECT_EQ(text("doc.v1"), "new");
  EXPECT_FALSE(slot.writePending());
}

TEST_F(PrefSlotTest, WithoutAStoreNothingIsWritten) {
  userdata::PrefSlot slot("Doc", "doc.v1");
  EXPECT_FALSE(slot.writeBool(true));
  EXPECT_FALSE(slot.writePending());
}

}  // namespace
}  // namespace veltrisa
