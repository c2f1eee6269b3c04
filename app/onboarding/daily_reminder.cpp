#include "app/onboarding/daily_reminder.h"

#include <QCoreApplication>

#include "app/shell/app_localizations.h"
#include "app/userdata/onboarding_profile.h"
#include "platform/log/log.h"
#include "platform/notify/desktop_notifier.h"
#include "platform/notify/reminder_mode.h"
#include "platform/notify/user_timer.h"

namespace veltrisa {

namespace {
void logReminder(const QString& message) { log::line(QStringLiteral("Reminder"), message); }
}  // namespace

QString ReminderOutcome::name() const {
  if (result == ReminderResult::unsupported && !error.isEmpty()) return QStringLiteral("failed");
  return nameOf(result);
}

ReminderService::ReminderService() {
  localTimer_.setSingleShot(true);
  localTimer_.setTimerType(Qt::VeryCoarseTimer);
  connect(&localTimer_, &QTimer::timeout, this, &ReminderService::fire);
}

ReminderService& ReminderService::instance() {
  static ReminderService* service = new ReminderService;
  return *service;
}

void ReminderService::setBackend(Backend backend) {
  localTimer_.stop();
  backend_ = std::move(backend);
  initialized_ = false;
  nextFire_ = {};
  if (backend_.notifier)
    backend_.notifier->onClicked([this] { emit clicked(); });
}

void ReminderService::resetForTesting() {
  setBackend({});
  at_ = {};
  lastError_.clear();
}

QDateTime ReminderService::now() const {
  return backend_.now ? backend_.now() : QDateTime::currentDateTime();
}

QTimeZone ReminderService::zone() const { return zone_; }

bool ReminderService::isSupported() { return backend_.notifier && backend_.notifier->available(); }

bool ReminderService::ensureInitialized() {
  if (initialized_) return true;
  zone_ = backend_.localZone ? backend_.localZone() : QTimeZone::systemTimeZone();
  if (!zone_.isValid())
    logReminder(QStringLiteral("the local time zone could not be read; times follow the system's local time"));
  if (!isSupported()) return false;  // asked again next time
  initialized_ = true;
  return true;
}

bool ReminderService::requestPermission() { return ensureInitialized(); }

QDateTime ReminderService::nextFireAfter(const QDateTime& now, const QTimeZone& zone, QTime at) {
  // An unreadable zone falls back to the system's local time, never to UTC.
  const QDateTime local = zone.isValid() ? now.toTimeZone(zone) : now.toLocalTime();
  QDateTime next = zone.isValid() ? QDateTime(local.date(), at, zone) : QDateTime(local.date(), at);
  if (next <= local) next = zone.isValid() ? QDateTime(local.date().addDays(1), at, zone)
                                           : QDateTime(local.date().addDays(1), at);
  return next;
}

bool ReminderService::firesOnlyWhileRunning() const { return !backend_.timer || !backend_.timer->available(); }

void ReminderService::setLastError(const QString& error) {
  if (lastError_ == error) return;
  lastError_ = error;
  emit changed();
}

std::optional<QString> ReminderService::scheduleDaily(QTime at) {
  if (!at.isValid()) return QStringLiteral("no valid time of day");
  if (!ensureInitialized()) return QStringLiteral("no notification service answers on the session bus");
  const CatalogRef l10n = catalogOf();
  if (!firesOnlyWhileRunning()) {
    const QStringList args =
        notify::reminderOnlyArguments(l10n->reminderNotificationTitle(), l10n->reminderNotificationBody());
    if (auto error = backend_.timer->install(at, l10n->reminderNotificationName(), args)) return error;
    localTimer_.stop();
    at_ = at;
    nextFire_ = nextFireAfter(now(), zone_, at);
    emit changed();
    return std::nullopt;
  }
  // No service manager: a timer unit from an earlier set-up would fire twice.
  if (backend_.timer) backend_.timer->remove();
  at_ = at;
  armLocalTimer();
  emit changed();
  return std::nullopt;
}

void ReminderService::armLocalTimer() {
  nextFire_ = nextFireAfter(now(), zone_, at_);
  const qint64 ms = std::max<qint64>(1000, now().msecsTo(nextFire_));
  localTimer_.start(int(std::min<qint64>(ms, std::numeric_limits<int>::max())));
}

void ReminderService::fire() {
  if (!at_.isValid() || !backend_.notifier) return;
  const CatalogRef l10n = catalogOf();
  const QString app = QCoreApplication::applicationName().isEmpty() ? QStringLiteral("Veltrisa")
                                                                   : QCoreApplication::applicationName();
  if (auto error = backend_.notifier->post({app, l10n->reminderNotificationTitle(), l10n->reminderNotificationBody(), true}))
    logReminder(QStringLiteral("the notification could not be posted (%1)").arg(*error));
  if (firesOnlyWhileRunning()) armLocalTimer();
}

std::optional<QString> ReminderService::cancel() {
  localTimer_.stop();
  at_ = {};
  nextFire_ = {};
  std::optional<QString> error;
  if (backend_.timer) error = backend_.timer->remove();
  emit changed();
  return error;
}

ReminderOutcome enableDailyReminder(QTime t) {
  ReminderService& service = ReminderService::instance();
  if (!service.isSupported()) return {ReminderResult::unsupported, {}};
  OnboardingProfile& profile = OnboardingProfile::instance();
  if (!service.requestPermission()) {
    profile.update([](OnboardingProfile& p) { p.setReminder(false); });
    return {ReminderResult::denied, {}};
  }
  if (auto error = service.scheduleDaily(t)) {
    logReminder(QStringLiteral("scheduling failed (%1)").arg(*error));
    service.setLastError(*error);
    profile.update([](OnboardingProfile& p) { p.setReminder(false); });
    return {ReminderResult::unsupported, *error};
  }
  service.setLastError({});
  profile.update([t](OnboardingProfile& p) {
    p.setReminder(true);
    p.setReminderAt(t);
  });
  return {ReminderResult::scheduled, {}};
}

void disableDailyReminder() {
  OnboardingProfile::instance().update([](OnboardingProfile& p) { p.setReminder(false); });
  ReminderService& service = ReminderService::instance();
  if (auto error = service.cancel()) logReminder(QStringLiteral("cancelling failed (%1)").arg(*error));
  service.setLastError({});
}

void syncReminderWithGoal() {
  const OnboardingProfile& p = OnboardingProfile::instance();
  if (p.reminder() && !p.wantsDailyReview()) disableDailyReminder();
}

void restoreDailyReminder() {
  const OnboardingProfile& p = OnboardingProfile::instance();
  ReminderService& service = ReminderService::instance();
  if (!p.reminder()) {
    // A timer left behind by an earlier run that switched off without cleaning up.
    service.cancel();
    return;
  }
  if (!p.wantsDailyReview()) return syncReminderWithGoal();
  if (!service.isSupported()) {
    const QString why = QStringLiteral("no notification service answers on the session bus");
    logReminder(QStringLiteral("not scheduled (%1); it stays on and is set again at the next start").arg(why));
    service.setLastError(why);
    return;
  }
  if (auto error = service.scheduleDaily(p.reminderAt())) {
    logReminder(QStringLiteral("scheduling failed (%1); it stays on and is set again at the next start or change").arg(*error));
    service.setLastError(*error);
    return;
  }
  service.setLastError({});
}

}  // namespace veltrisa
