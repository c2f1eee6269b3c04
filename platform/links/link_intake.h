#pragma once
// Incoming app links: from the program's command line and, through a single-instance
// local socket, from later starts of the program, which hand their arguments to the
// running one and quit. Links go to the app's router in arrival order (they wait in a
// short queue until a router is set); the sign-in callback goes to the account's handler
// only, never to the router and never to a log.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <deque>
#include <functional>

class QLocalServer;

namespace veltrisa::links {

inline constexpr const char* kLoginCallback = "veltrisa://login-callback";

// True for the OAuth redirect back into the app (any query it carries).
bool isLoginCallback(const QUrl& url);

class LinkIntake : public QObject {
  Q_OBJECT
 public:
  static LinkIntake& instance();
  LinkIntake() = default;
  ~LinkIntake() override;

  // Where app links go; links queued before are handed over at once, in order.
  void setRouter(std::function<void(const QString&)> router);
  // Where the sign-in callback goes; without a handler it is dropped.
  void setAuthCallbackHandler(std::function<void(const QUrl&)> handler);

  // One incoming link (trimmed; empty and oversized texts are dropped).
  void deliver(const QString& link);
  std::size_t queued() const { return queue_.size(); }

  // Listens for later starts. Only the same user can connect. True when listening.
  bool listen(const QString& name = serverName());
  bool listening() const;
  void close();

  // The local socket of this user: a full path in the session's runtime folder (or a
  // private folder of our own when there is none); empty when no private folder can be had.
  static QString serverName();
  // The link arguments of a command line (the program's name first).
  static QStringList linksIn(const QStringList& arguments);
  // Hands the links (possibly none) to a running instance; true when one took them. A
  // socket of another user is never handed anything (logged; the caller starts normally).
  static bool forwardToRunning(const QStringList& links, const QString& name = serverName(), int limitMs = 1000);

  static constexpr int kMaxLinkChars = 16384;
  static constexpr int kMaxMessageBytes = 256 * 1024;
  static constexpr std::size_t kMaxQueued = 64;

 signals:
  // Another start asked for the window.
  void activationRequested();

 private:
  void acceptConnections();
  std::function<void(const QString&)> router_;
  std::function<void(const QUrl&)> authHandler_;
  std::deque<QString> queue_;
  QLocalServer* server_ = nullptr;
};

}  // namespace veltrisa::links
