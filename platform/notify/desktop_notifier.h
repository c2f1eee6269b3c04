#pragma once
// The desktop's notification service on the session bus (the freedesktop notifications
// interface): whether it answers, posting one notification, and the click on it.
#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace veltrisa::notify {

struct Notification {
  QString appName;
  QString title;
  QString body;
  // Offer the default action (a click on the notification body).
  bool clickable = true;
};

// What the reminder needs of a notification service; tests hand in a fake.
class Notifier {
 public:
  virtual ~Notifier() = default;
  // The service is there and answers.
  virtual bool available() = 0;
  // Posts the notification, replacing the one posted before; the error text on failure.
  virtual std::optional<QString> post(const Notification& n) = 0;
  // Called when the user clicks a notification this notifier posted.
  virtual void onClicked(std::function<void()> handler) = 0;
};

// The real service, on a bus connection (the session bus unless told otherwise).
class DbusNotifier : public QObject, public Notifier {
  Q_OBJECT
 public:
  explicit DbusNotifier(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);
  bool available() override;
  std::optional<QString> post(const Notification& n) override;
  void onClicked(std::function<void()> handler) override;
  // The id the service gave the last notification (0 before the first).
  uint lastId() const { return lastId_; }

 signals:
  // The notification was closed or clicked (any way it left the screen).
  void finished();

 private slots:
  void actionInvoked(uint id, const QString& action);
  void notificationClosed(uint id, uint reason);

 private:
  QDBusConnection bus_;
  uint lastId_ = 0;
  bool connected_ = false;
  std::function<void()> clicked_;
};

}  // namespace veltrisa::notify
