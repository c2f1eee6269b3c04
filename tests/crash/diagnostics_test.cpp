// Diagnostics preferences, the support id, the switch and the client options.
#include <QRegularExpression>

#include "crash/crash_fixture.h"

namespace veltrisa::testing {
namespace {

using Diagnostics = CrashFixture;

TEST_F(Diagnostics, SupportIdIsAVersion4UuidMadeOnceAndKept) {
  CrashReporting first(true, NoCrashReporter::shared());
  ASSERT_TRUE(waitFor(first.loadDiagnosticsSettings()));
  const QString id = first.supportIdText();
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"))
                  .match(id)
                  .hasMatch())
      << id.toStdString();
  EXPECT_EQ(store->getString(kSupportIdKey), id);
  EXPECT_TRUE(first.enabled());  // absent means on

  const int writes = store->writeCount();
  CrashReporting second(true, NoCrashReporter::shared());
  ASSERT_TRUE(waitFor(second.loadDiagnosticsSettings()));
  EXPECT_EQ(second.supportIdText(), id);
  EXPECT_EQ(store->writeCount(), writes);  // nothing written again
  EXPECT_NE(newSupportId(), newSupportId());
}

TEST_F(Diagnostics, StoredChoiceIsRead) {
  store->setBool(kCrashReportsKey, false);
  CrashReporting holder(true, NoCrashReporter::shared());
  ASSERT_TRUE(waitFor(holder.loadDiagnosticsSettings()));
  EXPECT_FALSE(holder.enabled());
  EXPECT_TRUE(holder.supportId().has_value());  // made even while reports are off
}

TEST_F(Diagnostics, UnopenablePreferencesLeaveReportsOnWithoutSupportId) {
  prefs::setOpener([]() -> prefs::StoreRef { throw std::runtime_error("disk gone"); });
  boot(QString());
  EXPECT_TRUE(CrashReporting::instance().enabled());
  EXPECT_FALSE(CrashReporting::instance().supportId().has_value());
}

TEST_F(Diagnostics, TheBuildReportsThroughTheClient) {
  const auto facade = makeCrashReportFacade();
#if VELTRISA_CRASH_REPORTS_BUILT
  EXPECT_NE(dynamic_cast<CrashReporter*>(facade.get()), nullptr);
#else
  EXPECT_NE(dynamic_cast<NoCrashReporter*>(facade.get()), nullptr);
#endif
  qputenv("VELTRISA_CRASH_DSN", "https://k@reports.example/7");
  EXPECT_EQ(crashReportAddress(), QStringLiteral("https://k@reports.example/7"));
}

TEST_F(Diagnostics, ConfigureSetsProductionAndHooksFollowTheProbe) {
  bool allowed = false;
  const PrivacyScrubber scrubber;
  crashreport::Options options;
  options.debug = true;
  options.tracesSampleRate = 1.0;
  options.autoCollect.httpBreadcrumbs = true;
  configureCrashReports(options, QStringLiteral("https://k@reports.example/7"), [&] { return allowed; }, scrubber);
  EXPECT_EQ(options.dsn, QStringLiteral("https://k@reports.example/7"));
  EXPECT_EQ(options.environment, QStringLiteral("production"));
  EXPECT_FALSE(options.debug);
  EXPECT_EQ(options.tracesSampleRate, 0.0);
  EXPECT_EQ(options.replaySessionSampleRate, 0.0);
  EXPECT_EQ(options.replayOnErrorSampleRate, 0.0);
  EXPECT_FALSE(options.autoCollect.httpBreadcrumbs);

  crashreport::Event event = crashreport::Event::make();
  event.body["extra"] = {{"password", "hunter2"}};
  crashreport::Event feedback = crashreport::Event::make("info");
  feedback.body["type"] = "feedback";
  feedback.body["contexts"]["feedback"] = {{"contact_email", "jane@example.com"}};
  const crashreport::Breadcrumb crumb = crashreport::Breadcrumb::make("app", "token=abc");

  // Off: everything is dropped, feedback included.
  EXPECT_FALSE(options.beforeSend(event, {}));
  EXPECT_FALSE(options.beforeSendFeedback(feedback, {}));
  EXPECT_FALSE(options.beforeBreadcrumb(crumb, {}));

  allowed = true;
  EXPECT_EQ(options.beforeSend(event, {})->body["extra"]["password"], "[Filtered]");
  EXPECT_EQ(options.beforeSendFeedback(feedback, {})->body["contexts"]["feedback"]["contact_email"], "[email]");
  EXPECT_EQ(options.beforeBreadcrumb(crumb, {})->body["message"], "token=[Filtered]");
}

TEST_F(Diagnostics, ReportsOffAtStartRunTheBodyWithoutAClient) {
  StandInServer server;
  store->setBool(kCrashReportsKey, false);
  bool ran = false;
  CrashReporting& holder = boot(server.dsn(), [&] {
    ran = true;
    return QtFuture::makeReadyFuture();
  });
  EXPECT_TRUE(ran);
  EXPECT_FALSE(holder.started());
  EXPECT_EQ(clientOf(holder), nullptr);
  EXPECT_TRUE(store->getString(kSupportIdKey).has_value());

  // Switching on in the running app does not start the client before the next start.
  holder.setEnabled(true);
  EXPECT_EQ(store->getBool(kCrashReportsKey), true);
  EXPECT_FALSE(holder.started());
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
  EXPECT_TRUE(server.requests.isEmpty());
  EXPECT_EQ(queued(), 0);
}

}  // namespace
}  // namespace veltrisa::testing
