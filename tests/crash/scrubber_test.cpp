// The privacy scrubber: text rules, key filtering over event trees, the fallback and the
// breadcrumb rules.
#include <gtest/gtest.h>

#include "app/shell/privacy_scrubber.h"

using veltrisa::PrivacyScrubber;
using veltrisa::crashreport::Breadcrumb;
using veltrisa::crashreport::Event;
using Json = veltrisa::crashreport::Json;

namespace {

struct TextCase {
  const char* name;
  const char* in;
  const char* out;
};

const TextCase kTextCases[] = {
    {"url parts", "see https://bob:pw@example.com/a/b?x=1&y=2#frag now",
     "see https://[Filtered]@example.com/a/b?[Filtered]#[Filtered] now"},
    {"plain url", "open https://example.com/docs/page.html", "open https://example.com/docs/page.html"},
    {"websocket query", "wss://host.example:8443/live?ticket=x", "wss://host.example:8443/live?[Filtered]"},
    {"bearer header", "Authorization: Bearer abc.def.ghi", "Authorization: [Filtered]"},
    {"api key header", "x-api-key=\"k1234\"", "x-api-key=\"[Filtered]\""},
    {"bearer word", "the Bearer abcdefghij arrived", "the Bearer abcdefghij arrived"},
    {"bearer with digit", "Bearer abcdefgh1", "Bearer [Filtered]"},
    {"bearer with dot", "sent Basic abc.defgh", "sent Basic [Filtered]"},
    {"cookie", "Cookie: sid=abc; theme=dark", "Cookie: [Filtered]"},
    {"json web token", "got eyJhbGciOi.eyJzdWIiOi.c2lnbmF0 end", "got [token] end"},
    {"assignment", "password=hunter2 next", "password=[Filtered] next"},
    {"json assignment", "{\"api_key\": \"abc\"}", "{\"api_key\": \"[Filtered]\"}"},
    {"word inside another", "mypassword=x", "mypassword=x"},
    {"markup", "<password>hunter2</password>", "<password>[Filtered]</password>"},
    {"hex run", "sha 0123456789abcdef0123456789abcdef ok", "sha [hex] ok"},
    {"short hex", "commit 0123456789abcdef", "commit 0123456789abcdef"},
    {"lower-case run", "ghijklmnopqrstuvwxyzghijklmnopqrstuvwxyz", "ghijklmnopqrstuvwxyzghijklmnopqrstuvwxyz"},
    {"mixed run", "id ABCDEFGHIJKLMabcdefghijklm01234567890123 x", "id [token] x"},
    {"word-like run", "Abcdefghijklmnopqrstuvwxyzabcdefghijk123", "Abcdefghijklmnopqrstuvwxyzabcdefghijk123"},
    {"email", "write to jane.doe+x@mail.example.org today", "write to [email] today"},
    {"not an email", "user@localhost", "user@localhost"},
    {"ipv4 with port", "from 192.168.1.20:8080", "from [ip]:8080"},
    {"version number", "version 1.2.3.4.5", "version 1.2.3.4.5"},
    {"ipv4 out of range", "at 256.1.1.1", "at 256.1.1.1"},
    {"ipv6", "addr fe80::1 up", "addr [ip] up"},
    {"ipv6 full", "2001:db8:85a3:0:0:8a2e:370:7334", "[ip]"},
    {"clock time", "at 12:30:45 sharp", "at 12:30:45 sharp"},
    {"empty", "", ""},
    {"prose", "Nothing to see here: 3 models, 12 parts.", "Nothing to see here: 3 models, 12 parts."},
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class ScrubText : public ::testing::TestWithParam<TextCase> {};

TEST_P(ScrubText, AppliesTheRules) {
  const PrivacyScrubber scrubber;
  EXPECT_EQ(scrubber.scrubText(QString::fromUtf8(GetParam().in)).toStdString(), GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScrubText, ::testing::ValuesIn(kTextCases),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           for (char& c : n)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

TEST(ScrubKeys, PatternMatchesWholeKeysCaseInsensitively) {
  const PrivacyScrubber scrubber;
  for (const char* key : {"password", "DB_PASSWORD", "refreshToken", "X_Api_Key", "apikey", "Authorization",
                          "set_cookie", "session_id", "sessionid", "email", "E-Mail", "phone_number", "ip",
                          "ip_address", "url", "URI", "query", "user", "user_name", "username", "signature"})
    EXPECT_TRUE(scrubber.keyPattern().match(QString::fromUtf8(key)).hasMatch()) << key;
  for (const char* key : {"id", "urls", "users", "email_count", "phonebook", "address_line", "name", "message", "keys"})
    EXPECT_FALSE(scrubber.keyPattern().match(QString::fromUtf8(key)).hasMatch()) << key;
}

TEST(ScrubValue, FiltersSensitiveKeysWhereKeyChecksApply) {
  const PrivacyScrubber scrubber;
  const Json event = Json::parse(R"({
    "event_id": "0123456789abcdef0123456789abcdef",
    "password": "hunter2",
    "sdk": {"name": "password=hunter2"},
    "extra": {"password": "hunter2", "token": 42, "secret": "", "id": "0123456789abcdef0123456789abcdef",
              "type": "password=x", "sdk": "password=hunter2", "jane@example.com": "v",
              "urls": ["https://x.example/p?q=1"]},
    "request": {"url": "https://x.example/p?q=1", "method": "GET"},
    "user": {"id": "8d3c-support", "email": "jane@example.com", "username": "jdoe", "ip_address": "10.0.0.1"},
    "exception": {"values": [{"type": "Error", "value": "token=abc",
      "mechanism": {"type": "runner", "data": {"token": "abc"}},
      "stacktrace": {"frames": [{"function": "f", "lineno": 3, "vars": {"token": "abc", "count": "3"}}]}}]},
    "contexts": {"os": {"name": "Debian", "url": "u"}, "qt": {"token": "t"}, "custom": {"url": "u"}},
    "tags": {"phone": "+49 30 1234", "screen": "atlas"}
  })");
  const Json out = scrubber.scrubValue(event, QString(), PrivacyScrubber::eventKeepPaths());

  EXPECT_EQ(out["event_id"], "0123456789abcdef0123456789abcdef");  // structural
  EXPECT_EQ(out["password"], "hunter2");                            // top level: text rules only
  EXPECT_EQ(out["sdk"]["name"], "password=hunter2");                // copied as it is
  EXPECT_EQ(out["extra"]["password"], "[Filtered]");
  EXPECT_EQ(out["extra"]["token"], "[Filtered]");                   // a number under a sensitive key goes too
  EXPECT_EQ(out["extra"]["secret"], "");
  EXPECT_EQ(out["extra"]["id"], "[hex]");                           // "id" is not structural
  EXPECT_EQ(out["extra"]["type"], "password=x");                    // structural text stays
  EXPECT_EQ(out["extra"]["sdk"], "password=hunter2");               // a structural key's text stays
  EXPECT_EQ(out["extra"]["[email]"], "v");                          // keys pass the text rules
  EXPECT_EQ(out["extra"]["urls"][0], "https://x.example/p?[Filtered]");
  EXPECT_EQ(out["request"]["url"], "[Filtered]");
  EXPECT_EQ(out["request"]["method"], "GET");

  // The user: the id stays; the rest is text-scrubbed, not filtered by key. The e-mail
  // address is scrubbed too: the report carries the support id and nothing else.
  EXPECT_EQ(out["user"]["id"], "8d3c-support");
  EXPECT_EQ(out["user"]["email"], "[email]");
  EXPECT_EQ(out["user"]["username"], "jdoe");
  EXPECT_EQ(out["user"]["ip_address"], "[ip]");

  const Json& ex = out["exception"]["values"][0];
  EXPECT_EQ(ex["value"], "token=[Filtered]");
  EXPECT_EQ(ex["mechanism"]["data"]["token"], "abc");
  EXPECT_EQ(ex["stacktrace"]["frames"][0]["vars"]["token"], "[Filtered]");
  EXPECT_EQ(ex["stacktrace"]["frames"][0]["vars"]["count"], "3");
  EXPECT_EQ(ex["stacktrace"]["frames"][0]["lineno"], 3);

  EXPECT_EQ(out["contexts"]["os"]["url"], "u");
  EXPECT_EQ(out["contexts"]["qt"]["token"], "[Filtered]");  // a secret's name is filtered in every context
  EXPECT_EQ(out["contexts"]["custom"]["url"], "[Filtered]");
  EXPECT_EQ(out["tags"]["phone"], "[Filtered]");
  EXPECT_EQ(out["tags"]["screen"], "atlas");
  // Order of keys is kept.
  EXPECT_EQ(out.begin().key(), "event_id");
}

// Every kind of secret that can reach a report, placed where it would arrive: none of them
// may leave the device. `kept` is what must survive around it, when anything.
struct SecretCase {
  const char* kind;
  const char* event;
  const char* secret;
  const char* kept;
};

const SecretCase kSecrets[] = {
    {"e-mail in a message", R"({"message": {"formatted": "mail jane.doe@example.org now"}})", "jane.doe@example.org",
     "mail [email] now"},
    {"bearer header", R"({"extra": {"log": "Authorization: Bearer abc123def456ghi"}})", "abc123def456ghi", nullptr},
    {"bare bearer credential", R"({"extra": {"log": "sent Bearer 9f8e7d6c.5b4a3"}})", "9f8e7d6c.5b4a3", nullptr},
    {"basic credential", R"({"extra": {"log": "Basic dXNlcjpwYXNzd29yZA=="}})", "dXNlcjpwYXNzd29yZA", nullptr},
    {"json web token", R"({"message": {"formatted": "got eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjMifQ.sflKxwRJSMeKKF2QT4fw"}})",
     "sflKxwRJSMeKKF2QT4fw", nullptr},
    {"live API key", R"({"exception": {"values": [{"type": "E", "value": "key sk_live_4eC39HqLyjWDarjtT1zdp7dc refused"}]}})",
     "4eC39HqLyjWDarjtT1zdp7dc", "key [key] refused"},
    {"test API key", R"({"extra": {"note": "pk_test_TYooMQauvdEDq54NiTphI7jx"}})", "TYooMQauvdEDq54NiTphI7jx", nullptr},
    {"access token prefix", R"({"extra": {"note": "ghp_16C7e42F292c6912E7710c838347Ae178B4a"}})",
     "16C7e42F292c6912E7710c838347Ae178B4a", nullptr},
    {"cloud access key id", R"({"extra": {"note": "id AKIAIOSFODNN7EXAMPLE used"}})", "IOSFODNN7EXAMPLE", nullptr},
    {"IPv4 address", R"({"extra": {"peer": "from 203.0.113.42:443"}})", "203.0.113.42", nullptr},
    {"IPv6 address", R"({"extra": {"peer": "from 2001:db8::8a2e:370:7334"}})", "2001:db8::8a2e:370:7334", nullptr},
    {"URL query token", R"({"extra": {"link": "https://api.example.com/cb?code=SplxlOBeZQQYbYS6WxSbIA&state=x"}})",
     "SplxlOBeZQQYbYS6WxSbIA", "https://api.example.com/cb?[Filtered]"},
    {"URL user info", R"({"extra": {"link": "https://bob:hunter2@example.com/x"}})", "hunter2", nullptr},
    {"URL fragment token", R"({"extra": {"link": "veltrisa app https://app.example/#access_token=abcdef123"}})",
     "abcdef123", nullptr},
    {"home folder path", R"({"exception": {"values": [{"type": "E", "value": "cannot open /home/janedoe/.local/share/x.json"}]}})",
     "janedoe", "/home/[user]/.local/share/x.json"},
    {"home folder of another system",
     R"({"exception": {"values": [{"type": "E", "value": "at /Users/janedoe/Library/Veltrisa"}]}})", "janedoe",
     "/Users/[user]/Library/Veltrisa"},
    {"user folder with backslashes", R"({"extra": {"path": "C:\\Users\\janedoe\\AppData\\Roaming"}})", "janedoe",
     R"(C:\\Users\\[user]\\AppData\\Roaming)"},
    {"password assignment", R"({"message": {"formatted": "login password=hunter2x failed"}})", "hunter2x", nullptr},
    {"cookie header", R"({"extra": {"log": "Cookie: sid=s3cr3tcookie"}})", "s3cr3tcookie", nullptr},
    {"secret markup", R"({"extra": {"log": "<client_secret>xyz-987</client_secret>"}})", "xyz-987", nullptr},
    {"password that is a number", R"({"extra": {"auth": {"password": 987654321}}})", "987654321", nullptr},
    {"secret that is an object", R"({"extra": {"client_secret": {"value": "inner-secret-value"}}})", "inner-secret-value",
     nullptr},
    {"secret that is an array", R"({"extra": {"api_keys": ["key-one-value", "key-two-value"]}})", "key-one-value", nullptr},
    {"token under the device context", R"({"contexts": {"device": {"push_token": "devicepushtoken1"}}})",
     "devicepushtoken1", nullptr},
    {"session id under the app context", R"({"contexts": {"app": {"session_id": "appsession77"}}})", "appsession77",
     nullptr},
    {"nested key deep in extra data", R"({"extra": {"a": {"b": [{"refresh_token": "rt-nested-1"}]}}})", "rt-nested-1",
     nullptr},
    {"phone number under a tag", R"({"tags": {"phone": "+49 30 7654321"}})", "7654321", nullptr},
    {"long hexadecimal run", R"({"extra": {"h": "sum 9f86d081884c7d659a2feaa0c55ad015a3bf4f1b"}})",
     "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b", nullptr},
};

void PrintTo(const SecretCase& c, std::ostream* os) { *os << c.kind; }

class ScrubSecrets : public ::testing::TestWithParam<SecretCase> {};

TEST_P(ScrubSecrets, NoneLeavesTheDevice) {
  const PrivacyScrubber scrubber;
  Event e;
  e.body = Json::parse(GetParam().event);
  e.body["event_id"] = "0123456789abcdef0123456789abcdef";
  const std::string out = scrubber.scrubEvent(e).toJson().dump();
  EXPECT_EQ(out.find(GetParam().secret), std::string::npos) << out;
  if (GetParam().kept) {
    EXPECT_NE(out.find(GetParam().kept), std::string::npos) << out;
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ScrubSecrets, ::testing::ValuesIn(kSecrets), [](const auto& info) {
  std::string n = info.param.kind;
  for (char& c : n)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return n;
});

TEST(ScrubValue, ThePlainNamesOfTheClientsContextsStayWhileSecretsGo) {
  const PrivacyScrubber scrubber;
  const Json out = scrubber.scrubValue(
      Json::parse(R"({"contexts": {"device": {"address": "Main St", "auth_token": "t0k", "empty_secret": "",
                                              "nothing_token": null}}})"),
      QString());
  EXPECT_EQ(out["contexts"]["device"]["address"], "Main St");
  EXPECT_EQ(out["contexts"]["device"]["auth_token"], "[Filtered]");
  EXPECT_EQ(out["contexts"]["device"]["empty_secret"], "");
  EXPECT_TRUE(out["contexts"]["device"]["nothing_token"].is_null());
}

TEST(ScrubEvent, ScrubsFeedbackContactAddress) {
  const PrivacyScrubber scrubber;
  Event e = Event::make("info");
  e.body["type"] = "feedback";
  e.body["contexts"]["feedback"] = {{"message", "crashed, call me on jane@example.com"},
                                    {"contact_email", "jane@example.com"}, {"name", "Jane"}};
  const Json out = scrubber.scrubEvent(e).toJson();
  EXPECT_EQ(out["contexts"]["feedback"]["contact_email"], "[email]");
  EXPECT_EQ(out["contexts"]["feedback"]["message"], "crashed, call me on [email]");
  EXPECT_EQ(out["contexts"]["feedback"]["name"], "Jane");
  EXPECT_EQ(out["type"], "feedback");
}

TEST(ScrubEvent, FallsBackToTheReducedEventWhenTheRoundTripFails) {
  const PrivacyScrubber scrubber;
  Event e;
  e.body = Json::parse(R"({
    "event_id": "abc", "timestamp": "2026-01-01T00:00:00Z", "level": "error", "release": "veltrisa@1",
    "message": {"formatted": "mail jane@example.com", "params": ["x"]},
    "exception": "not an exception list",
    "extra": {"note": "x"}, "tags": {"a": "b"}, "server_name": "janes-laptop",
    "user": {"id": "sid", "email": "jane@example.com", "username": "jdoe"}
  })");
  const Json out = scrubber.scrubEvent(e).toJson();
  const Json expected = Json::parse(R"({
    "event_id": "abc", "timestamp": "2026-01-01T00:00:00Z", "release": "veltrisa@1", "level": "error",
    "message": {"formatted": "mail [email]"},
    "user": {"id": "sid", "email": "[email]"}
  })");
  EXPECT_EQ(out, expected) << out.dump(2);
}

TEST(ScrubEventFields, KeepsExceptionsAndTheFramesBareFields) {
  const PrivacyScrubber scrubber;
  Event e;
  e.body = Json::parse(R"({"event_id": "abc", "exception": {"values": [{"type": "E", "value": "at 10.0.0.1",
    "mechanism": {"type": "runner", "handled": false}, "module": "m",
    "stacktrace": {"frames": [{"function": "f", "filename": "a.cpp", "lineno": 3, "colno": 4, "in_app": true,
      "instruction_addr": "0x1", "context_line": "secret();", "pre_context": ["x"], "vars": {"a": "b"}}]}}]},
    "breadcrumbs": {"values": [{"message": "m"}]}, "contexts": {"os": {}}})");
  const Json out = scrubber.scrubEventFields(e).toJson();
  const Json expected = Json::parse(R"({"event_id": "abc", "exception": {"values": [{"type": "E", "value": "at [ip]",
    "mechanism": {"type": "runner", "handled": false},
    "stacktrace": {"frames": [{"function": "f", "filename": "a.cpp", "lineno": 3, "colno": 4, "in_app": true,
      "instruction_addr": "0x1"}]}}]}})");
  EXPECT_EQ(out, expected) << out.dump(2);
}

TEST(ScrubBreadcrumb, DropsInteractionAndHttpCrumbs) {
  const PrivacyScrubber scrubber;
  for (auto [type, category] : {std::pair{"default", "ui.click"}, std::pair{"http", "app"},
                                std::pair{"default", "http"}, std::pair{"default", "xhr"}})
    EXPECT_FALSE(scrubber.scrubBreadcrumb(Breadcrumb::make(category, "m", type))) << type << " " << category;
  EXPECT_TRUE(scrubber.scrubBreadcrumb(Breadcrumb::make("uix", "m")));
}

TEST(ScrubBreadcrumb, NavigationKeepsOnlyStateFromAndTo) {
  const PrivacyScrubber scrubber;
  Breadcrumb b = Breadcrumb::make("navigation", {}, "navigation");
  b.body["data"] = {{"state", "didPush"}, {"from", "/atlas"}, {"to", "/quiz?token=abc"}, {"arguments", "x"},
                    {"count", 3}};
  const std::optional<Breadcrumb> out = scrubber.scrubBreadcrumb(b);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->body["data"], Json::parse(R"({"state": "didPush", "from": "/atlas", "to": "/quiz?token=[Filtered]"})"));
}

TEST(ScrubBreadcrumb, ScrubsMessageAndFiltersDataKeys) {
  const PrivacyScrubber scrubber;
  Breadcrumb b = Breadcrumb::make("app", "login with token=abc from 10.1.2.3");
  b.body["data"] = {{"url", "https://x.example/"}, {"password", 5}, {"screen", "atlas"}};
  const std::optional<Breadcrumb> out = scrubber.scrubBreadcrumb(b);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->body["message"], "login with token=[Filtered] from [ip]");
  EXPECT_EQ(out->body["data"], Json::parse(R"({"url": "[Filtered]", "password": "[Filtered]", "screen": "atlas"})"));
  EXPECT_EQ(out->body["level"], "info");
}

}  // namespace
