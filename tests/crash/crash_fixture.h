#pragma once
// Shared set-up of the crash-report tests: an in-memory preference store, an empty report
// queue, no address in the environment, and the bootstrap run around a body.
#include <gtest/gtest.h>

#include <QDir>
#include <QFuture>
#include <QTcpServer>

#include "app/shell/crash_reporting.h"
#include "app/shell/startup.h"
#include "platform/crashreport/wire.h"
#include "platform/files/paths.h"
#include "platform/prefs/preference_store.h"
#include "support/qt_wait.h"
#include "crash/standin_server.h"

namespace veltrisa::testing {

using crashreport::Json;

class CrashFixture : public ::testing::Test {
 public:
  // The event JSON an envelope carries.
  static Json payloadOf(const QByteArray& envelope) {
    const crashreport::wire::Envelope env = crashreport::wire::parseEnvelope(envelope);
    EXPECT_EQ(env.items.size(), 1);
    return env.items.isEmpty() ? Json() : Json::parse(env.items.first().second.toStdString());
  }

  // A loopback port on which nothing listens.
  static quint16 deadPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
  }

 protected:
  void SetUp() override {
    prefs::setOpener([s = store] { return s; });
    queueDir = paths::appDataDir() + QStringLiteral("/crash-reports");
    QDir(queueDir).removeRecursively();
    qunsetenv("VELTRISA_CRASH_DSN");
  }
  void TearDown() override {
    CrashReporting::instance().facade().close();
    qunsetenv("VELTRISA_CRASH_DSN");
    prefs::setOpener(nullptr);
    QDir(queueDir).removeRecursively();
  }

  // The bootstrap of the app around `body`, with the given address in the environment.
  CrashReporting& boot(const QString& address, std::function<QFuture<void>()> body = nullptr) {
    if (!address.isEmpty()) qputenv("VELTRISA_CRASH_DSN", address.toUtf8());
    if (!body) body = [] { return QtFuture::makeReadyFuture(); };
    QFuture<void> done = startup::bootstrapApp(body);
    EXPECT_TRUE(waitFor(done));
    return CrashReporting::instance();
  }

  static crashreport::Client* clientOf(CrashReporting& holder) {
    auto* reporter = dynamic_cast<CrashReporter*>(&holder.facade());
    return reporter ? reporter->client() : nullptr;
  }

  int queued() const { return QDir(queueDir).entryList({QStringLiteral("*.report")}, QDir::Files).size(); }

  std::shared_ptr<prefs::MemoryPreferenceStore> store = std::make_shared<prefs::MemoryPreferenceStore>();
  QString queueDir;
};

}  // namespace veltrisa::testing
