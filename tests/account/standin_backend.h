#pragma once
// A stand-in for the hosted backend, on 127.0.0.1 with an ephemeral port, started by the
// test itself: one-time codes by e-mail, the PKCE exchange of a provider sign-in, token
// refresh with rotation, sign-out, the user, the "user_docs" table whose rows belong to
// one user each, "put_doc" with its version check, and "delete_my_account". Knobs let a
// test make it conflict, fail, hang or go away.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/backend/backend_config.h"

class QTcpServer;
class QTcpSocket;

namespace veltrisa::testing {

using json = nlohmann::ordered_json;

class StandInBackend : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* kKey = "test-publishable-key";

  StandInBackend();
  ~StandInBackend() override;

  QString baseUrl() const;
  backend::BackendConfig config() const { return {baseUrl(), QString::fromLatin1(kKey)}; }
  // Closes the port and every open connection: the backend is unreachable from now on.
  void stop();

  // What the learner finds in their mailbox.
  QString codeFor(const QString& email) const { return codes_.value(email); }
  QString userIdOf(const QString& email) const;
  // The provider's page: the user approves; answers the redirect link back into the app.
  QString approve(const QUrl& authorizeUrl, const QString& email);
  // Every access token handed out so far stops working (as when they expire).
  void expireAccessTokens();
  // Every refresh token stops working.
  void revokeRefreshTokens();

  std::optional<json> row(const QString& uid, const QString& doc) const;
  void setRow(const QString& uid, const QString& doc, const json& data, qint64 version);
  bool hasUser(const QString& email) const { return users_.contains(email); }

  // Requests seen, by "METHOD path" (no query), and the put_doc calls by document.
  int requests(const QString& key) const { return requests_.value(key); }
  int puts(const QString& doc) const { return puts_.value(doc); }
  int reads(const QString& doc) const { return reads_.value(doc); }
  QList<QByteArray> seenBodies() const { return bodies_; }
  QList<QByteArray> seenTargets() const { return targets_; }

  // Knobs.
  QByteArray settingsAnswer = R"({"external":{"apple":true,"google":true,"email":true}})";
  bool hangSettings = false;
  bool hangDocs = false;
  int otpLimit = -1;               // code requests per address before 429; -1: no limit
  int conflicts = 0;               // put_doc calls that another device beats first
  bool failDelete = false;
  bool failLogout = false;
  bool verifyWithoutSession = false;

 private:
  struct Answer {
    int status = 200;
    QByteArray body;
    bool hang = false;
  };
  struct Token {
    QString uid;
    bool valid = true;
  };
  struct PkceGrant {
    QString uid;
    QString challenge;
  };
  void onReadable(QTcpSocket* socket);
  Answer handle(const QByteArray& method, const QUrl& target, const QHash<QByteArray, QByteArray>& headers,
                const QByteArray& body);
  Answer session(const QString& uid);
  std::optional<QString> bearerUser(const QHash<QByteArray, QByteArray>& headers) const;
  QString ensureUser(const QString& email);

  QTcpServer* server_;
  QList<QPointer<QTcpSocket>> sockets_;
  QHash<QString, QByteArray> buffers_;
  QHash<QString, QString> users_;   // email -> id
  QHash<QString, QString> emails_;  // id -> email
  QHash<QString, QString> codes_;
  QHash<QString, int> otpCounts_;
  QHash<QString, Token> access_;
  QHash<QString, Token> refresh_;
  QHash<QString, PkceGrant> grants_;
  std::map<std::pair<QString, QString>, std::pair<json, qint64>> rows_;
  QHash<QString, int> requests_, puts_, reads_;
  QList<QByteArray> bodies_, targets_;
  quint16 port_ = 0;
};

}  // namespace veltrisa::testing
