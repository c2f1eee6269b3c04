#include "app/shell/privacy_scrubber.h"

#include <arpa/inet.h>

#include <QStringList>

#include "platform/crashreport/client.h"

namespace veltrisa {
namespace {

using Json = crashreport::Json;
using Match = QRegularExpressionMatch;

QRegularExpression compile(const QString& pattern, bool insensitive) {
  QRegularExpression re(pattern, insensitive ? QRegularExpression::CaseInsensitiveOption
                                             : QRegularExpression::NoPatternOption);
  re.optimize();
  return re;
}

std::function<QString(const Match&)> fixed(const QString& text) {
  return [text](const Match&) { return text; };
}

std::function<QString(const Match&)> keepGroup1Filtered() {
  return [](const Match& m) { return m.captured(1) + kFiltered; };
}

// A run of a token-looking rule that is more likely prose or an identifier.
bool readsLikeWords(const QString& run) {
  int letters = 0, upper = 0, digits = 0;
  for (QChar c : run) {
    if (c.isLetter()) {
      ++letters;
      if (c.isUpper()) ++upper;
    } else if (c.isDigit()) {
      ++digits;
    }
  }
  return letters > 0 && upper * 4 < letters && digits * 10 < int(run.size());
}

bool parsesAsIpv6(const QString& text) {
  in6_addr out{};
  return inet_pton(AF_INET6, text.toLatin1().constData(), &out) == 1;
}

const QString kSecretWords = QStringLiteral(
    "password|passwd|pwd|passphrase|secret|client_?secret|api_?key|apikey|x-api-key|access_?token|refresh_?token|"
    "id_?token|auth_?token|session_?token|session_?id|token|private_?key|signature|sig");

std::vector<ScrubRule> buildRules() {
  std::vector<ScrubRule> rules;
  // 1. URLs: scheme, host and path stay; user info, query and fragment go.
  rules.push_back({compile(QStringLiteral(R"re(\b((?:https?|wss?|ftp)://)([^\s/?#@"'<>]+@)?([^\s/?#"'<>]+)([^\s?#"'<>]*)(\?[^\s#"'<>]*)?(#[^\s"'<>]*)?)re"), true),
                   [](const Match& m) {
                     QString out = m.captured(1);
                     if (m.hasCaptured(2)) out += kFiltered + QLatin1Char('@');
                     out += m.captured(3) + m.captured(4);
                     if (m.hasCaptured(5)) out += QStringLiteral("?") + kFiltered;
                     if (m.hasCaptured(6)) out += QStringLiteral("#") + kFiltered;
                     return out;
                   }});
  // 2. Authorization and API-key headers.
  rules.push_back({compile(QStringLiteral(R"re(((?:proxy-)?authorization["']?\s*[:=]\s*["']?|(?:x-api-key|api-key|x-auth-token|x-access-token)["']?\s*[:=]\s*["']?)(?:(?:Bearer|Basic|Token|Digest|Negotiate)\s+)?[^\s"',;&]+)re"), true),
                   keepGroup1Filtered()});
  // 3. Cookies.
  rules.push_back({compile(QStringLiteral(R"re(((?:set-)?cookie["']?\s*[:=]\s*["']?)[^\r\n"']+)re"), true),
                   keepGroup1Filtered()});
  // 4. Bearer and Basic credentials; a run of letters only is a word, not a credential.
  rules.push_back({compile(QStringLiteral(R"re(\b((?:Bearer|Basic)\s+)([A-Za-z0-9._~+/=-]{8,}))re"), true),
                   [](const Match& m) {
                     static const QRegularExpression credentialChar(QStringLiteral("[0-9+/=._~-]"));
                     return m.captured(2).contains(credentialChar) ? m.captured(1) + kFiltered : m.captured(0);
                   }});
  // 5. JSON web tokens.
  rules.push_back({compile(QStringLiteral(R"re(\beyJ[A-Za-z0-9_-]{5,}\.[A-Za-z0-9_-]{5,}\.[A-Za-z0-9_-]*)re"), false),
                   fixed(QStringLiteral("[token]"))});
  // 6. Secret-looking assignments.
  rules.push_back({compile(QStringLiteral(R"re((["']?(?<![A-Za-z0-9])(?:)re") + kSecretWords +
                               QStringLiteral(R"re()["']?\s*[:=]\s*["']?)[^\s"',;&<}]+)re"),
                           true),
                   keepGroup1Filtered()});
  // 7. Secret-looking markup elements.
  rules.push_back({compile(QStringLiteral("<((?:") + kSecretWords + QStringLiteral("))>[^<]*</"), true),
                   [](const Match& m) { return QLatin1Char('<') + m.captured(1) + QLatin1Char('>') + kFiltered + QStringLiteral("</"); }});
  // 8. Long hexadecimal runs.
  rules.push_back({compile(QStringLiteral(R"re((?<![A-Za-z0-9])[0-9a-fA-F]{32,}(?![A-Za-z0-9]))re"), false),
                   fixed(QStringLiteral("[hex]"))});
  // 9. Long token-like runs with upper- and lower-case letters and digits, unless word-like.
  rules.push_back({compile(QStringLiteral(R"re((?<![A-Za-z0-9+/=_-])[A-Za-z0-9+/_-]{40,}={0,2}(?![A-Za-z0-9+/=_-]))re"), false),
                   [](const Match& m) {
                     const QString run = m.captured(0);
                     bool upper = false, lower = false, digit = false;
                     for (QChar c : run) {
                       upper |= c >= QLatin1Char('A') && c <= QLatin1Char('Z');
                       lower |= c >= QLatin1Char('a') && c <= QLatin1Char('z');
                       digit |= c >= QLatin1Char('0') && c <= QLatin1Char('9');
                     }
                     return upper && lower && digit && !readsLikeWords(run) ? QStringLiteral("[token]") : run;
                   }});
  // 10. E-mail addresses.
  rules.push_back({compile(QStringLiteral(R"re([A-Za-z0-9.`!#$%&'*+/=?^_{|}~-]+@[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?(?:\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)+)re"), false),
                   fixed(QStringLiteral("[email]"))});
  // 11. IPv4 addresses.
  rules.push_back({compile(QStringLiteral(R"re((?<![\d.])(?:(?:25[0-5]|2[0-4]\d|1\d\d|[1-9]?\d)\.){3}(?:25[0-5]|2[0-4]\d|1\d\d|[1-9]?\d)(?!\.?\d))re"), false),
                   fixed(QStringLiteral("[ip]"))});
  // 12. IPv6 addresses: only what parses as one (a clock time does not).
  rules.push_back({compile(QStringLiteral(R"re((?<![\w:.])(?:[0-9A-Fa-f]{0,4}:){2,7}(?:[0-9A-Fa-f]{1,4}|(?:\d{1,3}\.){3}\d{1,3})?(?![\w:]))re"), false),
                   [](const Match& m) {
                     static const QRegularExpression hexDigit(QStringLiteral("[0-9A-Fa-f]"));
                     const QString text = m.captured(0);
                     return text.contains(hexDigit) && parsesAsIpv6(text) ? QStringLiteral("[ip]") : text;
                   }});
  // 13. API keys that announce themselves by a well-known prefix (live and test keys,
  //     personal access tokens, chat bot tokens, cloud access key ids), however short.
  rules.push_back({compile(QStringLiteral(R"re((?<![A-Za-z0-9_])(?:(?:sk|pk|rk)_(?:live|test)_|whsec_|gh[pousr]_|github_pat_|glpat-|xox[abposr]-|AKIA|ASIA|AIza|npm_|pypi-)[A-Za-z0-9_-]{8,})re"), false),
                   fixed(QStringLiteral("[key]"))});
  // 14. Home folders carry the user's name (our own error messages quote paths): the name
  //     goes, the rest of the path stays.
  rules.push_back({compile(QStringLiteral(R"re((?<![A-Za-z0-9_])((?:/home|/Users)/|[A-Za-z]:(?:\\+|/)Users(?:\\+|/))([^/\\\s"'<>]+))re"), true),
                   [](const Match& m) { return m.captured(1) + QStringLiteral("[user]"); }});
  return rules;
}

QString applyRule(const ScrubRule& rule, const QString& text) {
  QRegularExpressionMatchIterator it = rule.pattern.globalMatch(text);
  if (!it.hasNext()) return text;
  QString out;
  out.reserve(text.size());
  qsizetype at = 0;
  while (it.hasNext()) {
    const Match m = it.next();
    out += QStringView(text).mid(at, m.capturedStart(0) - at);
    out += rule.replace(m);
    at = m.capturedEnd(0);
  }
  out += QStringView(text).mid(at);
  return out;
}

const QSet<QString>& structuralKeys() {
  static const QSet<QString> keys = {
      QStringLiteral("event_id"),   QStringLiteral("timestamp"),       QStringLiteral("start_timestamp"),
      QStringLiteral("release"),    QStringLiteral("dist"),            QStringLiteral("environment"),
      QStringLiteral("platform"),   QStringLiteral("sdk"),             QStringLiteral("debug_meta"),
      QStringLiteral("modules"),    QStringLiteral("image_addr"),      QStringLiteral("instruction_addr"),
      QStringLiteral("symbol_addr"), QStringLiteral("addr_mode"),      QStringLiteral("trace_id"),
      QStringLiteral("span_id"),    QStringLiteral("parent_span_id"),  QStringLiteral("replay_id"),
      QStringLiteral("associated_event_id"), QStringLiteral("debug_id"), QStringLiteral("code_id"),
      QStringLiteral("build_id"),   QStringLiteral("uuid"),            QStringLiteral("level"),
      QStringLiteral("type"),       QStringLiteral("in_app"),          QStringLiteral("lineno"),
      QStringLiteral("colno"),      QStringLiteral("sid"),             QStringLiteral("did"),
      QStringLiteral("started"),    QStringLiteral("init"),            QStringLiteral("status"),
      QStringLiteral("errors"),     QStringLiteral("duration"),        QStringLiteral("seq"),
      QStringLiteral("attrs"),      QStringLiteral("thread_id")};
  return keys;
}

const QSet<QString>& unfilteredContexts() {
  static const QSet<QString> names = {
      QStringLiteral("device"),  QStringLiteral("os"),      QStringLiteral("app"),
      QStringLiteral("runtime"), QStringLiteral("runtimes"), QStringLiteral("culture"),
      QStringLiteral("gpu"),     QStringLiteral("trace"),   QStringLiteral("feedback"),
      QStringLiteral("response"), QString::fromLatin1(crashreport::kToolkitContext),
      QString::fromLatin1(crashreport::kLanguageContext)};
  return names;
}

std::string textOf(const Json& obj, const char* key) {
  auto it = obj.find(key);
  return it != obj.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

namespace {
const QString kSecretKeyWords = QStringLiteral(
    ".*(?:password|passwd|passphrase|secret|token|api_?key|authorization|cookie|credential|private_?key|signature|"
    "session_?id).*");
}  // namespace

PrivacyScrubber::PrivacyScrubber()
    : keyPattern_(compile(QStringLiteral("^(?:") + kSecretKeyWords +
                              QStringLiteral("|e-?mail|phone(?:_?number)?|ip|ip_?address|address|url|uri|query|user|"
                                             "user_?name)$"),
                          true)),
      secretKeyPattern_(compile(QStringLiteral("^(?:") + kSecretKeyWords + QStringLiteral(")$"), true)) {}

const std::vector<ScrubRule>& PrivacyScrubber::scrubRules() {
  static const std::vector<ScrubRule> rules = buildRules();
  return rules;
}

const QSet<QString>& PrivacyScrubber::eventKeepPaths() {
  static const QSet<QString> keep = {QStringLiteral("user.id")};
  return keep;
}

QString PrivacyScrubber::scrubText(const QString& text) const {
  if (text.isEmpty()) return text;
  QString out = text;
  for (const ScrubRule& rule : scrubRules()) out = applyRule(rule, out);
  return out;
}

std::string PrivacyScrubber::scrubText(const std::string& text) const {
  if (text.empty()) return text;
  return scrubText(QString::fromStdString(text)).toStdString();
}

PrivacyScrubber::KeyChecks PrivacyScrubber::keyChecksApply(const QString& path) const {
  if (path.isEmpty()) return KeyChecks::none;
  const QStringList segments = path.split(QLatin1Char('.'));
  // The client's own contexts describe the device and the app: their plain names (a URL,
  // an address) are kept, but a key that names a secret is filtered there too.
  if (segments.first() == QLatin1String("contexts") && segments.size() >= 2 &&
      unfilteredContexts().contains(segments.at(1)))
    return KeyChecks::secretsOnly;
  static const QSet<QString> identityTrees = {QStringLiteral("exception"), QStringLiteral("threads"),
                                              QStringLiteral("user")};
  if (identityTrees.contains(segments.first()) && segments.last() != QLatin1String("vars")) return KeyChecks::none;
  return KeyChecks::all;
}

bool PrivacyScrubber::sensitiveKey(const QString& key, KeyChecks checks) const {
  switch (checks) {
    case KeyChecks::none: return false;
    case KeyChecks::secretsOnly: return secretKeyPattern_.match(key).hasMatch();
    case KeyChecks::all: return keyPattern_.match(key).hasMatch();
  }
  return false;
}

PrivacyScrubber::Json PrivacyScrubber::scrubValue(const Json& value, const QString& path,
                                                  const QSet<QString>& keep) const {
  if (value.is_string()) return scrubText(value.get<std::string>());
  if (value.is_array()) {
    Json out = Json::array();
    for (const Json& element : value) out.push_back(scrubValue(element, path, keep));
    return out;
  }
  if (!value.is_object()) return value;

  const KeyChecks checks = keyChecksApply(path);
  Json out = Json::object();
  for (auto it = value.begin(); it != value.end(); ++it) {
    const QString k = QString::fromStdString(it.key());
    const QString p = path.isEmpty() ? k : path + QLatin1Char('.') + k;
    const Json& v = it.value();
    if (keep.contains(p)) {
      out[it.key()] = v;
    } else if (path.isEmpty() && (k == QLatin1String("sdk") || k == QLatin1String("debug_meta") ||
                                  k == QLatin1String("modules"))) {
      out[it.key()] = v;
    } else if (structuralKeys().contains(k) && !v.is_object() && !v.is_array()) {
      out[it.key()] = v;
    } else if (!v.is_null() && !(v.is_string() && v.get<std::string>().empty()) && sensitiveKey(k, checks)) {
      // Whatever the value under a sensitive key is (a text, a number, a whole object), it goes.
      out[scrubText(k).toStdString()] = kFiltered.toStdString();
    } else {
      out[scrubText(k).toStdString()] = scrubValue(v, p, keep);
    }
  }
  return out;
}

crashreport::Event PrivacyScrubber::scrubEvent(const crashreport::Event& event) const {
  try {
    return crashreport::Event::fromJson(scrubValue(event.toJson(), QString(), eventKeepPaths()));
  } catch (...) {
    return scrubEventFields(event);
  }
}

crashreport::Event PrivacyScrubber::scrubEventFields(const crashreport::Event& event) const {
  const Json& in = event.toJson();
  crashreport::Event reduced;
  Json& out = reduced.body;
  if (!in.is_object()) return reduced;
  for (const char* key : {"event_id", "timestamp", "platform", "release", "dist", "environment", "level", "type",
                          "sdk", "debug_meta"}) {
    if (auto it = in.find(key); it != in.end()) out[key] = *it;
  }
  if (auto m = in.find("message"); m != in.end()) {
    const std::string formatted = m->is_string() ? m->get<std::string>() : m->is_object() ? textOf(*m, "formatted") : "";
    if (!formatted.empty()) out["message"] = Json{{"formatted", scrubText(formatted)}};
  }
  if (auto u = in.find("user"); u != in.end() && u->is_object()) {
    Json user = Json::object();
    if (auto id = u->find("id"); id != u->end()) user["id"] = *id;
    if (auto email = u->find("email"); email != u->end() && email->is_string())
      user["email"] = scrubText(email->get<std::string>());
    out["user"] = std::move(user);
  }
  auto ex = in.find("exception");
  if (ex != in.end() && ex->is_object()) {
    auto values = ex->find("values");
    if (values != ex->end() && values->is_array()) {
      Json kept = Json::array();
      for (const Json& v : *values) {
        if (!v.is_object()) continue;
        Json e = Json::object();
        if (auto t = v.find("type"); t != v.end()) e["type"] = *t;
        if (auto val = v.find("value"); val != v.end() && val->is_string()) e["value"] = scrubText(val->get<std::string>());
        if (auto mech = v.find("mechanism"); mech != v.end()) e["mechanism"] = *mech;
        auto st = v.find("stacktrace");
        if (st != v.end() && st->is_object()) {
          Json frames = Json::array();
          if (auto fs = st->find("frames"); fs != st->end() && fs->is_array()) {
            for (const Json& f : *fs) {
              if (!f.is_object()) continue;
              Json frame = Json::object();
              for (const char* key : {"function", "filename", "abs_path", "package", "lineno", "colno", "in_app",
                                      "platform", "instruction_addr", "image_addr", "symbol_addr"}) {
                if (auto it = f.find(key); it != f.end()) frame[key] = *it;
              }
              frames.push_back(std::move(frame));
            }
          }
          e["stacktrace"] = Json{{"frames", std::move(frames)}};
        }
        kept.push_back(std::move(e));
      }
      out["exception"] = Json{{"values", std::move(kept)}};
    }
  }
  return reduced;
}

std::optional<crashreport::Breadcrumb> PrivacyScrubber::scrubBreadcrumb(const crashreport::Breadcrumb& breadcrumb) const {
  const std::string type = breadcrumb.type();
  const std::string category = breadcrumb.category();
  if (type == "http" || category == "http" || category == "xhr" || category.rfind("ui.", 0) == 0) return std::nullopt;
  Json body = breadcrumb.toJson();
  if (!body.is_object()) return std::nullopt;
  if (category == "navigation" && body.contains("data")) {
    const Json& data = body["data"];
    Json kept = Json::object();
    if (data.is_object()) {
      for (const char* key : {"state", "from", "to"}) {
        if (auto it = data.find(key); it != data.end() && it->is_string()) kept[key] = *it;
      }
    }
    body["data"] = std::move(kept);
  }
  try {
    return crashreport::Breadcrumb::fromJson(scrubValue(body, QStringLiteral("breadcrumbs")));
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace veltrisa
