#include "platform/links/link_intake.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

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

namespace {

const QString kLinks = QStringLiteral("Links");

// A folder only this user can enter: ours, a real folder (not a link), no access for
// group or others.
bool isPrivateFolder(const QString& dir) {
  struct stat st {};
  if (::lstat(QFile::encodeName(dir).constData(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

// The folder for this user's socket: the session's runtime folder, else a private folder
// of our own in the temporary folder. Empty when neither can be had safely.
QString socketFolder() {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && isPrivateFolder(runtime)) return runtime;
  const QString own = QDir::tempPath() + QStringLiteral("/veltrisa-%1").arg(::geteuid());
  ::mkdir(QFile::encodeName(own).constData(), 0700);
  if (isPrivateFolder(own)) return own;
  return {};
}

// The socket file at `path` (a full path) is a socket of this user.
bool socketFileIsOurs(const QString& path, QString* why) {
  struct stat st {};
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
    *why = QStringLiteral("no socket");
    return false;
  }
  if (!S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid()) {
    *why = QStringLiteral("the socket belongs to another user");
    return false;
  }
  return true;
}

// The process at the other end of a connected local socket runs as this user.
bool peerIsOurs(qintptr fd) {
#ifdef SO_PEERCRED
  struct ucred cred {};
  socklen_t len = sizeof cred;
  if (::getsockopt(int(fd), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  return cred.uid == ::geteuid();
#else
  uid_t uid = 0;
  gid_t gid = 0;
  if (::getpeereid(int(fd), &uid, &gid) != 0) return false;
  return uid == ::geteuid();
#endif
}

}  // namespace

QString LinkIntake::serverName() {
  const QString dir = socketFolder();
  if (dir.isEmpty()) return {};
  return dir + QStringLiteral("/veltrisa-links");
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
  if (name.isEmpty()) return false;
  // Links (the sign-in callback among them) go only to a program of this same user.
  if (QFileInfo(name).isAbsolute()) {
    QString why;
    if (!socketFileIsOurs(name, &why)) {
      if (why != QLatin1String("no socket"))
        log::line(kLinks, QStringLiteral("not handing links to ") + name + QStringLiteral(" (") + why +
                              QStringLiteral("); starting normally"));
      return false;
    }
  }
  QLocalSocket socket;
  socket.connectToServer(name, QIODevice::WriteOnly);
  if (!socket.waitForConnected(limitMs)) return false;
  if (!peerIsOurs(socket.socketDescriptor())) {
    socket.abort();
    log::line(kLinks, QStringLiteral("not handing links to ") + name +
                          QStringLiteral(" (it is served by another user); starting normally"));
    return false;
  }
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
  if (name.isEmpty()) {
    log::line(kLinks, QStringLiteral("no private folder for the socket; later starts open their own window"));
    return false;
  }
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
  log::line(kLinks, QStringLiteral("cannot listen for other starts (") + server_->errorString() + ')');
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
