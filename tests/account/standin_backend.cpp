#include "standin_backend.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>
#include <QUuid>
#include <memory>

namespace veltrisa::testing {
namespace {

QString randomText(int bytes) {
  QByteArray b(bytes, Qt::Uninitialized);
  for (char& c : b) c = char(QRandomGenerator::global()->bounded(256));
  return QString::fromLatin1(b.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QByteArray dump(const json& j) { return QByteArray::fromStdString(j.dump()); }

QByteArray authError(int status, const char* code, const char* msg) {
  return dump(json{{"code", status}, {"error_code", code}, {"msg", msg}});
}

QByteArray reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 429: return "Too Many Requests";
    default: return "Error";
  }
}

}  // namespace

StandInBackend::StandInBackend() : server_(new QTcpServer(this)) {
  server_->listen(QHostAddress::LocalHost, 0);
  port_ = server_->serverPort();
  connect(server_, &QTcpServer::newConnection, this, [this] {
    while (QTcpSocket* s = server_->nextPendingConnection()) {
      sockets_ << s;
      auto buffer = std::make_shared<QByteArray>();
      connect(s, &QTcpSocket::readyRead, this, [this, s, buffer] {
        buffer->append(s->readAll());
        const qsizetype end = buffer->indexOf("\r\n\r\n");
        if (end < 0) return;
        const QList<QByteArray> lines = buffer->left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        QHash<QByteArray, QByteArray> headers;
        for (qsizetype i = 1; i < lines.size(); ++i) {
          const qsizetype colon = lines[i].indexOf(':');
          if (colon > 0) headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        const qsizetype length = headers.value("content-length", "0").toLongLong();
        if (buffer->size() < end + 4 + length) return;
        const QByteArray body = buffer->mid(end + 4, length);
        buffer->clear();
        const QByteArray target = first.value(1);
        targets_ << target;
        bodies_ << body;
        const Answer a = handle(first.value(0), QUrl(QString::fromLatin1(target)), headers, body);
        if (a.hang) return;
        QByteArray out = "HTTP/1.1 " + QByteArray::number(a.status) + ' ' + reason(a.status) + "\r\n";
        out += "Content-Type: application/json\r\nConnection: close\r\n";
        out += "Content-Length: " + QByteArray::number(a.body.size()) + "\r\n\r\n" + a.body;
        s->write(out);
        s->disconnectFromHost();
      });
      connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
    }
  });
}

StandInBackend::~StandInBackend() { stop(); }

QString StandInBackend::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }

void StandInBackend::stop() {
  server_->close();
  for (const QPointer<QTcpSocket>& s : sockets_)
    if (s) s->abort();
  sockets_.clear();
}

QString StandInBackend::userIdOf(const QString& email) const { return users_.value(email); }

QString StandInBackend::ensureUser(const QString& email) {
  if (!users_.contains(email)) {
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    users_.insert(email, id);
    emails_.insert(id, email);
  }
  return users_.value(email);
}

QString StandInBackend::approve(const QUrl& authorizeUrl, const QString& email) {
  const QUrlQuery q(authorizeUrl);
  if (q.queryItemValue("code_challenge_method") != QLatin1String("s256")) return {};
  const QString code = randomText(12);
  grants_.insert(code, PkceGrant{ensureUser(email), q.queryItemValue("code_challenge", QUrl::FullyDecoded)});
  return q.queryItemValue("redirect_to", QUrl::FullyDecoded) + QStringLiteral("?code=") + code;
}

void StandInBackend::expireAccessTokens() {
  for (Token& t : access_) t.valid = false;
}

void StandInBackend::revokeRefreshTokens() {
  for (Token& t : refresh_) t.valid = false;
}

std::optional<json> StandInBackend::row(const QString& uid, const QString& doc) const {
  auto it = rows_.find({uid, doc});
  if (it == rows_.end()) return std::nullopt;
  return json{{"data", it->second.first}, {"version", it->second.second}};
}

void StandInBackend::setRow(const QString& uid, const QString& doc, const json& data, qint64 version) {
  rows_[{uid, doc}] = {data, version};
}

std::optional<QString> StandInBackend::bearerUser(const QHash<QByteArray, QByteArray>& headers) const {
  const QByteArray auth = headers.value("authorization");
  if (!auth.startsWith("Bearer ")) return std::nullopt;
  auto it = access_.constFind(QString::fromLatin1(auth.mid(7)));
  if (it == access_.constEnd() || !it->valid) return std::nullopt;
  return it->uid;
}

StandInBackend::Answer StandInBackend::session(const QString& uid) {
  const QString at = randomText(24), rt = randomText(24);
  access_.insert(at, Token{uid});
  refresh_.insert(rt, Token{uid});
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  return {200, dump(json{{"access_token", at.toStdString()},
                         {"token_type", "bearer"},
                         {"expires_in", 3600},
                         {"expires_at", now + 3600},
                         {"refresh_token", rt.toStdString()},
                         {"user", {{"id", uid.toStdString()}, {"email", emails_.value(uid).toStdString()}}}})};
}

StandInBackend::Answer StandInBackend::handle(const QByteArray& method, const QUrl& target,
                                              const QHash<QByteArray, QByteArray>& headers, const QByteArray& raw) {
  const QString path = target.path();
  requests_[QString::fromLatin1(method) + ' ' + path] += 1;
  if (headers.value("apikey") != kKey) return {401, dump(json{{"message", "Invalid API key"}})};
  const QUrlQuery query(target);
  const json body = raw.isEmpty() ? json::object() : json::parse(raw.constBegin(), raw.constEnd(), nullptr, false);
  auto text = [&body](const char* k) {
    return body.is_object() && body.contains(k) && body[k].is_string() ? QString::fromStdString(body[k].get<std::string>()) : QString();
  };

  if (path == "/auth/v1/settings") return {200, settingsAnswer, hangSettings};
  if (path == "/auth/v1/otp" && method == "POST") {
    const QString email = text("email");
    if (otpLimit >= 0 && ++otpCounts_[email] > otpLimit)
      return {429, authError(429, "over_email_send_rate_limit", "email rate limit exceeded")};
    ensureUser(email);
    codes_.insert(email, QString::number(QRandomGenerator::global()->bounded(100000, 1000000)));
    return {200, "{}"};
  }
  if (path == "/auth/v1/verify" && method == "POST") {
    const QString email = text("email");
    if (text("type") != QLatin1String("email") || !codes_.contains(email) || codes_.value(email) != text("token"))
      return {403, authError(403, "otp_expired", "Token has expired or is invalid")};
    codes_.remove(email);
    if (verifyWithoutSession) return {200, R"({"user":null,"session":null})"};
    return session(users_.value(email));
  }
  if (path == "/auth/v1/token" && method == "POST") {
    const QString grant = query.queryItemValue("grant_type");
    if (grant == QLatin1String("pkce")) {
      auto it = grants_.find(text("auth_code"));
      if (it == grants_.end()) return {404, authError(404, "flow_state_not_found", "invalid flow state, no valid flow state found")};
      const PkceGrant g = *it;
      grants_.erase(it);
      const QString challenge = QString::fromLatin1(
          QCryptographicHash::hash(text("code_verifier").toLatin1(), QCryptographicHash::Sha256)
              .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
      if (challenge != g.challenge)
        return {400, authError(400, "bad_code_verifier", "code challenge does not match previously saved code verifier")};
      return session(g.uid);
    }
    if (grant == QLatin1String("refresh_token")) {
      auto it = refresh_.find(text("refresh_token"));
      if (it == refresh_.end() || !it->valid)
        return {400, authError(400, "refresh_token_not_found", "Invalid Refresh Token: Refresh Token Not Found")};
      it->valid = false;  // rotated: each refresh token works once
      return session(it->uid);
    }
    return {400, authError(400, "unsupported_grant_type", "unsupported grant type")};
  }
  if (path == "/auth/v1/logout" && method == "POST") {
    if (failLogout) return {500, authError(500, "unexpected_failure", "logout failed")};
    const auto uid = bearerUser(headers);
    if (!uid) return {401, authError(401, "bad_jwt", "invalid JWT")};
    for (Token& t : refresh_)
      if (t.uid == *uid) t.valid = false;
    for (Token& t : access_)
      if (t.uid == *uid) t.valid = false;
    return {204, {}};
  }
  if (path == "/auth/v1/user" && method == "GET") {
    const auto uid = bearerUser(headers);
    if (!uid) return {401, authError(401, "bad_jwt", "invalid JWT")};
    return {200, dump(json{{"id", uid->toStdString()}, {"email", emails_.value(*uid).toStdString()}})};
  }

  // The data service answers only for the user of a valid access token.
  if (!path.startsWith("/rest/v1/")) return {404, dump(json{{"message", "not found"}})};
  const auto uid = bearerUser(headers);
  if (!uid) return {401, dump(json{{"code", "PGRST301"}, {"message", "JWT expired"}})};
  if (path == "/rest/v1/user_docs" && method == "GET") {
    const QString filter = query.queryItemValue("doc", QUrl::FullyDecoded);
    if (!filter.startsWith("eq.")) return {400, dump(json{{"message", "doc filter required"}})};
    const QString doc = filter.mid(3);
    reads_[doc] += 1;
    if (hangDocs) return {200, {}, true};
    const QStringList columns = query.queryItemValue("select").split(',');
    json rows = json::array();
    for (const auto& [key, value] : rows_) {
      if (key.first != *uid || key.second != doc) continue;
      json r = json::object();
      if (columns.contains("doc")) r["doc"] = doc.toStdString();
      if (columns.contains("data")) r["data"] = value.first;
      if (columns.contains("version")) r["version"] = value.second;
      rows.push_back(r);
    }
    return {200, dump(rows)};
  }
  if (path == "/rest/v1/rpc/put_doc" && method == "POST") {
    const QString doc = text("p_doc");
    puts_[doc] += 1;
    if (!body.contains("p_version") || !body["p_version"].is_number() || !body.contains("p_data"))
      return {400, dump(json{{"message", "p_doc, p_data and p_version required"}})};
    auto& slot = rows_[{*uid, doc}];
    if (conflicts > 0) {  // another device writes first
      --conflicts;
      if (!slot.first.is_object()) slot.first = json::object();
      slot.second += 1;
    }
    if (body["p_version"].get<qint64>() != slot.second) {
      if (slot.second == 0) rows_.erase({*uid, doc});
      return {200, "null"};
    }
    slot = {body["p_data"], slot.second + 1};
    return {200, QByteArray::number(slot.second)};
  }
  if (path == "/rest/v1/rpc/delete_my_account" && method == "POST") {
    if (failDelete) return {500, dump(json{{"code", "P0001"}, {"message", "could not delete the account"}})};
    for (auto it = rows_.begin(); it != rows_.end();) it = it->first.first == *uid ? rows_.erase(it) : std::next(it);
    for (Token& t : refresh_)
      if (t.uid == *uid) t.valid = false;
    for (Token& t : access_)
      if (t.uid == *uid) t.valid = false;
    users_.remove(emails_.take(*uid));
    return {204, {}};
  }
  return {404, dump(json{{"message", "not found"}})};
}

}  // namespace veltrisa::testing
