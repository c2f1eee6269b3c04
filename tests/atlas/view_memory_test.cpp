/*
 * Covers the store that remembers one view per model, and the choices the atlas makes from it when
 * it opens. A put stamps the view with the clock, keeps it in memory and writes the whole map to
 * the preference store as one JSON document. loadViewMemory() reads that document back from the
 * installed store and replaces the app-wide instance, while importDoc() merges a received document
 * by comparing stamps. The last cases follow a view from saveAtlasView() into a record and back
 * through savedViewOf(), and check which source wins when startingModel() and startingSystems()
 * have several. Installed stores, log sinks and flushers outlive a single call, so each test
 * undoes its own.
 */
#include "app/atlas/view_memory.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "platform/log/log.h"
#include "support/qt_wait.h"

using namespace veltrisa;

namespace {

bool known(const QString& id) { return id == u"biceps_R"; }

// A settable time source. The function from fn() holds a pointer to this object, so the Clock must
// outlive the ViewMemory that uses it and must not be moved; changing now takes effect at the next
// stamp.
struct Clock {
  std::int64_t now = 1000;
  StampClock fn() {
    return [this] { return now; };
  }
};

// Reads the raw document from the store and not through ViewMemory, so it shows what was really
// written. A missing entry is parsed as the text "null" and gives a JSON null instead of a parse
// error.
ojson stored(const prefs::MemoryPreferenceStore& p) {
  return ojson::parse(p.getString(ViewMemory::prefKey).value_or(QStringLiteral("null")).toStdString());
}

// The ".f" suffix needs both the female flag and a region that has such a model: the trunk gets
// it, the upper limb drops it even when the flag is set.
TEST(ModelChoice, ModelKeys) {
  EXPECT_EQ(ModelChoice::of(std::nullopt, true).modelKey(), QStringLiteral("human:whole.f"));
  EXPECT_EQ(ModelChoice::of(std::nullopt, false).modelKey(), QStringLiteral("human:whole"));
  EXPECT_EQ(ModelChoice::of(Limb::upper, true).modelKey(), QStringLiteral("human:upper_limb"));
  EXPECT_EQ(ModelChoice::of(Limb::trunk, true).modelKey(), QStringLiteral("human:trunk.f"));
  EXPECT_EQ(ModelChoice::of(Limb::headNeck, false).modelKey(), QStringLiteral("human:head_neck"));
}

TEST(ViewMemory, PutStampsSavesAndSkipsAnEqualObject) {
  auto prefs = std::make_shared<prefs::MemoryPreferenceStore>();
  Clock clock;
  ViewMemory memory(prefs, clock.fn());
  QSignalSpy changed(&memory, &ViewMemory::changed);

  memory.put(QStringLiteral("human:whole"), ojson::parse(R"({"s":"whole","y":["bone"],"d":"b"})"));
  EXPECT_EQ(stored(*prefs).dump(), R"({"human:whole":{"v":{"s":"whole","y":["bone"],"d":"b"},"t":1000}})");
  EXPECT_EQ(changed.count(), 1);
  // Taken as a baseline, so the check below depends on the difference and not on how many writes
  // the first put needed.
  const int writes = prefs->writeCount();

  // The same view with its keys in another order: nothing is written, the time stays.
  clock.now = 2000;
  memory.put(QStringLiteral("human:whole"), ojson::parse(R"({"d":"b","y":["bone"],"s":"whole"})"));
  EXPECT_EQ(prefs->writeCount(), writes);
  // The clock already stands at 2000, so a stamp of 1000 shows that the equal view was not stamped
  // again. A fresh stamp would let an unchanged view win a later merge.
  EXPECT_EQ(memory.states().find(QStringLiteral("human:whole"))->t, 1000);
  EXPECT_EQ(changed.count(), 1);

  // A changed view is stamped again and written.
  memory.put(QStringLiteral("human:whole"), ojson::parse(R"({"s":"whole","y":["bone","fat"],"d":"b"})"));
  EXPECT_EQ(memory.states().find(QStringLiteral("human:whole"))->t, 2000);
  EXPECT_EQ(stored(*prefs)["human:whole"]["v"]["y"].size(), 2u);
  EXPECT_EQ(changed.count(), 2);

  // A failing write keeps the view in memory and is logged.
  QStringList logged;
  log::setSink([&](const QString& l) { logged << l; });
  prefs->setFailWrites(true);
  memory.put(QStringLiteral("human:trunk"), ojson::parse(R"({"s":"trunk"})"));
  // The sink refers to the local list, so it is removed before that list goes out of scope, and
  // before the checks, which may leave the test early.
  log::setSink({});
  EXPECT_TRUE(memory.get(QStringLiteral("human:trunk")).has_value());
  ASSERT_EQ(logged.size(), 1);
  EXPECT_TRUE(logged[0].startsWith(QStringLiteral("ViewMemory: could not write views.v1"))) << logged[0].toStdString();
}

TEST(ViewMemory, WithoutAPreferenceStoreItKeepsViewsInMemory) {
  ViewMemory memory;
  memory.setLastHumanModel(QStringLiteral("human:trunk.f"));
  EXPECT_EQ(memory.lastHumanModel(), QStringLiteral("human:trunk.f"));
  // The last model is kept as an ordinary entry under its own reserved key, wrapped in an object
  // because entries hold JSON objects.
  EXPECT_EQ(memory.get(ViewMemory::lastHumanKey), ojson::parse(R"({"k":"human:trunk.f"})"));
  EXPECT_EQ(memory.get(QStringLiteral("human:whole")), std::nullopt);
}

TEST(ViewMemory, LoaderReadsWhatItCanAndBecomesTheAppWideInstance) {
  struct Case {
    const char* stored;
    const char* expected;  // the map as exported
  };
  // Entries are judged one by one: 7 is no entry and a list is no view, so both are dropped, while
  // a null view is kept. A missing time reads as 0, which makes that entry older than any with a
  // positive stamp. A text that is no JSON object gives an empty map.
  const Case cases[] = {
      {R"({"human:whole":{"v":{"s":"whole"},"t":5},"bad":7,"human:trunk":{"v":[1],"t":6},
          "animal:dog":{"v":null,"t":9},"detail:heart":{"v":{"c":[1,2,3,4,5,6]}}})",
       R"({"human:whole":{"v":{"s":"whole"},"t":5},"animal:dog":{"v":null,"t":9},
          "detail:heart":{"v":{"c":[1,2,3,4,5,6]},"t":0}})"},
      {"not json", "{}"},
      {"[1,2]", "{}"},
      {nullptr, "{}"},
  };
  for (const Case& c : cases) {
    auto prefs = std::make_shared<prefs::MemoryPreferenceStore>();
    if (c.stored) prefs->setString(ViewMemory::prefKey, QString::fromUtf8(c.stored));
    // The store has to be installed before loading, because loadViewMemory() takes no argument and
    // uses the installed one.
    prefs::install(prefs);
    ViewMemory* before = &ViewMemory::instance();
    const QFuture<void> done = loadViewMemory();
    ASSERT_TRUE(veltrisa::testing::waitFor(done));
    ViewMemory& loaded = ViewMemory::instance();
    EXPECT_NE(&loaded, before);
    EXPECT_EQ(loaded.prefs(), prefs);
    // Comparing the dumped text also checks the order of the keys, which must follow the stored
    // document.
    EXPECT_EQ(loaded.exportDoc()["views"].dump(), ojson::parse(c.expected).dump()) << (c.stored ? c.stored : "none");
    EXPECT_EQ(prefs->getString(ViewMemory::prefKey), c.stored ? std::optional(QString::fromUtf8(c.stored)) : std::nullopt)
        << "reading never rewrites what is stored";
  }
  // The installed store is shared by the whole process; without the reset later tests would start
  // on this one.
  prefs::reset();
}

// What could not be read is kept aside at the first save, never overwritten: a text that is
// no document, entries that are no stamped views, a value that is not a text at all.
TEST(ViewMemory, AnUnreadableStoredDocumentIsKeptAsideAtTheFirstSave) {
  struct Case {
    QVariant stored;
    const char* kept;
  };
  // One bad entry is enough to keep the complete original text, the readable entries included. The
  // last case is a number, which is kept in its text form.
  const Case cases[] = {
      {QStringLiteral("{not json"), "{not json"},
      {QStringLiteral("[1,2]"), "[1,2]"},
      {QStringLiteral(R"({"human:whole":{"v":{"s":"whole"},"t":5},"animal:dog":{"v":"flat","t":6}})"),
       R"({"human:whole":{"v":{"s":"whole"},"t":5},"animal:dog":{"v":"flat","t":6}})"},
      {QVariant(7.0), "7"},
  };
  for (const Case& c : cases) {
    // The store is filled through its constructor because setString() could not put in a value
    // that is not text.
    auto prefs = std::make_shared<prefs::MemoryPreferenceStore>(QHash<QString, QVariant>{{ViewMemory::prefKey, c.stored}});
    prefs::install(prefs);
    ASSERT_TRUE(veltrisa::testing::waitFor(loadViewMemory()));
    ViewMemory& loaded = ViewMemory::instance();
    // Loading writes nothing by itself; this first save is what triggers the copy.
    loaded.put(QStringLiteral("detail:heart"), ojson::parse(R"({"p":1})"));
    EXPECT_EQ(prefs->getString(QStringLiteral("unread.views.v1")), QString::fromUtf8(c.kept)) << c.kept;
    EXPECT_TRUE(stored(*prefs).contains("detail:heart")) << c.kept;
    // Kept once: later saves write only the document.
    const int writes = prefs->writeCount();
    // The view must differ from the one before, since an equal one would be skipped without a
    // write. One more write means the document alone; copying the old text again would make it
    // two.
    loaded.put(QStringLiteral("detail:heart"), ojson::parse(R"({"p":2})"));
    EXPECT_EQ(prefs->writeCount(), writes + 1);
  }
  // A readable document is not copied anywhere.
  auto prefs = std::make_shared<prefs::MemoryPreferenceStore>();
  prefs->setString(ViewMemory::prefKey, R"({"human:whole":{"v":{"s":"whole"},"t":5}})");
  prefs::install(prefs);
  ASSERT_TRUE(veltrisa::testing::waitFor(loadViewMemory()));
  ViewMemory::instance().put(QStringLiteral("detail:heart"), ojson::parse(R"({"p":1})"));
  EXPECT_FALSE(prefs->contains(QStringLiteral("unread.views.v1")));
  prefs::reset();
}

TEST(ViewMemory, FlushRunsEveryFlusherEvenWhenOneFails) {
  QStringList ran, logged;
  // Only the addresses matter here: they identify the owners of the flushers.
  int a = 0, b = 0, c = 0;
  ViewMemory::addFlusher(&a, [&] { ran << "a-old"; });
  ViewMemory::addFlusher(&a, [&] { ran << "a"; });  // the same owner keeps one entry
  // Registered between the two others, so the run of "c" shows that the exception does not end the
  // loop.
  ViewMemory::addFlusher(&b, [&] { throw std::runtime_error("boom"); });
  ViewMemory::addFlusher(&c, [&] { ran << "c"; });
  log::setSink([&](const QString& l) { logged << l; });
  ViewMemory::flush();
  // Flushers are registered statically and these refer to locals of this test, so all three must
  // be gone before it returns.
  ViewMemory::removeFlusher(&a);
  ViewMemory::removeFlusher(&b);
  ViewMemory::flush();
  ViewMemory::removeFlusher(&c);
  log::setSink({});
  // The first flush adds "a" and "c", the second only "c". The failing flusher was removed in
  // between, hence a single log line.
  EXPECT_EQ(ran, (QStringList{"a", "c", "c"}));
  EXPECT_EQ(logged, QStringList{QStringLiteral("ViewMemory: flush failed boom")});
}

TEST(ViewMemory, ImportMergesReceivedViews) {
  auto prefs = std::make_shared<prefs::MemoryPreferenceStore>();
  Clock clock;
  ViewMemory memory(prefs, clock.fn());
  memory.put(QStringLiteral("human:whole"), ojson::parse(R"({"s":"whole"})"));
  QSignalSpy changed(&memory, &ViewMemory::changed);

  // Importing its own export brings nothing newer, so the result is false and no signal is sent.
  // Documents without a usable map of views behave the same way and do not throw.
  EXPECT_FALSE(memory.importDoc(memory.exportDoc()));
  EXPECT_FALSE(memory.importDoc(ojson::parse(R"({"views":[1]})")));
  EXPECT_FALSE(memory.importDoc(ojson::parse("7")));
  EXPECT_EQ(changed.count(), 0);

  // A view only the other device has arrives with its time; an older one loses.
  EXPECT_TRUE(memory.importDoc(ojson::parse(
      R"({"views":{"animal:dog":{"v":{"p":1},"t":77},"human:whole":{"v":{"s":"trunk"},"t":999}}})")));
  // The received time is kept and not replaced by the local clock, so later merges still compare
  // the moment the view was really saved.
  EXPECT_EQ(memory.states().find(QStringLiteral("animal:dog"))->t, 77);
  // The local view was stamped 1000 and the received one carries 999, so the local one stays.
  EXPECT_EQ(memory.get(QStringLiteral("human:whole")), ojson::parse(R"({"s":"whole"})"));
  EXPECT_EQ(stored(*prefs)["animal:dog"]["v"], ojson::parse(R"({"p":1})"));
  EXPECT_EQ(changed.count(), 1);

  // A present time that is not a number fails the merge and changes nothing.
  const ojson before = memory.exportDoc();
  // The merge must fail before it touches the map, which the comparison with the earlier export
  // confirms.
  EXPECT_ANY_THROW(memory.importDoc(ojson::parse(R"({"views":{"human:whole":{"v":{},"t":"soon"}}})")));
  EXPECT_EQ(memory.exportDoc(), before);
}

// --- the atlas's use ---

TEST(AtlasStart, ViewMemoryIsOnOnlyForAPlainAtlas) {
  EXPECT_TRUE(remembersViews(AtlasOpening{}));
  // Goes through the flags by member pointer and sets one at a time, so each has to switch the
  // memory off by itself.
  for (bool AtlasOpening::*flag :
       {&AtlasOpening::focusMuscle, &AtlasOpening::entry, &AtlasOpening::pin, &AtlasOpening::landmarkGroup,
        &AtlasOpening::relationHighlight, &AtlasOpening::sharedView, &AtlasOpening::isolateFocus,
        &AtlasOpening::showLandmarks}) {
    AtlasOpening o;
    o.*flag = true;
    EXPECT_FALSE(remembersViews(o));
  }
}

TEST(AtlasStart, StartingModel) {
  SharedView sharedUpperFemale;
  sharedUpperFemale.limb = Limb::upper;
  sharedUpperFemale.female = true;
  SharedView sharedWholeFemale;
  sharedWholeFemale.female = true;

  struct Case {
    const char* name;
    AtlasStart start;
    const char* key;
  };
  // Builds a start in which only the remembered model and the body sex can decide.
  auto remembered = [](const char* last, bool female) {
    AtlasStart s;
    s.remembersViews = true;
    s.lastHumanModel = QString::fromLatin1(last);
    s.bodySexFemale = female;
    return s;
  };
  // A remembered key supplies only the region; the sex comes from the body setting. Thus
  // "human:trunk.f" with a male body opens "human:trunk", and an unusable key falls back to the
  // whole body.
  std::vector<Case> cases = {
      {"stored .f is not used, the body sex is", remembered("human:trunk.f", false), "human:trunk"},
      {"female body, remembered whole", remembered("human:whole", true), "human:whole.f"},
      {"female body, remembered limb", remembered("human:lower_limb", true), "human:lower_limb"},
      {"unknown remembered model", remembered("human:tail", false), "human:whole"},
      {"not a human key", remembered("animal:dog", true), "human:whole.f"},
  };
  {
    AtlasStart s = remembered("human:trunk", false);
    s.remembersViews = false;
    s.focusMuscleRegion = Limb::headNeck;
    cases.push_back({"memory off ignores the remembered model", s, "human:head_neck"});
  }
  {
    AtlasStart s;
    s.sharedView = sharedUpperFemale;
    cases.push_back({"shared view on a region without a female model", s, "human:upper_limb"});
    s.sharedView = sharedWholeFemale;
    cases.push_back({"shared female whole body", s, "human:whole.f"});
  }
  {
    AtlasStart s;
    // The first set holds regions, the second systems. One region can be opened directly, while
    // two are shown together only on the whole body.
    s.highlight = AtlasStart::Highlight{{Limb::trunk}, {}};
    s.bodySexFemale = true;
    cases.push_back({"highlight of one region", s, "human:trunk.f"});
    s.highlight = AtlasStart::Highlight{{Limb::trunk, Limb::upper}, {}};
    cases.push_back({"highlight of two regions", s, "human:whole.f"});
  }
  {
    AtlasStart s;
    s.entryRegion = Limb::trunk;
    // Both regions are set and differ, so the result shows that the entry wins. Its female part is
    // enough for the ".f" model, although the body sex is not set.
    s.pinRegion = Limb::upper;
    s.entryHasFemalePart = true;
    cases.push_back({"entry before pin, female part wished", s, "human:trunk.f"});
    s.landmarkRegion = Limb::lower;
    cases.push_back({"landmark before entry", s, "human:lower_limb"});
  }
  cases.push_back({"nothing given", AtlasStart{}, "human:whole"});
  for (const Case& c : cases) EXPECT_EQ(startingModel(c.start).modelKey(), QString::fromLatin1(c.key)) << c.name;
}

TEST(AtlasStart, StartingSystems) {
  using S = std::set<BodySystem>;
  // The same start gains a stronger source at each step while the weaker ones stay set. The order
  // is therefore shared view, highlight, saved view, systems focus, default.
  AtlasStart s;
  EXPECT_EQ(startingSystems(s), (S{BodySystem::bone, BodySystem::muscle, BodySystem::artery, BodySystem::vein,
                                   BodySystem::nerve}));
  s.focusIsSystems = true;
  EXPECT_EQ(startingSystems(s), (S{BodySystem::bone, BodySystem::organ, BodySystem::artery, BodySystem::vein,
                                   BodySystem::nerve}));
  s.savedViewSystems = S{BodySystem::fat};
  EXPECT_EQ(startingSystems(s), S{BodySystem::fat});
  s.highlight = AtlasStart::Highlight{{}, S{BodySystem::vein}};
  EXPECT_EQ(startingSystems(s), S{BodySystem::vein});
  SharedView shared;
  shared.systems = {BodySystem::nerve};
  s.sharedView = shared;
  EXPECT_EQ(startingSystems(s), S{BodySystem::nerve});
}

TEST(AtlasViewSave, StoresTheViewWithoutPinsOrMessageAndReadsItBack) {
  auto prefs = std::make_shared<prefs::MemoryPreferenceStore>();
  ViewMemory memory(prefs);
  const ModelChoice trunk = ModelChoice::of(Limb::trunk, true);
  SharedView v;
  v.limb = Limb::trunk;
  v.female = true;
  v.systems = {BodySystem::organ};
  v.selection = QStringLiteral("biceps_R");
  v.pins = {SharedPin{QStringLiteral("biceps_R"), 0, 0, 0, {}, {}}};
  v.message = QStringLiteral("hello");
  v.cut = SectionCut{SectionAxis::axial, 0.5};

  saveAtlasView(memory, trunk, v, /*landmarksShown=*/true);
  const ojson record = *memory.get(QStringLiteral("human:trunk.f"));
  // Pins and message are missing from the record, and the landmark flag is added as an extra key
  // after those of the view.
  EXPECT_EQ(record.dump(), R"({"s":"trunk","f":1,"y":["organ"],"d":"b","sel":"biceps_R","cut":["axial",500],"lm":1})");
  EXPECT_EQ(memory.lastHumanModel(), QStringLiteral("human:trunk.f"));
  EXPECT_TRUE(landmarksShownIn(memory, trunk));

  // All else must survive the round trip. The selection does so only because known() accepts its
  // id.
  SharedView expected = v;
  expected.pins.clear();
  expected.message.clear();
  EXPECT_EQ(savedViewOf(memory, trunk, known), expected);
  EXPECT_EQ(savedViewOf(memory, ModelChoice::of(Limb::upper, false), known), std::nullopt);

  // Only the landmark flag differs from the record before, and that alone must count as a change
  // and be stored.
  saveAtlasView(memory, trunk, v, /*landmarksShown=*/false);
  EXPECT_FALSE(landmarksShownIn(memory, trunk));
}

}  // namespace
