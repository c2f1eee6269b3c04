// The daily reminder against a private session bus: the test starts its own message bus
// daemon and a stand-in notification service on it that records every call, then posts,
// clicks and closes notifications the way the desktop would.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QFile>

#include "app/onboarding/daily_reminder.h"
#include "app/userdata/onboarding_profile.h"
#include "platform/notify/desktop_notifier.h"
#include "platform/notify/reminder_mode.h"
#include "platform/notify/user_timer.h"
#include "support/qt_wait.h"

using namespace veltrisa;

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

// The desktop's notification service, as far as the reminder uses it. It lives on a thread
// of its own, because the app's side waits for the answer to its call.
class StandInNotifications : public QDBusVirtualObject {
 public:
  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.interface() != kInterface) return false;
    QMutexLocker lock(&mutex_);
    if (message.member() == QLatin1String("Notify")) {
      calls_.push_back(message.arguments());
      if (!failWith_.isEmpty())
        connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.Notifications.Error.Full"), failWith_));
      else
        connection.send(message.createReply(QVariant::fromValue<uint>(nextId_++)));
      return true;
    }
    if (message.member() == QLatin1String("GetCapabilities")) {
      connection.send(message.createReply(QStringList{QStringLiteral("actions"), QStringLiteral("body")}));
      return true;
    }
    return false;
  }
  std::vector<QVariantList> calls() {
    QMutexLocker lock(&mutex_);
    return calls_;
  }
  void failWith(const QString& text) {
    QMutexLocker lock(&mutex_);
    failWith_ = text;
  }

 private:
  QMutex mutex_;
  std::vector<QVariantList> calls_;
  uint nextId_ = 7;
  QString failWith_;
};

class ReminderBus : public ::testing::Test {
 protected:
  void SetUp() override {
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty()) GTEST_SKIP() << "no dbus-daemon on this machine";
    ASSERT_TRUE(busDir.isValid());
    bus.setProgram(daemon);
    bus.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                      QStringLiteral("--address=unix:dir=") + busDir.path()});
    bus.start();
    ASSERT_TRUE(bus.waitForStarted(5000));
    ASSERT_TRUE(veltrisa::testing::waitUntil([&] {
      address += QString::fromUtf8(bus.readAllStandardOutput());
      return address.contains(QLatin1Char('\n'));
    }));
    address = address.trimmed();
    app = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, QStringLiteral("reminder-app")));
    ASSERT_TRUE(app->isConnected());
    OnboardingProfile::install(new OnboardingProfile());
    ReminderService::instance().resetForTesting();
  }
  void TearDown() override {
    ReminderService::instance().resetForTesting();
    notifier.reset();
    if (serviceThread.isRunning()) {
      QMetaObject::invokeMethod(
          standIn.get(), [] { QDBusConnection::disconnectFromBus(QStringLiteral("reminder-standin")); }, Qt::BlockingQueuedConnection);
      serviceThread.quit();
      serviceThread.wait();
    }
    if (app) QDBusConnection::disconnectFromBus(QStringLiteral("reminder-app"));
    app.reset();
    if (bus.state() != QProcess::NotRunning) {
      bus.terminate();
      bus.waitForFinished(3000);
    }
  }
  // The stand-in service takes its name on the bus.
  void startService() {
    standIn = std::make_unique<StandInNotifications>();
    serviceThread.start();
    standIn->moveToThread(&serviceThread);
    bool registered = false;
    QMetaObject::invokeMethod(
        standIn.get(),
        [&] {
          QDBusConnection c = QDBusConnection::connectToBus(address, QStringLiteral("reminder-standin"));
          registered = c.registerVirtualObject(kPath, standIn.get()) && c.registerService(kService);
        },
        Qt::BlockingQueuedConnection);
    ASSERT_TRUE(registered);
  }
  // The desktop says something happened to a notification.
  void signal(const QString& member, const QVariantList& arguments) {
    QMetaObject::invokeMethod(
        standIn.get(),
        [&] {
          QDBusMessage s = QDBusMessage::createSignal(kPath, kInterface, member);
          s.setArguments(arguments);
          QDBusConnection(QStringLiteral("reminder-standin")).send(s);
        },
        Qt::BlockingQueuedConnection);
  }
  std::shared_ptr<notify::DbusNotifier> makeNotifier() {
    notifier = std::make_shared<notify::DbusNotifier>(*app);
    return notifier;
  }

  QTemporaryDir busDir;
  QProcess bus;
  QString address;
  std::unique_ptr<QDBusConnection> app;
  QThread serviceThread;
  std::unique_ptr<StandInNotifications> standIn;
  std::shared_ptr<notify::DbusNotifier> notifier;
};

TEST_F(ReminderBus, PostsTheNotificationAndHearsItsClickAndClose) {
  auto n = makeNotifier();
  EXPECT_FALSE(n->available()) << "nothing owns the service's name yet";
  startService();
  EXPECT_TRUE(n->available());

  ASSERT_EQ(n->post({QStringLiteral("Veltrisa"), QStringLiteral("Time for your daily review"), QStringLiteral("Body"), true}),
            std::nullopt);
  auto calls = standIn->calls();
  ASSERT_EQ(calls.size(), 1u);
  const QVariantList& first = calls[0];
  ASSERT_EQ(first.size(), 8);
  EXPECT_EQ(first[0].toString(), QStringLiteral("Veltrisa"));
  EXPECT_EQ(first[1].toUInt(), 0u) << "the first notification replaces none";
  EXPECT_EQ(first[3].toString(), QStringLiteral("Time for your daily review"));
  EXPECT_EQ(first[4].toString(), QStringLiteral("Body"));
  EXPECT_EQ(first[5].toStringList(), QStringList({"default", "Time for your daily review"}));
  EXPECT_EQ(n->lastId(), 7u);

  // The next one replaces the one before.
  ASSERT_EQ(n->post({QStringLiteral("Veltrisa"), QStringLiteral("Again"), QString(), false}), std::nullopt);
  calls = standIn->calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1][1].toUInt(), 7u);
  EXPECT_TRUE(calls[1][5].toStringList().isEmpty()) << "not clickable: no default action";
  EXPECT_EQ(n->lastId(), 8u);

  int clicks = 0, finished = 0;
  n->onClicked([&] { ++clicks; });
  QObject::connect(n.get(), &notify::DbusNotifier::finished, [&] { ++finished; });
  // A click on another app's notification, or an older one of ours, is not ours to hear.
  signal(QStringLiteral("ActionInvoked"), {QVariant::fromValue<uint>(3), QStringLiteral("default")});
  signal(QStringLiteral("ActionInvoked"), {QVariant::fromValue<uint>(8), QStringLiteral("default")});
  ASSERT_TRUE(veltrisa::testing::waitUntil([&] { return clicks == 1; }));
  EXPECT_EQ(finished, 1);
  signal(QStringLiteral("NotificationClosed"), {QVariant::fromValue<uint>(8), QVariant::fromValue<uint>(2)});
  ASSERT_TRUE(veltrisa::testing::waitUntil([&] { return finished == 2; }));
  EXPECT_EQ(clicks, 1);

  // A refusal of the service comes back as its own text.
  standIn->failWith(QStringLiteral("too many notifications"));
  EXPECT_EQ(n->post({QStringLiteral("Veltrisa"), QStringLiteral("T"), QString(), true}),
            std::optional<QString>(QStringLiteral("too many notifications")));
}

TEST_F(ReminderBus, TheAppsOwnTimerPostsTheReminderAndAClickOpensTheReview) {
  startService();
  auto n = makeNotifier();
  // No service manager here: the app fires while it runs.
  notify::UserTimer::Setup s;
  s.unitName = QStringLiteral("veltrisa-reminder");
  s.unitFolder = busDir.path() + QStringLiteral("/systemd/user");
  s.program = QStringLiteral("/opt/Veltrisa/bin/veltrisa");
  s.command = [](const QStringList&) { return notify::UserTimer::CommandResult{1, QStringLiteral("no manager")}; };
  s.managerRunning = [] { return false; };
  const QDateTime now(QDate(2026, 3, 10), QTime(18, 59), QTimeZone("Europe/Berlin"));
  ReminderService::instance().setBackend(
      {n, std::make_shared<notify::UserTimer>(s), [now] { return now; }, [] { return QTimeZone("Europe/Berlin"); }});
  int opened = 0;
  QObject::connect(&ReminderService::instance(), &ReminderService::clicked, [&] { ++opened; });
  OnboardingProfile::instance().setIntent(AppIntent::learn);
  ASSERT_EQ(enableDailyReminder(QTime(19, 0)).result, ReminderResult::scheduled);
  EXPECT_TRUE(ReminderService::instance().firesOnlyWhileRunning());
  EXPECT_FALSE(QFile::exists(notify::UserTimer(s).timerPath()));

  ReminderService::instance().fire();
  const auto calls = standIn->calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_FALSE(calls[0][3].toString().isEmpty());
  EXPECT_EQ(calls[0][5].toStringList().value(0), QStringLiteral("default"));
  signal(QStringLiteral("ActionInvoked"), {QVariant::fromValue(n->lastId()), QStringLiteral("default")});
  ASSERT_TRUE(veltrisa::testing::waitUntil([&] { return opened == 1; }));

  disableDailyReminder();
  EXPECT_FALSE(OnboardingProfile::instance().reminder());
  EXPECT_FALSE(ReminderService::instance().nextFire().isValid());
}

TEST_F(ReminderBus, TheReminderOnlyRunPostsWaitsForTheClickAndEnds) {
  startService();
  auto n = makeNotifier();
  const notify::ReminderRun run = notify::parseReminderOnlyArguments(
      QStringList{QStringLiteral("veltrisa")} + notify::reminderOnlyArguments(QStringLiteral("Review time"), QStringLiteral("A few minutes")));
  EXPECT_EQ(run.title, QStringLiteral("Review time"));
  int openedApp = 0;
  // The click arrives while the run waits.
  QTimer::singleShot(200, [&] { signal(QStringLiteral("ActionInvoked"), {QVariant::fromValue(n->lastId()), QStringLiteral("default")}); });
  const int code = notify::runReminderOnly(run, *n, [&] { ++openedApp; }, std::chrono::seconds(10));
  EXPECT_EQ(code, 0);
  EXPECT_EQ(openedApp, 1);
  const auto calls = standIn->calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0][3].toString(), QStringLiteral("Review time"));
  EXPECT_EQ(calls[0][4].toString(), QStringLiteral("A few minutes"));

  // Without a service the run ends at once with a failure.
  QMetaObject::invokeMethod(
      standIn.get(), [] { QDBusConnection(QStringLiteral("reminder-standin")).unregisterService(kService); },
      Qt::BlockingQueuedConnection);
  ASSERT_TRUE(veltrisa::testing::waitUntil([&] { return !n->available(); }));
  EXPECT_EQ(notify::runReminderOnly(run, *n, [&] { ++openedApp; }, std::chrono::seconds(10)), 1);
  EXPECT_EQ(openedApp, 1);
}

}  // namespace
