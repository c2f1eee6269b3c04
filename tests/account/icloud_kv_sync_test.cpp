// The iCloud key-value mirror against a test double of the host's side of its channel,
// on private messengers.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QVariantMap>

#include "app/userdata/icloud_kv_sync.h"
#include "fakes.h"
#include "helpers.h"
#include "platform/log/log.h"
#include "platform/prefs/preference_store.h"

using namespace veltrisa;
using veltrisa::testing::FakeStore;
using veltrisa::testing::finish;
using veltrisa::testing::ManualClock;
using veltrisa::testing::settle;
using veltrisa::testing::valueOf;
using veltrisa::testing::waitUntil;

namespace {

// The host's side: a key-value store answering "available", "get" and "set".
struct HostDouble {
  engine::Messenger toHost, fromHost;
  QHash<QString, QString> kv;
  engine::MethodReply availability = engine::MethodReply::success(true);
  QString failGetOf;
  QStringList calls;

  void install() {
    toHost.setHandler(ICloudKvChannel::kChannel, [this](const engine::MethodCall& c, engine::ReplyCallback reply) {
      const QString key = c.arguments.toMap().value("key").toString();
      calls << (key.isEmpty() ? c.method : c.method + ":" + key);
      if (c.method == "available") return reply(availability);
      if (c.method == "get") {
        if (key == failGetOf) return reply(engine::MethodReply::error("KV", "store failed"));
        return reply(engine::MethodReply::success(kv.contains(key) ? QVariant(kv.value(key)) : QVariant()));
      }
      if (c.method == "set") {
        kv.insert(key, c.arguments.toMap().value("value").toString());
        return reply(engine::MethodReply::success({}));
      }
      reply(engine::MethodReply::notImplemented());
    });
  }
  // The host tells the app that another device changed keys.
  void changedElsewhere(QVariant args = {}) {
    engine::MethodChannel(ICloudKvChannel::kChannel, fromHost).invokeMethod("changed", args);
  }
  int count(const QString& call) const { return calls.count(call); }
};

class ICloudKvSyncTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prefStore_ = std::make_shared<prefs::MemoryPreferenceStore>();
    prefs::install(prefStore_);
    log::setSink([this](const QString& l) { logged_ << l; });
    ICloudKvSync::signedInProbe() = [this] { return signedIn_; };
    host_.install();
  }
  void TearDown() override {
    ICloudKvSync::signedInProbe() = [] { return false; };
    ICloudKvSync::publish(nullptr);
    log::setSink({});
    prefs::reset();
  }
  std::unique_ptr<ICloudKvSync> mirror() {
    return std::make_unique<ICloudKvSync>(std::make_unique<ICloudKvChannel>(host_.toHost, host_.fromHost),
                                          std::vector<ICloudKvDomain>{review_.kvDomain("review"), notes_.kvDomain("notes")},
                                          &clock_);
  }
  // Lets every queued run finish.
  void settleRuns(ICloudKvSync& m) { finish(m.sync()); }

  HostDouble host_;
  FakeStore review_, notes_;
  ManualClock clock_;
  std::shared_ptr<prefs::MemoryPreferenceStore> prefStore_;
  QStringList logged_;
  bool signedIn_ = false;
};

TEST_F(ICloudKvSyncTest, WithNoHostTheMirrorFindsNoStoreAndStaysOff) {
  engine::Messenger nobody, back;
  ICloudKvChannel channel(nobody, back);
  EXPECT_FALSE(channel.isSupported());
  EXPECT_FALSE(valueOf(channel.available()));
  ICloudKvSync m(std::make_unique<ICloudKvChannel>(nobody, back), {notes_.kvDomain("notes")}, &clock_);
  finish(m.start());
  EXPECT_FALSE(m.isActive());
  notes_.put("a", 1, 1);
  clock_.advance(10000);
  EXPECT_TRUE(logged_.isEmpty());
}

TEST_F(ICloudKvSyncTest, ARunMergesEachStoredDocumentAndWritesBackWhatChanged) {
  host_.kv["review"] = R"({"items":{"card":{"v":"remote","t":9}}})";
  notes_.put("pin", "local", 3);
  auto m = mirror();
  finish(m->start());  // no "sync.icloud": active as soon as the store is there
  ASSERT_TRUE(m->isActive());
  settleRuns(*m);
  EXPECT_EQ(review_.items["card"]["v"], "remote");
  EXPECT_EQ(host_.kv["notes"], QString::fromStdString(notes_.exportDoc().dump()));
  EXPECT_EQ(host_.count("set:review"), 0);  // the merged review equals what is stored

  // The import's own save schedules one more run, which finds nothing new to write.
  clock_.advance(ICloudKvSync::kDebounceMs);
  settleRuns(*m);
  EXPECT_EQ(host_.count("set:notes"), 1);
  EXPECT_EQ(host_.count("set:review"), 0);
}

TEST_F(ICloudKvSyncTest, AnUnreadableStoredValueIsLoggedAndOverwritten) {
  host_.kv["review"] = "[1,2]";
  review_.put("card", "mine", 1);
  auto m = mirror();
  finish(m->start());
  settleRuns(*m);
  EXPECT_EQ(logged_.filter("iCloud sync: unreadable review: ").size(), 1);
  EXPECT_EQ(host_.kv["review"], QString::fromStdString(review_.exportDoc().dump()));
}

TEST_F(ICloudKvSyncTest, AFailingGetEndsTheRunBeforeTheNextKey) {
  host_.failGetOf = "review";
  auto m = mirror();
  finish(m->start());
  settleRuns(*m);
  EXPECT_EQ(host_.count("get:notes"), 0);
  EXPECT_FALSE(logged_.filter(QRegularExpression("^iCloud sync failed: ")).isEmpty());
}

TEST_F(ICloudKvSyncTest, DocumentsUpToTheSizeLimitAreWritten) {
  auto m = mirror();
  finish(m->start());
  settleRuns(*m);
  for (int extra : {0, 1}) {
    notes_.items = ojson::object();
    const std::string probe = ojson{{"items", {{"k", {{"v", ""}, {"t", 1}}}}}}.dump();
    const std::size_t size = ICloudKvSync::kMaxValueBytes + extra;
    notes_.put("k", std::string(size - probe.size(), 'x'), 1);
    ASSERT_EQ(notes_.exportDoc().dump().size(), size);
    const int before = host_.count("set:notes");
    clock_.advance(ICloudKvSync::kDebounceMs);
    settleRuns(*m);
    EXPECT_EQ(host_.count("set:notes") - before, extra == 0 ? 1 : 0) << size;
  }
  EXPECT_TRUE(logged_.isEmpty());
}

TEST_F(ICloudKvSyncTest, WhileSignedInNothingIsWrittenAndASignOutCatchesUp) {
  signedIn_ = true;
  auto m = mirror();
  finish(m->start());
  EXPECT_FALSE(m->isActive());
  notes_.put("pin", "x", 1);
  host_.changedElsewhere(QVariantMap{{"keys", QStringList{"notes"}}});
  clock_.advance(10000);
  QCoreApplication::processEvents();
  EXPECT_EQ(host_.count("set:notes"), 0);

  ICloudKvSync::publish(m.get());
  signedIn_ = false;
  resumeICloudOnSignOut(std::nullopt);
  ASSERT_TRUE(waitUntil([this] { return host_.count("set:notes") == 1; }));
}

TEST_F(ICloudKvSyncTest, AChangedCallWithoutArgumentsRechecksTheStore) {
  host_.availability = engine::MethodReply::error("NO_ACCOUNT", "not signed in to iCloud");
  auto m = mirror();
  finish(m->start());
  EXPECT_FALSE(m->available());
  host_.availability = engine::MethodReply::success(true);
  notes_.put("pin", "x", 1);
  host_.changedElsewhere();
  ASSERT_TRUE(waitUntil([this] { return host_.count("set:notes") == 1; }));
  EXPECT_TRUE(m->available());
}

TEST_F(ICloudKvSyncTest, LocalChangesWithinTheDebounceMakeOneRunAfterTheLast) {
  auto m = mirror();
  finish(m->start());
  settleRuns(*m);
  const int gets = host_.count("get:notes");
  notes_.put("a", 1, 1);
  clock_.advance(2000);
  notes_.put("b", 2, 2);
  clock_.advance(2999);
  QCoreApplication::processEvents();
  EXPECT_EQ(host_.count("get:notes"), gets);
  clock_.advance(1);
  ASSERT_TRUE(waitUntil([&] { return host_.count("get:notes") == gets + 1; }));
  settleRuns(*m);
  EXPECT_EQ(host_.count("get:notes"), gets + 2);  // the settle's own run, not a second debounced one
}

TEST_F(ICloudKvSyncTest, TheSwitchIsStoredAndTurningItOnRuns) {
  prefStore_->setBool(ICloudKvSync::kEnabledKey, false);
  auto m = mirror();
  finish(m->start());
  EXPECT_EQ(m->enabled(), false);
  EXPECT_FALSE(m->isActive());
  EXPECT_EQ(host_.count("get:review"), 0);
  finish(m->setEnabled(true));
  EXPECT_EQ(prefStore_->getBool(ICloudKvSync::kEnabledKey), true);
  EXPECT_EQ(host_.count("get:review"), 1);
}

}  // namespace
