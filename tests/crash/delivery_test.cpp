// Delivery to a stand-in crash-report service on 127.0.0.1: the envelope and its headers,
// the opt-out, the offline queue and the service's answers.
#include <QPromise>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include "crash/crash_fixture.h"
#include "platform/log/log.h"

namespace veltrisa::testing {
namespace {

using Delivery = CrashFixture;
using crashreport::Client;
using crashreport::Dsn;
using crashreport::Options;

TEST(CrashAddress, ParsesAndRefuses) {
  struct Case {
    const char* text;
    const char* url;  // nullptr: refused
  };
  const Case cases[] = {
      {"https://abc@o1.reports.example/42", "https://o1.reports.example/api/42/envelope/"},
      {"https://abc@reports.example:9000/base/7/", "https://reports.example:9000/base/api/7/envelope/"},
      {"http://abc@127.0.0.1:5000/3", "http://127.0.0.1:5000/api/3/envelope/"},
      {"http://abc@localhost/3", "http://localhost/api/3/envelope/"},
      {"http://abc@reports.example/42", nullptr},  // plain http off the loopback
      {"https://reports.example/42", nullptr},     // no key
      {"https://abc@reports.example/", nullptr},   // no project
      {"ftp://abc@reports.example/42", nullptr},
      {"https://abc@reports.example/42?x=1", nullptr},
      {"not an address", nullptr},
  };
  for (const Case& c : cases) {
    QString why;
    const std::optional<Dsn> dsn = Dsn::parse(QString::fromUtf8(c.text), &why);
    if (c.url) {
      ASSERT_TRUE(dsn) << c.text << " " << why.toStdString();
      EXPECT_EQ(dsn->envelopeUrl.toString().toStdString(), c.url);
      EXPECT_EQ(dsn->publicKey, QStringLiteral("abc"));
    } else {
      EXPECT_FALSE(dsn) << c.text;
      EXPECT_FALSE(why.isEmpty());
    }
  }
}

TEST_F(Delivery, AnErrorOfTheAppBodyReachesTheServiceScrubbedWithTheSupportIdAlone) {
  StandInServer server;
  auto failing = std::make_shared<QPromise<void>>();
  CrashReporting& holder = boot(server.dsn(), [failing] {
    failing->start();
    QTimer::singleShot(0, [failing] {
      const NavigationObserverList observers = CrashReporting::instance().facade().navigatorObservers();
      if (!observers.empty()) observers.front()->didPush(QStringLiteral("/quiz?token=abc"), QStringLiteral("/atlas"));
      if (Client* client = clientOf(CrashReporting::instance()))
        client->addBreadcrumb(crashreport::Breadcrumb::make("ui.click", "pressed Sign in"));
      failing->setException(std::make_exception_ptr(std::runtime_error("load failed for jane@example.com, token=abc")));
      failing->finish();
    });
    return failing->future();
  });
  ASSERT_TRUE(holder.started());
  ASSERT_TRUE(waitUntil([&] { return server.requests.size() == 1; }));

  const StandInServer::Request& r = server.requests.first();
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.path, "/api/42/envelope/");
  EXPECT_EQ(r.headers.value("content-type"), crashreport::wire::contentType());
  const QByteArray auth = r.headers.value(crashreport::wire::authHeaderName().toLower());
  EXPECT_EQ(auth, crashreport::wire::authHeaderValue(*Dsn::parse(server.dsn())));
  EXPECT_TRUE(auth.contains("=publickey")) << auth.toStdString();

  const crashreport::wire::Envelope env = crashreport::wire::parseEnvelope(r.body);
  ASSERT_EQ(env.items.size(), 1);
  EXPECT_EQ(env.items[0].first["type"], "event");
  EXPECT_EQ(env.items[0].first["length"], env.items[0].second.size());
  EXPECT_EQ(env.header["dsn"], server.dsn().toStdString());
  const Json event = Json::parse(env.items[0].second.toStdString());
  EXPECT_EQ(env.header["event_id"], event["event_id"]);

  EXPECT_EQ(event["environment"], "production");
  EXPECT_EQ(event["level"], "error");
  EXPECT_EQ(event["user"], Json({{"id", holder.supportIdText().toStdString()}}));
  EXPECT_FALSE(event.contains("server_name"));
  EXPECT_EQ(event["contexts"]["app"]["app_version"], "1.0.0");
  const Json& ex = event["exception"]["values"][0];
  EXPECT_EQ(ex["type"], "std::runtime_error");
  EXPECT_EQ(ex["value"], "load failed for [email], token=[Filtered]");
  EXPECT_EQ(ex["mechanism"], Json({{"type", "runner"}, {"handled", false}}));
  // The tap breadcrumb was dropped, the route change kept with its query scrubbed.
  ASSERT_EQ(event["breadcrumbs"]["values"].size(), 1u);
  EXPECT_EQ(event["breadcrumbs"]["values"][0]["data"],
            Json({{"state", "didPush"}, {"from", "/atlas"}, {"to", "/quiz?token=[Filtered]"}}));
  EXPECT_TRUE(waitUntil([&] { return queued() == 0; }));
}

TEST_F(Delivery, SwitchingOffStopsReportsAtOnce) {
  StandInServer server;
  CrashReporting& holder = boot(server.dsn());
  Client* client = clientOf(holder);
  ASSERT_TRUE(client && holder.started());
  QSignalSpy attempts(client, &Client::deliveryFinished);
  ASSERT_TRUE(client->captureMessage("before"));
  ASSERT_TRUE(waitUntil([&] { return attempts.size() == 1; }));
  EXPECT_EQ(server.requests.size(), 1);

  holder.setEnabled(false);
  EXPECT_EQ(store->getBool(kCrashReportsKey), false);
  EXPECT_FALSE(holder.started());
  EXPECT_FALSE(client->isEnabled());
  EXPECT_FALSE(client->captureMessage("after"));
  EXPECT_FALSE(client->captureFeedback("it broke", "jane@example.com"));
  EXPECT_TRUE(holder.facade().navigatorObservers().empty());
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(server.requests.size(), 1);
  EXPECT_EQ(queued(), 0);
}

TEST_F(Delivery, ReportsWaitOnDiskWhileOfflineAndGoOutAtTheNextStart) {
  {
    CrashReporting& holder = boot(QStringLiteral("http://publickey@127.0.0.1:%1/42").arg(deadPort()));
    Client* client = clientOf(holder);
    ASSERT_TRUE(client);
    QSignalSpy attempts(client, &Client::deliveryFinished);
    for (const char* text : {"one", "two", "three"}) ASSERT_TRUE(client->captureMessage(text));
    ASSERT_TRUE(waitUntil([&] { return !attempts.isEmpty() && !client->isSending(); }));
    EXPECT_EQ(attempts.first().at(1).toBool(), false);
    EXPECT_EQ(queued(), 3);
    holder.facade().close();
  }

  StandInServer server;
  boot(server.dsn());
  ASSERT_TRUE(waitUntil([&] { return server.requests.size() == 3 && queued() == 0; }));
  QStringList texts;
  for (const auto& r : server.requests) texts << QString::fromStdString(payloadOf(r.body)["message"]["formatted"]);
  EXPECT_EQ(texts, QStringList({"one", "two", "three"}));
}

TEST_F(Delivery, TheServiceAnswerDecidesWhetherAReportStays) {
  struct Case {
    int status;
    bool stays;
  };
  for (const Case c : {Case{200, false}, Case{400, false}, Case{413, false}, Case{429, true}, Case{503, true}}) {
    StandInServer server;
    server.status = c.status;
    QTemporaryDir dir;
    Client client;
    client.start(
        [&](Options& o) {
          o.dsn = server.dsn();
          o.queueDir = dir.path();
          o.reportFatalErrors = false;
        },
        nullptr);
    QSignalSpy attempts(&client, &Client::deliveryFinished);
    ASSERT_TRUE(client.captureMessage("x"));
    ASSERT_TRUE(waitUntil([&] { return !attempts.isEmpty(); })) << c.status;
    EXPECT_EQ(attempts.first().at(1).toBool(), c.status == 200) << c.status;
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), c.stays ? 1 : 0) << c.status;
  }
}

TEST_F(Delivery, WithoutAnAddressTheClientRunsAndSendsNothing) {
  QStringList lines;
  log::setSink([&](const QString& l) { lines << l; });
  QTemporaryDir dir;
  Client client;
  bool ran = false;
  client.start(
      [&](Options& o) {
        o.queueDir = dir.path();
        o.reportFatalErrors = false;
      },
      [&] {
        ran = true;
        return QtFuture::makeReadyFuture();
      });
  log::setSink(nullptr);
  EXPECT_TRUE(ran);
  EXPECT_TRUE(client.isEnabled());
  EXPECT_FALSE(client.canSend());
  EXPECT_EQ(lines, QStringList({"CrashReports: no crash-report address configured; reports are not sent"}));
  EXPECT_FALSE(client.captureMessage("x"));
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST(ReportQueue, StaysWithinItsBoundsDroppingTheOldest) {
  QTemporaryDir dir;
  crashreport::ReportQueue queue(dir.path(), {3, 1000});
  for (int i = 0; i < 5; ++i) ASSERT_FALSE(queue.add("e" + std::to_string(i), QByteArray(10, 'x')).isEmpty());
  QStringList ids;
  for (const QString& p : queue.pending()) ids << QString::fromStdString(crashreport::ReportQueue::eventIdOf(p));
  EXPECT_EQ(ids, QStringList({"e2", "e3", "e4"}));

  ASSERT_FALSE(queue.add("big1", QByteArray(600, 'x')).isEmpty());
  ASSERT_FALSE(queue.add("big2", QByteArray(600, 'x')).isEmpty());
  EXPECT_LE(queue.totalBytes(), 1000);
  EXPECT_EQ(crashreport::ReportQueue::eventIdOf(queue.pending().last()), "big2");

  QString why;
  EXPECT_TRUE(queue.add("huge", QByteArray(1001, 'x'), &why).isEmpty());
  EXPECT_FALSE(why.isEmpty());
}

}  // namespace
}  // namespace veltrisa::testing
