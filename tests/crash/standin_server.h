/*
 * Collects what each connection sends in a buffer of its own until the headers and the body
 * announced by content-length are there, then records the request and replies with the status set
 * at that moment. A connection serves one request and closes after the reply. The handlers run
 * from Qt's event loop, so a test has to keep that loop turning while it waits for requests to
 * fill.
 */
#pragma once
// A stand-in crash-report service on 127.0.0.1 (ephemeral port): it takes each HTTP
// request whole, answers with the status the test sets, and keeps what it received.
#include <QHash>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>

namespace veltrisa::testing {

class StandInServer : public QObject {
 public:
  struct Request {
    QByteArray method;
    QByteArray path;
    QHash<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;
  };

  StandInServer() {
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
          *buffer += socket->readAll();
          // This drops only the connections whose receiver is this, so nothing more is read after
          // the answer; the disconnected handler has the socket as receiver and still deletes it.
          if (tryAnswer(socket, *buffer)) socket->disconnect(this);
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }

  quint16 port() const { return server_.serverPort(); }
  QString dsn(const QString& project = QStringLiteral("42")) const {
    return QStringLiteral("http://publickey@127.0.0.1:%1/%2").arg(port()).arg(project);
  }

  int status = 200;
  QList<Request> requests;

 private:
  bool tryAnswer(QTcpSocket* socket, const QByteArray& data) {
    const qsizetype end = data.indexOf("\r\n\r\n");
    if (end < 0) return false;
    Request r;
    const QList<QByteArray> lines = data.left(end).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    r.method = first.value(0);
    r.path = first.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
      const qsizetype colon = lines[i].indexOf(':');
      if (colon > 0) r.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    const qsizetype length = r.headers.value("content-length").toLongLong();
    // The 4 is the length of the blank line's CR LF CR LF. Without a content-length header the
    // length is 0 and the headers alone complete the request.
    if (data.size() < end + 4 + length) return false;
    r.body = data.mid(end + 4, length);
    requests.append(r);
    socket->write("HTTP/1.1 " + QByteArray::number(status) + " Status\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}");
    socket->disconnectFromHost();
    return true;
  }

  QTcpServer server_;
};

}  // namespace veltrisa::testing
