/*
 * Drives a PackStoreChannel as its client would: each test sends a method name and an argument
 * through the messenger on "veltrisa/packs" and checks the one reply. The fixture builds the
 * channel with a fake monitor that gives the channel's network callback back to the test, which
 * then plays the system by calling it. The tests cover the network state, free space, backup
 * exclusion and what is answered for names the channel does not know or once it is gone.
 */
#include "macos/Runner/pack_store_channel.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStorageInfo>
#include <QTemporaryDir>

#include "support/qt_wait.h"

using namespace veltrisa;
using runner::NetworkPath;

namespace {

// Start only parks the channel's callback in the caller's variable, so nothing is reported until a
// test calls it. The pointer is borrowed and must outlive the monitor.
class FakeMonitor : public runner::NetworkMonitor {
 public:
  explicit FakeMonitor(std::function<void(NetworkPath)>* hook) : hook_(hook) {}
  void start(std::function<void(NetworkPath)> onReport) override { *hook_ = std::move(onReport); }

 private:
  std::function<void(NetworkPath)>* hook_;
};

struct Answer {
  engine::MethodReply reply;
};

// Waits for the first reply, then checks that exactly one had come by then. If none comes, the
// error reply "none" stands in, so callers can read the result without touching an empty optional.
Answer call(engine::Messenger& m, const QString& method, const QVariant& arg = {}) {
  std::optional<engine::MethodReply> got;
  int answers = 0;
  m.send("veltrisa/packs", {method, arg}, [&](engine::MethodReply r) {
    ++answers;
    got = r;
  });
  EXPECT_TRUE(veltrisa::testing::waitUntil([&] { return got.has_value(); }));
  EXPECT_EQ(answers, 1);
  return {got.value_or(engine::MethodReply::error("none"))};
}

class PackChannel : public ::testing::Test {
 protected:
  engine::Messenger messenger;
  // Declared before the channel because the monitor gets its address; members die in reverse
  // order, so the channel goes before this and the messenger.
  std::function<void(NetworkPath)> report;
  std::unique_ptr<runner::PackStoreChannel> channel =
      std::make_unique<runner::PackStoreChannel>(messenger, std::make_unique<FakeMonitor>(&report));
};

TEST_F(PackChannel, NetworkFollowsTheLatestReport) {
  auto map = [](const Answer& a) { return a.reply.value.toMap(); };
  // Before any report: online and not expensive.
  EXPECT_EQ(map(call(messenger, "network")), (QVariantMap{{"online", true}, {"expensive", false}}));
  const std::vector<std::tuple<NetworkPath, bool, bool>> cases = {
      {{true, false, true}, true, true},    // constrained counts as expensive
      {{true, true, false}, true, true},
      {{false, true, true}, false, true},   // unsatisfied is offline whatever the cost
      {{true, false, false}, true, false},
  };
  for (const auto& [path, online, expensive] : cases) {
    report(path);
    const QVariantMap m = map(call(messenger, "network", "ignored"));
    EXPECT_EQ(m.size(), 2);
    EXPECT_EQ(m.value("online").toBool(), online);
    EXPECT_EQ(m.value("expensive").toBool(), expensive);
  }
}

TEST_F(PackChannel, FreeBytesMeasuresThePathOrTheHome) {
  QTemporaryDir dir;
  const qint64 home = QStorageInfo(QDir::homePath()).bytesAvailable();
  // Null and a number are both no path, so each must measure the home volume.
  for (const QVariant& arg : {QVariant(), QVariant(42)}) {
    const Answer a = call(messenger, "freeBytes", arg);
    ASSERT_EQ(a.reply.kind, engine::MethodReply::Kind::success);
    EXPECT_EQ(a.reply.value.typeId(), QMetaType::LongLong);
    // Other programs write to the disk between the two measurements, so the values may differ by
    // up to 64 MiB, 67108864 bytes.
    EXPECT_NEAR(double(a.reply.value.toLongLong()), double(home), 64.0 * 1024 * 1024);
  }
  const Answer here = call(messenger, "freeBytes", dir.path());
  EXPECT_GT(here.reply.value.toLongLong(), 0);
  const Answer missing = call(messenger, "freeBytes", dir.filePath("no/such/place"));
  EXPECT_EQ(missing.reply.kind, engine::MethodReply::Kind::success);
  EXPECT_FALSE(missing.reply.value.isValid()) << "an unreadable volume answers nil, not an error";
}

TEST_F(PackChannel, ExcludeFromBackup) {
  QTemporaryDir dir;
  const Answer ok = call(messenger, "excludeFromBackup", dir.path());
  EXPECT_EQ(ok.reply.kind, engine::MethodReply::Kind::success);
  EXPECT_EQ(ok.reply.value, QVariant(true));
  EXPECT_TRUE(QFile::exists(dir.filePath("CACHEDIR.TAG")));
  EXPECT_TRUE(QFile(dir.filePath("CACHEDIR.TAG")).open(QIODevice::ReadOnly));

  // An argument that is not a path answers false, while a path that does not exist is an error
  // with code "backup".
  const Answer number = call(messenger, "excludeFromBackup", 7);
  EXPECT_EQ(number.reply.value, QVariant(false));

  const Answer missing = call(messenger, "excludeFromBackup", dir.filePath("missing"));
  EXPECT_EQ(missing.reply.kind, engine::MethodReply::Kind::error);
  EXPECT_EQ(missing.reply.code, "backup");
  EXPECT_FALSE(missing.reply.message.isEmpty());
  EXPECT_FALSE(missing.reply.details.isValid());
}

TEST_F(PackChannel, UnknownMethodsAreNotImplemented) {
  // Names match by exact case: "freebytes" is not "freeBytes".
  for (const char* name : {"Network", "freebytes", "delete"})
    EXPECT_EQ(call(messenger, name).reply.kind, engine::MethodReply::Kind::notImplemented) << name;
  channel.reset();
  EXPECT_EQ(call(messenger, "network").reply.kind, engine::MethodReply::Kind::notImplemented)
      << "a channel that is gone answers nothing of its own";
}

}  // namespace
