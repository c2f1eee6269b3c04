/*
 * Checks the document that carries settings between devices, where each setting is a value "v"
 * with a time "t". The Stores struct plays the app's settings: its notifications make the document
 * collect, stamp and save changes, and an import calls its setters, which log what was applied.
 * Since those setters notify as well, the tests also check that an applied value is not taken for
 * a local change. Others cover restoring, failed imports and unreadable stored text, and the last
 * one checks the separate views document.
 */
#include "app/userdata/settings_sync_doc.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/atlas/view_memory.h"
#include "app/wiring/sync_wiring.h"

using namespace veltrisa;

namespace {

// Stand-ins for the stores the document reads: plain values, a change notification, and
// setters that notify the way the real stores do.
struct Stores {
  std::optional<AppIntent> intent;
  std::optional<LearnerRole> role;
  std::optional<LearnFocus> focus;
  DailyGoal goal = DailyGoal::regular;
  bool bodyChosen = false, female = false, classicRotate = false;
  std::optional<QString> course;
  std::vector<QString> opened;
  std::vector<std::function<void()>> listeners;
  QStringList applied;  // what the document set, in order
  // Makes each setter throw, to imitate a store that fails in the middle of an import.
  bool failOnApply = false;

  // Runs the callbacks directly, within the caller. A callback must not subscribe another one
  // here, as growing the vector would invalidate the loop.
  void notify() {
    for (auto& l : listeners) l();
  }
  // The setters assign their value before calling this, so a refusal leaves the new value in place
  // but neither logs nor announces it.
  void record(const QString& what) {
    if (failOnApply) throw std::runtime_error("store refused");
    applied << what;
    notify();
  }

  // The functions capture this object by address, so it must stay in place for as long as the
  // document may call them.
  SettingsSources sources() {
    SyncedSettingsAccess a;
    a.intent = [this] { return intent; };
    a.setIntent = [this](std::optional<AppIntent> v) {
      intent = v;
      record("intent=" + (v ? nameOf(*v) : QStringLiteral("none")));
    };
    a.role = [this] { return role; };
    a.setRole = [this](std::optional<LearnerRole> v) {
      role = v;
      record("role=" + (v ? nameOf(*v) : QStringLiteral("none")));
    };
    a.focus = [this] { return focus; };
    a.setFocus = [this](std::optional<LearnFocus> v) {
      focus = v;
      record("focus=" + (v ? nameOf(*v) : QStringLiteral("none")));
    };
    a.goal = [this] { return goal; };
    a.setGoal = [this](DailyGoal g) {
      goal = g;
      record("goal=" + nameOf(g));
    };
    a.bodyChosen = [this] { return bodyChosen; };
    a.female = [this] { return female; };
    // Setting either body also marks it as chosen. The access has no setter for undoing that
    // choice, which fits the rule that a received deletion leaves the body alone.
    a.setFemale = [this](bool f) {
      bodyChosen = true;
      female = f;
      record(f ? "body=female" : "body=male");
    };
    a.classicRotate = [this] { return classicRotate; };
    a.setClassicRotate = [this](bool on) {
      classicRotate = on;
      record(on ? "classicRotate=on" : "classicRotate=off");
    };
    a.course = [this] { return course; };
    a.setCourse = [this](std::optional<QString> id) {
      course = id;
      record("course=" + id.value_or(QStringLiteral("none")));
    };
    SettingsSources s;
    s.fields = syncedSettingFields(a);
    s.openedItems = [this] { return opened; };
    s.markOpened = [this](const QString& item) {
      opened.push_back(item);
      record("opened=" + item);
    };
    // Each entry is a function for subscribing: the document passes in its callback, and notify()
    // later runs it.
    s.listeners = {[this](std::function<void()> cb) { listeners.push_back(std::move(cb)); }};
    return s;
  }
};

struct Fixture {
  std::shared_ptr<prefs::MemoryPreferenceStore> prefs = std::make_shared<prefs::MemoryPreferenceStore>();
  Stores stores;
  std::int64_t now = 5000;

  // The clock is set only after creation, so what the document does while being created cannot use
  // the fixture's time. Tests may change now later, because the lambda reads it at each call.
  SettingsSyncDoc* create() {
    SettingsSyncDoc* doc = createSettingsSyncDoc(prefs, stores.sources());
    doc->setClock([this] { return now; });
    return doc;
  }
  // With nothing stored this gives JSON null instead of failing to parse.
  ojson stored() const {
    return ojson::parse(prefs->getString(SettingsSyncDoc::prefKey).value_or(QStringLiteral("null")).toStdString());
  }
};

ojson settingsDoc(const char* stamps) { return ojson{{"settings", ojson::parse(stamps)}}; }

// Only goal and classicRotate appear, as they have a value from the start; the unset settings and
// the unchosen body get no entry. Time 0 marks defaults nobody picked on this device, so even a
// received time of 1 beats them.
TEST(SettingsSyncDoc, FirstStartRecordsValuesAtTimeZeroSoAnyReceivedValueWins) {
  Fixture f;
  SettingsSyncDoc* doc = f.create();
  EXPECT_EQ(SettingsSyncDoc::instance(), doc);
  EXPECT_EQ(f.stored().dump(), R"({"goal":{"v":"regular","t":0},"classicRotate":{"v":false,"t":0}})");

  EXPECT_TRUE(doc->importDoc(settingsDoc(R"({"goal":{"v":"serious","t":1}})")));
  EXPECT_EQ(f.stores.goal, DailyGoal::serious);
  EXPECT_EQ(f.stores.applied, QStringList{"goal=serious"});
  // Applying neither stamps the value again nor records it as a local change.
  EXPECT_EQ(doc->stamps().find(QStringLiteral("goal"))->t, 1);
  EXPECT_EQ(f.stored()["goal"], ojson::parse(R"({"v":"serious","t":1})"));
  // The flag must be down again after the import, or later local changes would be mistaken for
  // applied ones.
  EXPECT_FALSE(doc->applying());
}

// The clock stands at 5000, which becomes the stamp of the changed value. A deletion is recorded
// only for a setting that had an entry before, which is why the course is first set and announced,
// then cleared at 6000.
TEST(SettingsSyncDoc, ALocalChangeIsStampedNowSavedAndNotified) {
  Fixture f;
  SettingsSyncDoc* doc = f.create();
  QSignalSpy changed(doc, &SettingsSyncDoc::changed);
  f.stores.classicRotate = true;
  f.stores.notify();
  EXPECT_EQ(f.stored()["classicRotate"], ojson::parse(R"({"v":true,"t":5000})"));
  EXPECT_EQ(changed.count(), 1);

  // A notification without a change records nothing.
  const int writes = f.prefs->writeCount();
  f.stores.notify();
  EXPECT_EQ(f.prefs->writeCount(), writes);
  EXPECT_EQ(changed.count(), 1);

  // A value that became unset is recorded as a deletion.
  f.stores.course = QStringLiteral("anatomy");
  f.stores.notify();
  f.now = 6000;
  f.stores.course.reset();
  f.stores.notify();
  EXPECT_EQ(f.stored()["course"], ojson::parse(R"({"v":null,"t":6000})"));
}

// The received time 9 beats the 0 recorded at creation, so each import returns true even where the
// applied list is empty: the stamps changed although no setter was called. Starting with a female
// body and a chosen course makes a wrong deletion or a wrong fallback visible.
TEST(SettingsSyncDoc, ReceivedValuesFollowEachFieldsRule) {
  struct Case {
    const char* name;
    const char* received;  // stamps
    QStringList applied;
  };
  // Unreadable values are treated by field. An unknown intent clears the setting, while an unknown
  // goal is ignored because a goal has no unset state. The body compares exactly, so "Female" with
  // a capital gives male, and classicRotate accepts only the JSON value true.
  const Case cases[] = {
      {"body deletion leaves the body", R"({"body":{"v":null,"t":9}})", {}},
      {"body of any other value is male", R"({"body":{"v":"Female","t":9}})", {"body=male"}},
      {"course deletion clears the course", R"({"course":{"v":null,"t":9}})", {"course=none"}},
      {"course that is not a text is not applied", R"({"course":{"v":5,"t":9}})", {}},
      {"unknown intent is none", R"({"intent":{"v":"study","t":9}})", {"intent=none"}},
      {"unknown goal keeps the goal", R"({"goal":{"v":"extreme","t":9}})", {}},
      {"classic rotation only on true", R"({"classicRotate":{"v":"yes","t":9}})", {"classicRotate=off"}},
      {"role and focus by name", R"({"role":{"v":"vet","t":9},"focus":{"v":"animals","t":9}})",
       {"role=vet", "focus=animals"}},
      {"opened marker", R"({"opened:lesson.1":{"v":true,"t":9}})", {"opened=lesson.1"}},
      {"opened marker that is not true", R"({"opened:lesson.2":{"v":1,"t":9}})", {}},
      {"unknown setting", R"({"theme":{"v":"dark","t":9}})", {}},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.stores.course = QStringLiteral("anatomy");
    f.stores.bodyChosen = true;
    f.stores.female = true;
    SettingsSyncDoc* doc = f.create();
    EXPECT_TRUE(doc->importDoc(settingsDoc(c.received))) << c.name;
    EXPECT_EQ(f.stores.applied, c.applied) << c.name;
  }
}

// A setting this version does not know must survive the exchange, or a device lacking it would
// drop it for the others. The received deletion of the marker carries the much later time 99999,
// yet the store still lists lesson.1, so the marker is exported as true.
TEST(SettingsSyncDoc, UnknownSettingsAndMarkersAreKeptAndSentOn) {
  Fixture f;
  f.stores.opened = {QStringLiteral("lesson.1")};
  SettingsSyncDoc* doc = f.create();
  EXPECT_TRUE(doc->importDoc(
      settingsDoc(R"({"theme":{"v":"dark","t":9},"opened:lesson.1":{"v":null,"t":99999}})")));
  const ojson out = doc->exportDoc()["settings"];
  EXPECT_EQ(out["theme"], ojson::parse(R"({"v":"dark","t":9})"));
  // A local marker is never removed by a sync: the next collect records it again.
  EXPECT_EQ(out["opened:lesson.1"]["v"], true);
  EXPECT_EQ(f.stores.opened, std::vector<QString>{QStringLiteral("lesson.1")});
}

// Documents of the wrong shape, such as a list in place of the settings or a bare null, are
// ignored without throwing. A malformed time inside an entry is different and throws, as the
// failed-apply test shows.
TEST(SettingsSyncDoc, EqualOrUnusableDocumentsChangeNothing) {
  Fixture f;
  SettingsSyncDoc* doc = f.create();
  QSignalSpy changed(doc, &SettingsSyncDoc::changed);
  EXPECT_FALSE(doc->importDoc(doc->exportDoc()));
  EXPECT_FALSE(doc->importDoc(ojson::parse(R"({"settings":[1]})")));
  EXPECT_FALSE(doc->importDoc(ojson::parse("null")));
  EXPECT_TRUE(f.stores.applied.isEmpty());
  EXPECT_EQ(changed.count(), 0);
}

// Stamps and stored text may move on only once the setters have succeeded. If the stamp were
// already 9, receiving the same document again would look like no change and the value would not
// be retried.
TEST(SettingsSyncDoc, AFailedApplyKeepsTheStampsAndTheStoredDocument) {
  Fixture f;
  SettingsSyncDoc* doc = f.create();
  const ojson before = f.stored();
  f.stores.failOnApply = true;
  EXPECT_ANY_THROW(doc->importDoc(settingsDoc(R"({"goal":{"v":"light","t":9}})")));
  EXPECT_FALSE(doc->applying());
  EXPECT_EQ(f.stored(), before);
  EXPECT_EQ(doc->stamps().find(QStringLiteral("goal"))->t, 0);
  // A received time that is not a number is refused before anything is applied.
  f.stores.failOnApply = false;
  EXPECT_ANY_THROW(doc->importDoc(settingsDoc(R"({"goal":{"v":"light","t":"x"}})")));
  EXPECT_TRUE(f.stores.applied.isEmpty());
}

// The stored values match the defaults of Stores, so the first collect finds no difference and
// keeps the times 70 and 80. The entry "bad" is dropped because it is no stamped object. Text that
// is not JSON leads to the same result as a first start, with time 0.
TEST(SettingsSyncDoc, RestoresTheStoredDocument) {
  Fixture f;
  f.prefs->setString(SettingsSyncDoc::prefKey,
                     QStringLiteral(R"({"goal":{"v":"regular","t":70},"bad":3,"classicRotate":{"v":false,"t":80}})"));
  const int writes = f.prefs->writeCount();
  SettingsSyncDoc* doc = f.create();
  EXPECT_EQ(doc->stamps().find(QStringLiteral("goal"))->t, 70);
  EXPECT_EQ(doc->stamps().find(QStringLiteral("bad")), nullptr);
  EXPECT_EQ(f.prefs->writeCount(), writes) << "values equal to the stored stamps record nothing";

  Fixture broken;
  broken.prefs->setString(SettingsSyncDoc::prefKey, QStringLiteral("{oops"));
  EXPECT_EQ(broken.create()->stamps().find(QStringLiteral("goal"))->t, 0);
}

// A stored document the restore could not read whole is kept aside before the first save
// overwrites it; a readable one is not copied.
TEST(SettingsSyncDoc, AnUnreadableStoredDocumentIsKeptAsideAtTheFirstSave) {
  struct Case {
    QVariant stored;
    // Null means that no side copy is expected.
    const char* kept;
  };
  const Case cases[] = {
      {QStringLiteral("{oops"), "{oops"},
      {QStringLiteral(R"({"goal":{"v":"light","t":70},"bad":3})"), R"({"goal":{"v":"light","t":70},"bad":3})"},
      {QVariant(12.0), "12"},
      {QStringLiteral(R"({"goal":{"v":"light","t":70}})"), nullptr},
  };
  for (const Case& c : cases) {
    Fixture f;
    // Planting the value through the constructor allows one that is not text, such as the number
    // 12, which is kept aside as "12".
    f.prefs = std::make_shared<prefs::MemoryPreferenceStore>(QHash<QString, QVariant>{{SettingsSyncDoc::prefKey, c.stored}});
    SettingsSyncDoc* doc = f.create();
    f.stores.classicRotate = true;
    for (const auto& cb : f.stores.listeners) cb();  // a change is recorded and saved
    EXPECT_TRUE(doc->stamps().find(QStringLiteral("classicRotate")));
    EXPECT_EQ(f.stored()["classicRotate"]["v"], true);
    if (c.kept) {
      EXPECT_EQ(f.prefs->getString(QStringLiteral("unread.sync.settings.v1")), QString::fromUtf8(c.kept)) << c.kept;
    } else {
      EXPECT_FALSE(f.prefs->contains(QStringLiteral("unread.sync.settings.v1")));
    }
  }
}

TEST(SyncDocuments, ViewsDocumentFollowsTheAppWideViewMemory) {
  // The memory is replaced after the document is made, so its functions must look up the installed
  // one at each call. Had they held on to the first, the import would not reach the replacement.
  ViewMemory::install(new ViewMemory());
  const SyncDocument views = viewsSyncDocument();
  EXPECT_EQ(views.domain, QStringLiteral("views"));
  auto* replaced = new ViewMemory();
  ViewMemory::install(replaced);
  EXPECT_TRUE(views.importDoc(ojson::parse(R"({"views":{"detail:heart":{"v":{"p":2},"t":4}}})")));
  EXPECT_EQ(replaced->get(QStringLiteral("detail:heart")), ojson::parse(R"({"p":2})"));
  EXPECT_EQ(views.exportDoc()["views"]["detail:heart"]["t"], 4);
}

}  // namespace
