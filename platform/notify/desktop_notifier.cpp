/*
 * Talks to the freedesktop notification service over D-Bus. A post sends Notify as a blocking call
 * and keeps the id from the reply; the service's later signals are compared with that id before
 * they count as a click or a close. The signals are subscribed to at the first post, and they
 * reach the slots only while an event loop runs.
 */
#include "platform/notify/desktop_notifier.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QVariantMap>

namespace veltrisa::notify {

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
constexpr int kCallTimeoutMs = 5000;
}  // namespace

DbusNotifier::DbusNotifier(QDBusConnection bus, QObject* parent) : QObject(parent), bus_(std::move(bus)) {}

bool DbusNotifier::available() {
  if (!bus_.isConnected()) return false;
  QDBusConnectionInterface* iface = bus_.interface();
  if (!iface) return false;
  // A service may be started on demand: registered now, or activatable.
  if (iface->isServiceRegistered(kService).value()) return true;
  const QDBusReply<QStringList> names = iface->call(QStringLiteral("ListActivatableNames"));
  return names.isValid() && names.value().contains(kService);
}

std::optional<QString> DbusNotifier::post(const Notification& n) {
  if (!bus_.isConnected()) return QStringLiteral("no session bus");
  // Subscribed before the first Notify goes out, so that a quick click or close is not missed.
  if (!connected_) {
    bus_.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                 SLOT(actionInvoked(uint, QString)));
    bus_.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                 SLOT(notificationClosed(uint, uint)));
    connected_ = true;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
  QStringList actions;
  // Actions travel as pairs of id and label, here "default" and the title; actionInvoked looks for
  // that same id. An empty list offers nothing to click.
  if (n.clickable) actions << QStringLiteral("default") << n.title;
  QVariantMap hints;
  // D-Bus arguments are typed: the urgency hint has to go out as a byte, which a plain int would
  // not.
  hints.insert(QStringLiteral("urgency"), QVariant::fromValue<uchar>(1));
  hints.insert(QStringLiteral("desktop-entry"), n.appName.toLower());
  // lastId_ is the id to replace: 0 asks for a new notification, a later post takes the place of
  // the one before. The -1 leaves the display time to the service.
  call << n.appName << lastId_ << QString() << n.title << n.body << actions << hints << int(-1);
  const QDBusMessage reply = bus_.call(call, QDBus::Block, kCallTimeoutMs);
  if (reply.type() == QDBusMessage::ErrorMessage)
    return reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
  if (reply.arguments().isEmpty()) return QStringLiteral("the notification service gave no answer");
  lastId_ = reply.arguments().constFirst().toUInt();
  return std::nullopt;
}

void DbusNotifier::onClicked(std::function<void()> handler) { clicked_ = std::move(handler); }

void DbusNotifier::actionInvoked(uint id, const QString& action) {
  // The service may signal about other programs' notifications too; only the last one posted here
  // counts, and nothing does before the first id is known.
  if (id != lastId_ || lastId_ == 0) return;
  // The handler runs before finished(), so a listener that ends the event loop on finished() does
  // not cut the click short.
  if (action == QLatin1String("default") && clicked_) clicked_();
  emit finished();
}

void DbusNotifier::notificationClosed(uint id, uint) {
  if (id != lastId_ || lastId_ == 0) return;
  emit finished();
}

}  // namespace veltrisa::notify
