#include "app/userdata/notes_store.h"

#include <gtest/gtest.h>

#include "app/content/display_names.h"
#include "userdata/prefs_fixture.h"

namespace veltrisa {
namespace {

const char* kStored =
    R"({"notes":{"muscle:z":"origin?"},"bookmarks":["bone:a"],"onboarded":true,"schema":2,"sync":{)"
    R"("notes":{"muscle:z":{"v":"origin?","t":30},"muscle:gone":{"v":null,"t":31}},)"
    R"("bookmarks":{"bone:a":{"v":true,"t":5},"bone:b":{"v":false,"t":6}},)"
    R"("pins":{"p2":{"v":{"limb":"upper","part":"Deltoid muscle left","p":[0.5,-1.25,3.0],"label":"here","note":"","created":200,"surface":false},"t":40},)"
    R"("p1":{"v":{"limb":"trunk","part":"Rib 3 left","p":[1.0,2.0,3.0],"label":"","note":"n","created":100},"t":41},)"
    R"("p0":{"v":null,"t":42}}}})";

class NotesStoreTest : public testing::PrefsTest {
 protected:
  void SetUp() override {
    PrefsTest::SetUp();
    NotesStore::stampClock = [this] { return ++now; };
  }
  void TearDown() override {
    NotesStore::stampClock = systemStampClock;
    installNameSources({});
    PrefsTest::TearDown();
  }
  NotesStore& loaded(const QString& stored = {}) {
    if (!stored.isNull()) store->setString(kNotesKey, stored);
    load(&loadNotesStore);
    return NotesStore::instance();
  }
  std::int64_t now = 1000;
};

TEST_F(NotesStoreTest, StoredDocumentRoundTripsByteForByte) {
  NotesStore& s = loaded(kStored);
  EXPECT_EQ(store->writeCount(), 1) << "loading writes nothing";
  EXPECT_TRUE(s.onboarded());
  EXPECT_EQ(s.noteFor("muscle:z"), "origin?");
  EXPECT_TRUE(s.isBookmarked("bone:a"));
  EXPECT_FALSE(s.isBookmarked("bone:b"));
  s.save();
  EXPECT_EQ(text(kNotesKey), kStored);
}

TEST_F(NotesStoreTest, PinsListOldestFirstWithoutDeletedOnes) {
  NotesStore& s = loaded(kStored);
  const std::vector<Pin> pins = s.pinList();
  ASSERT_EQ(pins.size(), 2u);
  EXPECT_EQ(pins[0].id, "p1");
  EXPECT_TRUE(pins[0].surface);
  EXPECT_FALSE(pins[0].toJson().contains("surface"));
  EXPECT_EQ(pins[1].id, "p2");
  EXPECT_FALSE(pins[1].surface);
}

TEST_F(NotesStoreTest, OlderDocumentsLoadAtTimeZeroAndLoseToAnyLaterEntry) {
  NotesStore& s = loaded(R"({"notes":{"muscle:a":"old","muscle:b":"keep"},"bookmarks":["bone:x"],"onboarded":false})");
  EXPECT_EQ(s.notes().find("muscle:a")->t, 0);
  EXPECT_EQ(s.bookmarks().find("bone:x")->t, 0);
  EXPECT_TRUE(s.importDoc(
      ojson::parse(R"({"notes":{"muscle:a":{"v":"new","t":1}},"bookmarks":{"bone:x":{"v":false,"t":1}}})")));
  EXPECT_EQ(s.noteFor("muscle:a"), "new");
  EXPECT_EQ(s.noteFor("muscle:b"), "keep");
  EXPECT_FALSE(s.isBookmarked("bone:x"));
}

TEST_F(NotesStoreTest, ATopLevelNoteGivesWayToTheSyncedEntryEvenATombstone) {
  NotesStore& s = loaded(R"({"notes":{"muscle:a":"stale"},"sync":{"notes":{"muscle:a":{"v":null,"t":9}}}})");
  EXPECT_EQ(s.noteFor("muscle:a"), "");
  EXPECT_TRUE(s.notes().find("muscle:a")->isTombstone());
}

TEST_F(NotesStoreTest, ChangesAreStampedSavedAndAnnounced) {
  NotesStore& s = loaded();
  int notified = 0;
  QObject::connect(&s, &NotesStore::changed, [&] { ++notified; });
  s.setNote("muscle:a", "  text  ");
  EXPECT_EQ(s.noteFor("muscle:a"), "  text  ");
  s.setNote("muscle:b", "   ");  // nothing to delete
  s.setNote("muscle:a", "");
  s.toggleBookmark("bone:x");
  s.toggleBookmark("bone:x");
  EXPECT_EQ(notified, 4);
  EXPECT_TRUE(s.notes().find("muscle:a")->isTombstone());
  EXPECT_EQ(s.notes().find("muscle:b"), nullptr);
  const Stamped<bool>* mark = s.bookmarks().find("bone:x");
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(*mark->v, false) << "a removed bookmark is false, not a tombstone";
  EXPECT_EQ(mark->t, 1004);
  EXPECT_EQ(ojson::parse(text(kNotesKey).toStdString())["sync"]["bookmarks"].dump(),
            R"({"bone:x":{"v":false,"t":1004}})");
}

TEST_F(NotesStoreTest, RemovingAnUnknownOrDeletedPinDoesNothing) {
  NotesStore& s = loaded(kStored);
  int notified = 0;
  QObject::connect(&s, &NotesStore::changed, [&] { ++notified; });
  const int writes = store->writeCount();
  s.removePin("nope");
  s.removePin("p0");
  EXPECT_EQ(notified, 0);
  EXPECT_EQ(store->writeCount(), writes);
  s.removePin("p1");
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(s.pinList().size(), 1u);
}

TEST_F(NotesStoreTest, AnImportBringingNothingNewerChangesNothing) {
  NotesStore& s = loaded(kStored);
  const int writes = store->writeCount();
  EXPECT_FALSE(
      s.importDoc(ojson::parse(R"({"notes":{"muscle:z":{"v":"older","t":29}},"pins":{"p0":{"v":null,"t":42}}})")));
  EXPECT_EQ(store->writeCount(), writes);
  EXPECT_EQ(s.noteFor("muscle:z"), "origin?");
}

// A bad pin is dropped when read; the store writes nothing at start, and at the first
// change the bad entry stays in the document and the original text is kept beside it.
TEST_F(NotesStoreTest, ADamagedDocumentLosesNothing) {
  const QString damaged =
      R"({"onboarded":false,"sync":{"notes":{"muscle:a":{"v":"a","t":1}},"bookmarks":{},)"
      R"("pins":{"bad":{"v":{"limb":"upper","p":[1,2]},"t":3},"good":{"v":{"limb":"upper","part":"x","p":[1,2,3],"created":5},"t":4}}}})";
  NotesStore& s = loaded(damaged);
  EXPECT_EQ(s.pinList().size(), 1u);
  EXPECT_EQ(text(kNotesKey), damaged);
  EXPECT_TRUE(loggedContaining("NotesStore: could not read all of notes.v1 (sync.pins entries)"));

  s.toggleBookmark("bone:x");
  EXPECT_EQ(text("unread.notes.v1"), damaged);
  const ojson written = ojson::parse(text(kNotesKey).toStdString());
  EXPECT_EQ(written["sync"]["pins"]["bad"].dump(), R"({"v":{"limb":"upper","p":[1,2]},"t":3})");
  EXPECT_TRUE(written["sync"]["pins"].contains("good"));
  EXPECT_TRUE(written["sync"]["bookmarks"].contains("bone:x"));
}

TEST_F(NotesStoreTest, AMemberOfTheWrongTypeKeepsWhatWasReadBeforeIt) {
  NotesStore& s = loaded(R"({"onboarded":true,"sync":{"notes":{"muscle:a":{"v":"a","t":1}},"bookmarks":"broken"}})");
  EXPECT_TRUE(s.onboarded());
  EXPECT_EQ(s.noteFor("muscle:a"), "a");
  s.setNote("muscle:b", "b");
  EXPECT_TRUE(text("unread.notes.v1").contains("broken"));
}

TEST_F(NotesStoreTest, AFailedWriteIsRetriedAtTheNextChange) {
  NotesStore& s = loaded();
  store->setFailWrites(true);
  s.setNote("muscle:a", "first");
  EXPECT_TRUE(loggedContaining("NotesStore: could not write notes.v1"));
  store->setFailWrites(false);
  s.setNote("muscle:b", "second");
  const ojson written = ojson::parse(text(kNotesKey).toStdString());
  EXPECT_EQ(written["notes"].dump(), R"({"muscle:a":"first","muscle:b":"second"})");
}

TEST(PinJson, ReadsOnlyWellFormedPins) {
  EXPECT_TRUE(
      pinFromJson("i", ojson::parse(R"({"limb":"upper","part":"x","p":[1,2,3,4],"label":null,"created":5.7})")));
  EXPECT_EQ(pinFromJson("i", ojson::parse(R"({"limb":"upper","part":"x","p":[1,2,3],"created":5.7})"))->createdMs, 5);
  for (const char* bad :
       {R"({"limb":"upper","part":"x","p":[1,2],"created":5})",
        R"({"limb":"upper","part":"x","p":[1,"2",3],"created":5})", R"({"limb":1,"part":"x","p":[1,2,3],"created":5})",
        R"({"limb":"upper","part":"x","p":[1,2,3]})",
        R"({"limb":"upper","part":"x","p":[1,2,3],"created":5,"surface":"no"})"})
    EXPECT_FALSE(pinFromJson("i", ojson::parse(bad))) << bad;
  // A creation time out of range is read as 0, not converted with overflow.
  for (const char* created : {"1e300", "-1e300", "18446744073709551615"})
    EXPECT_EQ(pinFromJson("i", ojson::parse(std::string(R"({"limb":"upper","part":"x","p":[1,2,3],"created":)") +
                                            created + "}"))
                  ->createdMs,
              0)
        << created;
}

// A notes document stored as a number or an object is no text the store can read: at the
// first change it is kept aside as its JSON text, not replaced.
TEST_F(NotesStoreTest, ADocumentOfTheWrongTypeIsKeptAsideAsItsJsonText) {
  struct Case {
    QVariant stored;
    const char* kept;
  };
  for (const Case& c : {Case{QVariant(5.0), "5"},
                        Case{QVariant(QVariantMap{{"notes", QVariantMap{{"muscle:a", "a"}}}}), R"({"notes":{"muscle:a":"a"}})"}}) {
    store = std::make_shared<prefs::MemoryPreferenceStore>(QHash<QString, QVariant>{{kNotesKey, c.stored}});
    prefs::install(store);
    NotesStore& s = loaded();
    s.setNote("muscle:b", "b");
    EXPECT_EQ(text("unread.notes.v1"), c.kept);
    EXPECT_TRUE(ojson::parse(text(kNotesKey).toStdString())["notes"].contains("muscle:b"));
  }
}

TEST_F(NotesStoreTest, NewIdsAreTheTimeAndARandomNumberInBase36) {
  now = 1715335200000 - 1;
  const QString id = newNoteId();
  const QString time = QString::number(1715335200000LL, 36);
  EXPECT_TRUE(id.startsWith(time));
  bool ok = false;
  EXPECT_LT(id.mid(time.size()).toLongLong(&ok, 36), 1LL << 30);
  EXPECT_TRUE(ok);
}

TEST_F(NotesStoreTest, PinPartNamesFollowTheCatalog) {
  Pin pin;
  pin.part = "Biceps brachii muscle right";
  EXPECT_EQ(pinPartName(pin), "Biceps brachii muscle right") << "unknown part: its name";
  NameSources sources;
  sources.modelPart = [](const QString& part) -> std::optional<PartContent> {
    if (part == "Biceps brachii muscle right") return PartContent{ContentRef{"biceps", "Biceps brachii"}, {}, {}};
    if (part == "Plain part left") return PartContent{};
    return std::nullopt;
  };
  sources.contentName = [](const QString& key, const QString& english) { return key + "=" + english; };
  installNameSources(sources);
  EXPECT_EQ(pinPartName(pin), "muscle:biceps=Biceps brachii");
  pin.part = "Plain part left";
  EXPECT_EQ(pinPartName(pin), "Plain part");
}

}  // namespace
}  // namespace veltrisa
