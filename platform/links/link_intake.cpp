#include "platform/links/link_intake.h"

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>

#include "platform/log/log.h"

namespace veltrisa::links {

bool isLoginCallback(const QUrl& url) {
  return url.scheme().compare(QLatin1String("veltrisa"), Qt::CaseInsensitive) == 0 &&
         url.host().compare(QLatin1String("login-callback"), Qt::CaseInsensitive) == 0;
}

LinkIntake& LinkIntake::instance() {
  static LinkIntake* intake = new LinkIntake();
  return *intake;
}

LinkIntake::~LinkIntake() { close(); }

void LinkIntake::setRouter(std::function<void(const QString&)> router) {
  router_ = std::move(router);
  while (router_ && !queue_.empty()) {
    const QString link = queue_.front();
    queue_.pop_front();
    router_(link);
  }
}

void LinkIntake::setAuthCallbackHandler(std::function<void(const QUrl&)> handler) { authHandler_ = std::move(handler); }

void LinkIntake::deliver(const QString& raw) {
  const QString link = raw.trimmed();
  if (link.isEmpty() || link.size() > kMaxLinkChars) return;
  const QUrl url(link, QUrl::StrictMode);
  if (isLoginCallback(url)) {
    if (authHandler_)
      authHandler_(url);
    else
      log::line(QStringLiteral("Account"), QStringLiteral("a sign-in callback arrived with no sign-in waiting"));
    return;
  }
  if (router_) {
    router_(link);
    return;
  }
  if (queue_.size() >= kMaxQueued) queue_.pop_front();
  queue_.push_back(link);
}

QString LinkIntake::serverName() {
  QString user = qEnvironmentVariable("USER");
  if (user.isEmpty()) user = QStringLiteral("user");
  user.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")), QStringLiteral("_"));
  return QStringLiteral("veltrisa-links-") + user;
}

QStringList LinkIntake::linksIn(const QStringList& arguments) {
  QStringList out;
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& a = arguments[i];
    if (a.startsWith(QLatin1String("veltrisa:"), Qt::CaseInsensitive) ||
        a.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
      out << a;
  }
  return out;
}

bool LinkIntake::forwardToRunning(const QStringList& links, const QString& name, int limitMs) {
  QLocalSocket socket;
  socket.connectToServer(name, QIODevice::WriteOnly);
  if (!socket.waitForConnected(limitMs)) return false;
  QByteArray message;
  for (const QString& l : links) message += l.trimmed().toUtf8().replace('\n', ' ') + '\n';
  if (message.isEmpty()) message = "\n";  // no link: just bring the running window forward
  socket.write(message);
  if (!socket.waitForBytesWritten(limitMs)) return false;
  socket.disconnectFromServer();
  if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(limitMs);
  return true;
}

bool LinkIntake::listening() const { return server_ && server_->isListening(); }

bool LinkIntake::listen(const QString& name) {
  if (listening()) return true;
  if (!server_) {
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &LinkIntake::acceptConnections);
    if (QCoreApplication* app = QCoreApplication::instance())
      connect(app, &QCoreApplication::aboutToQuit, this, &LinkIntake::close);
  }
  if (server_->listen(name)) return true;
  // A socket left behind by a run that ended without closing it: nobody answers there
  // (forwardToRunning found no one), so it is ours to replace.
  if (server_->serverError() == QAbstractSocket::AddressInUseError && QLocalServer::removeServer(name))
    return server_->listen(name);
  log::line(QStringLiteral("Links"), QStringLiteral("cannot listen for other starts (") + server_->errorString() + ')');
  return false;
}

void LinkIntake::close() {
  if (server_) server_->close();
}

void LinkIntake::acceptConnections() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    auto buffer = std::make_shared<QByteArray>();
    auto received = std::make_shared<qint64>(0);
    // Reads what has arrived and hands over each complete line; at the end of the
    // connection an unterminated last line counts too.
    auto drain = [this, socket, buffer, received](bool atEnd) {
      const QByteArray chunk = socket->readAll();
      *received += chunk.size();
      if (*received > kMaxMessageBytes) {
        buffer->clear();
        socket->abort();
        return;
      }
      buffer->append(chunk);
      qsizetype nl;
      while ((nl = buffer->indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(buffer->left(nl));
        buffer->remove(0, nl + 1);
        deliver(line);
      }
      if (atEnd && !buffer->isEmpty()) deliver(QString::fromUtf8(std::exchange(*buffer, QByteArray())));
    };
    connect(socket, &QLocalSocket::readyRead, this, [drain] { drain(false); });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket, drain, received] {
      if (*received <= kMaxMessageBytes) drain(true);
      socket->deleteLater();
      emit activationRequested();
    });
  }
}

}  // namespace veltrisa::links
