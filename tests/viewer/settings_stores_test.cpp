// The small settings stores: what a stored value (or none) loads as, what a change writes,
// and that a value of the wrong type is kept aside rather than overwritten.
#include <gtest/gtest.h>

#include "app/userdata/body_sex_store.h"
#include "app/viewer/viewer_settings.h"
#include "userdata/prefs_fixture.h"

namespace veltrisa {
namespace {

// Adds nothing to the fixture; it gives these tests their own suite name. The `store`, `load` and
// `text` helpers come from PrefsTest.
class SettingsStores : public testing::PrefsTest {};

// An absent `stored` leaves the key unset, so the case checks the default. Otherwise the type held
// by the QVariant decides how the value is written.
struct LoadCase {
  const char* key;
  std::optional<QVariant> stored;
  bool expected;  // female / enabled / dark / classic rotation on
};

// Combines the preferences fixture with the parameter interface, so every case runs with the
// fixture's set-up.
class SettingLoads : public SettingsStores, public ::testing::WithParamInterface<LoadCase> {};

// Runs the loader that belongs to the key and waits for it before reading the store, since the
// flag means nothing until the load is done. A key that matches none of the first three is taken
// as the classic rotation setting.
bool loadedFlag(const QString& key) {
  if (key == kBodySexKey) return testing::waitFor(loadBodySex()) && BodySexStore::instance().female();
  if (key == kSchoolModeKey) return testing::waitFor(loadSchoolMode()) && SchoolModeStore::instance().enabled();
  if (key == kViewerBackgroundKey)
    return testing::waitFor(loadViewerBackground()) && ViewerBackgroundStore::instance().dark();
  return testing::waitFor(loadClassicRotateSetting()) && ClassicRotateSetting::instance().enabled();
}

TEST_P(SettingLoads, ReadsTheStoredValueOrTheDefault) {
  const LoadCase& c = GetParam();
  if (c.stored) {
    // Keeping the type matters: the text "true" under the school key has to arrive as a string,
    // which the boolean setting does not accept, so the default false is expected.
    if (c.stored->typeId() == QMetaType::Bool)
      store->setBool(c.key, c.stored->toBool());
    else
      store->setString(c.key, c.stored->toString());
  }
  EXPECT_EQ(loadedFlag(c.key), c.expected)
      << c.key << " " << (c.stored ? c.stored->toString().toStdString() : "absent");
}

// Stored words are matched by exact case: "Female" does not count as female, and "Light" falls
// back to the dark default. With nothing stored, only the background flag starts as true.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingLoads,
    ::testing::Values(LoadCase{"body.v1", std::nullopt, false}, LoadCase{"body.v1", QVariant("female"), true},
                      LoadCase{"body.v1", QVariant("Female"), false}, LoadCase{"school.v1", std::nullopt, false},
                      LoadCase{"school.v1", QVariant(true), true}, LoadCase{"school.v1", QVariant("true"), false},
                      LoadCase{"viewer.bg.v1", std::nullopt, true}, LoadCase{"viewer.bg.v1", QVariant("light"), false},
                      LoadCase{"viewer.bg.v1", QVariant("Light"), true},
                      LoadCase{"viewer.classicRotate.v1", std::nullopt, false},
                      LoadCase{"viewer.classicRotate.v1", QVariant(true), true}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// A name that is not recognised, such as "ultra", reads as auto_. The device memory stays unset
// because loading the choice does not supply it.
TEST_F(SettingsStores, GraphicsQualityReadsItsNameElseAuto) {
  for (const auto& [stored, expected] :
       std::vector<std::pair<const char*, GraphicsQuality>>{{"battery", GraphicsQuality::battery},
                                                            {"high", GraphicsQuality::high},
                                                            {"ultra", GraphicsQuality::auto_},
                                                            {"auto_", GraphicsQuality::auto_}}) {
    store->setString(kGraphicsQualityKey, stored);
    ASSERT_TRUE(testing::waitFor(loadGraphicsQualitySetting()));
    EXPECT_EQ(GraphicsQualitySetting::instance().quality(), expected) << stored;
    EXPECT_FALSE(GraphicsQualitySetting::instance().deviceMemory());
  }
}

TEST_F(SettingsStores, ChangesArePersistedAndAnnounced) {
  // Every store is loaded before the listeners are connected, so the changes below start from the
  // defaults of empty preferences and loading adds nothing to the count.
  load(&loadBodySex);
  load(&loadSchoolMode);
  load(&loadViewerBackground);
  load(&loadGraphicsQualitySetting);
  load(&loadClassicRotateSetting);
  int notified = 0;
  const auto count = [&] { ++notified; };
  // It is declared after `notified`, so it is destroyed first and the connections end before the
  // counter they refer to goes away.
  QObject scope;  // the listeners go with the test; the stores live on
  QObject::connect(&BodySexStore::instance(), &BodySexStore::changed, &scope, count);
  QObject::connect(&SchoolModeStore::instance(), &SchoolModeStore::changed, &scope, count);
  QObject::connect(&ViewerBackgroundStore::instance(), &ViewerBackgroundStore::changed, &scope, count);
  QObject::connect(&GraphicsQualitySetting::instance(), &GraphicsQualitySetting::changed, &scope, count);
  QObject::connect(&ClassicRotateSetting::instance(), &ClassicRotateSetting::changed, &scope, count);

  BodySexStore::instance().setFemale(false);  // notifies even unchanged
  BodySexStore::instance().setFemale(true);
  SchoolModeStore::instance().setEnabled(false);  // unchanged: nothing
  SchoolModeStore::instance().setEnabled(true);
  ViewerBackgroundStore::instance().setDark(false);
  GraphicsQualitySetting::instance().setQuality(GraphicsQuality::auto_);  // unchanged: nothing
  GraphicsQualitySetting::instance().setQuality(GraphicsQuality::battery);
  ClassicRotateSetting::instance().set(false);  // unchanged: nothing
  ClassicRotateSetting::instance().set(true);
  // Two from the body sex store, which announces both calls, and one from each of the other four,
  // whose unchanged calls stay silent.
  EXPECT_EQ(notified, 6);
  EXPECT_EQ(text(kBodySexKey), "female");
  EXPECT_EQ(store->getBool(kSchoolModeKey), true);
  EXPECT_EQ(text(kViewerBackgroundKey), "light");
  EXPECT_EQ(text(kGraphicsQualityKey), "battery");
  EXPECT_TRUE(GraphicsQualitySetting::instance().matchesStored(GraphicsQuality::battery));
  EXPECT_EQ(store->getBool(kClassicRotateKey), true);
}

// A stored value of the wrong type leaves the flag as it was, here true, instead of resetting it
// to the default false. A proper boolean is then taken over, and neither load emits `changed`.
TEST_F(SettingsStores, ClassicRotationLoadsWithoutNotifyingAndKeepsItsFlagOnAWrongType) {
  load(&loadClassicRotateSetting);
  ClassicRotateSetting::instance().set(true);
  int notified = 0;
  QObject scope;
  QObject::connect(&ClassicRotateSetting::instance(), &ClassicRotateSetting::changed, &scope, [&] { ++notified; });
  store->setString(kClassicRotateKey, "yes");
  load(&loadClassicRotateSetting);
  EXPECT_TRUE(ClassicRotateSetting::instance().enabled());
  store->setBool(kClassicRotateKey, false);
  load(&loadClassicRotateSetting);
  EXPECT_FALSE(ClassicRotateSetting::instance().enabled());
  EXPECT_EQ(notified, 0);
}

// Loading leaves the unreadable text in place. The first change copies it to the key with the
// "unread." prefix and only then does the original key hold the new boolean, so the old value can
// still be recovered.
TEST_F(SettingsStores, AValueOfTheWrongTypeIsKeptAsideAtTheFirstChange) {
  store->setString(kSchoolModeKey, "on");
  load(&loadSchoolMode);
  EXPECT_EQ(text(kSchoolModeKey), "on");
  SchoolModeStore::instance().setEnabled(true);
  EXPECT_EQ(text("unread.school.v1"), "on");
  EXPECT_EQ(store->getBool(kSchoolModeKey), true);
}

// Setting an unchanged value normally does nothing, but after a failed write the stored value
// still lags behind. Choosing battery a second time must therefore write it, although the choice
// in memory is the same.
TEST_F(SettingsStores, AFailedWriteIsLoggedAndRetried) {
  load(&loadGraphicsQualitySetting);
  GraphicsQualitySetting& q = GraphicsQualitySetting::instance();
  store->setFailWrites(true);
  q.setQuality(GraphicsQuality::battery);
  EXPECT_TRUE(loggedContaining("GraphicsQualitySetting: could not write viewer.quality.v1"));
  store->setFailWrites(false);
  q.setQuality(GraphicsQuality::battery);  // the same choice again writes it
  EXPECT_EQ(text(kGraphicsQualityKey), "battery");
}

// Matching is by whole id: FJ3592 is hidden and its neighbour FJ3591 is not. Animal items use dots
// and animal nodes use underscores, so the dotted form is not found among the nodes. With the mode
// off nothing is hidden.
TEST(SchoolMode, HidesItsFixedSetsOnlyWhenOn) {
  SchoolModeStore s;
  EXPECT_FALSE(s.hidesScenePart("F_nipple_L"));
  EXPECT_FALSE(s.hidesStructure("vulva"));
  s.setEnabled(true);
  EXPECT_TRUE(s.hidesScenePart("F_nipple_L"));
  EXPECT_TRUE(s.hidesScenePart("FJ3592"));
  EXPECT_FALSE(s.hidesScenePart("FJ3591"));
  EXPECT_TRUE(s.hidesStructure("vulva"));
  EXPECT_TRUE(s.hidesAnimalItem("dog.skeletal.os-penis"));
  EXPECT_TRUE(s.hidesAnimalNode("dog_skeletal_os-penis"));
  EXPECT_FALSE(s.hidesAnimalNode("dog.skeletal.os-penis"));
}

// A store built directly, without loading, still changes its value in memory but leaves no write
// pending.
TEST(SettingsWithoutStart, AccessorsMakeDefaultsThatWriteNothing) {
  BodySexStore b;
  b.setFemale(true);
  EXPECT_TRUE(b.female());
  EXPECT_FALSE(b.slot().writePending());
}

}  // namespace
}  // namespace veltrisa
