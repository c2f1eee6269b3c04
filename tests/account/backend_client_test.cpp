// The backend client against the stand-in backend: sessions, their storage and refresh,
// the PKCE exchange, and the data service's per-user rows and version check.
#include <gtest/gtest.h>

#include <QUrlQuery>

#include "helpers.h"
#include "platform/backend/backend_client.h"
#include "platform/log/log.h"
#include "platform/prefs/preference_store.h"

using namespace veltrisa;
using namespace veltrisa::backend;
using veltrisa::testing::finish;
using veltrisa::testing::settle;
using veltrisa::testing::signedInClient;
using veltrisa::testing::StandInBackend;
using veltrisa::testing::valueOf;
using veltrisa::testing::whatOf;

namespace {

// Installs an in-memory preference store and a log sink, so a test can check what the client
// leaves behind in either place. Auth events are collected by listeners that each test registers
// where it wants the record to start.
class BackendClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prefStore_ = std::make_shared<prefs::MemoryPreferenceStore>();
    prefs::install(prefStore_);
    log::setSink([this](const QString& l) { logged_ << l; });
  }
  // Both globals are put back before the members go, since the sink captures the fixture.
  void TearDown() override {
    log::setSink({});
    prefs::reset();
  }
  StandInBackend server_;
  QObject owner_;
  std::shared_ptr<prefs::MemoryPreferenceStore> prefStore_;
  QStringList logged_;
  std::vector<AuthEvent> events_;
};

// Two clients share one secret store, which stands for two starts of the app. The empty preference
// store and the log lines show that neither token leaks to those places, and the second client
// gets the same user back without signing in.
TEST_F(BackendClientTest, TheSessionLivesInTheSecretStoreOnlyAndComesBackAtTheNextStart) {
  auto secrets = std::make_shared<MemorySecretStore>();
  BackendClient* first = signedInClient(server_, "ada@example.test", &owner_, secrets);
  ASSERT_TRUE(first->session());
  const Session s = *first->session();
  EXPECT_EQ(s.user.email, QStringLiteral("ada@example.test"));
  EXPECT_TRUE(secrets->contains(first->secretKey()));
  EXPECT_TRUE(prefStore_->keys().isEmpty());
  for (const QString& line : logged_) {
    EXPECT_FALSE(line.contains(s.accessToken));
    EXPECT_FALSE(line.contains(s.refreshToken));
  }

  BackendClient second(server_.config(), secrets);
  // Registered before start(), because the restored session is announced during the start. A
  // restore must arrive as initialSession alone, with no sign-in event beside it.
  second.onAuthStateChange([this](const AuthChange& ch) { events_.push_back(ch.event); });
  finish(second.start());
  ASSERT_TRUE(second.session());
  EXPECT_EQ(second.session()->user.id, s.user.id);
  EXPECT_EQ(events_, std::vector<AuthEvent>{AuthEvent::initialSession});
}

// An unavailable store must not fail the sign-in: the session is held in memory, one log line
// tells of it, and a second client on the same store starts signed out.
TEST_F(BackendClientTest, WithoutASecretServiceTheSessionLastsForThisRunOnly) {
  auto secrets = std::make_shared<MemorySecretStore>();
  secrets->setUnavailable(true);
  BackendClient* client = signedInClient(server_, "ben@example.test", &owner_, secrets);
  EXPECT_TRUE(client->session());
  EXPECT_EQ(logged_.filter("no secret service answers").size(), 1);

  BackendClient next(server_.config(), secrets);
  finish(next.start());
  EXPECT_FALSE(next.session());
}

TEST_F(BackendClientTest, AnAccessTokenTheServiceNoLongerTakesIsRefreshedAndTheCallRepeated) {
  auto secrets = std::make_shared<MemorySecretStore>();
  BackendClient* client = signedInClient(server_, "cy@example.test", &owner_, secrets);
  // Added after the sign-in, so the list holds just what the expired token causes.
  client->onAuthStateChange([this](const AuthChange& ch) { events_.push_back(ch.event); });
  const QString before = client->session()->accessToken;
  server_.expireAccessTokens();

  // The caller sees an ordinary result: the refused request, the refresh and the repeated request
  // all happen behind this one future.
  const ojson rows = valueOf(client->select("user_docs", "data,version", {{"doc", "eq", "notes"}}));
  EXPECT_TRUE(rows.is_array());
  EXPECT_NE(client->session()->accessToken, before);
  EXPECT_EQ(events_, std::vector<AuthEvent>{AuthEvent::tokenRefreshed});
  // One refresh is enough; a second token request would mean that the new token was not used for
  // the repeat.
  EXPECT_EQ(server_.requests("POST /auth/v1/token"), 1);

  // The rotated session is what a later start finds.
  BackendClient next(server_.config(), secrets);
  finish(next.start());
  EXPECT_EQ(next.session()->accessToken, client->session()->accessToken);
}

// A refused refresh token cannot be recovered from, so besides failing the call the client drops
// its session and announces signedOut, once.
TEST_F(BackendClientTest, ARefusedRefreshTokenEndsTheSession) {
  BackendClient* client = signedInClient(server_, "di@example.test", &owner_);
  client->onAuthStateChange([this](const AuthChange& ch) { events_.push_back(ch.event); });
  server_.revokeRefreshTokens();
  const auto e = settle(client->refreshSession());
  EXPECT_TRUE(e);
  EXPECT_FALSE(client->session());
  EXPECT_EQ(events_, std::vector<AuthEvent>{AuthEvent::signedOut});
}

TEST_F(BackendClientTest, TheProviderCallbackIsExchangedWithItsPkceVerifierOnce) {
  BackendClient client(server_.config(), std::make_shared<MemorySecretStore>());
  QUrl opened;
  // Catches the address instead of opening a browser; returning true reports it as opened, which
  // is the value that signInWithOAuth() passes on.
  client.setUrlOpener([&opened](const QUrl& u) {
    opened = u;
    return true;
  });
  finish(client.start());
  EXPECT_TRUE(valueOf(client.signInWithOAuth("apple", "veltrisa://login-callback")));
  const QUrlQuery q(opened);
  EXPECT_EQ(opened.path(), "/auth/v1/authorize");
  EXPECT_EQ(q.queryItemValue("provider"), "apple");
  // The address sits percent-encoded inside the query, so it is fully decoded before the
  // comparison.
  EXPECT_EQ(q.queryItemValue("redirect_to", QUrl::FullyDecoded), "veltrisa://login-callback");
  EXPECT_EQ(q.queryItemValue("code_challenge_method"), "s256");

  // Plays the provider's part: approves the captured request for this user and answers with the
  // callback address carrying the code.
  const QUrl callback(server_.approve(opened, "eve@example.test"));
  EXPECT_TRUE(callback.toString().startsWith("veltrisa://login-callback?code="));
  const Session s = valueOf(client.exchangeCodeFromCallback(callback));
  EXPECT_EQ(s.user.email, QStringLiteral("eve@example.test"));
  // The verifier is used up: the same callback again is refused without a request.
  const int before = server_.requests("POST /auth/v1/token");
  EXPECT_TRUE(settle(client.exchangeCodeFromCallback(callback)));
  // The unchanged count proves that the refusal happens in the client, before anything is sent.
  EXPECT_EQ(server_.requests("POST /auth/v1/token"), before);
}

// The code is approved for the first address and so is bound to the first challenge, but by then
// the client holds the verifier of the second. The service finds the mismatch, and no session
// results.
TEST_F(BackendClientTest, AVerifierThatDoesNotMatchTheChallengeIsRefused) {
  BackendClient client(server_.config(), std::make_shared<MemorySecretStore>());
  finish(client.start());
  const QUrl first = client.authorizeUrl("google", "veltrisa://login-callback");
  client.authorizeUrl("google", "veltrisa://login-callback");  // a newer attempt replaces the verifier
  const auto e = settle(client.exchangeCodeFromCallback(QUrl(server_.approve(first, "fay@example.test"))));
  EXPECT_TRUE(whatOf(e).contains("bad_code_verifier")) << whatOf(e).toStdString();
  EXPECT_FALSE(client.session());
}

TEST_F(BackendClientTest, OneUserNeverReadsAnotherUsersRows) {
  BackendClient* a = signedInClient(server_, "gus@example.test", &owner_);
  BackendClient* b = signedInClient(server_, "hal@example.test", &owner_);
  // p_version is the version the writer last saw, 0 for a row that does not exist yet. The same
  // call serves both users, and each gets 1 back, so b's write did not meet the row of a.
  const ojson put = {{"p_doc", "notes"}, {"p_data", {{"secret", "of gus"}}}, {"p_version", 0}};
  EXPECT_EQ(valueOf(a->rpc("put_doc", put)), ojson(1));

  EXPECT_EQ(valueOf(b->select("user_docs", "data,version", {{"doc", "eq", "notes"}})), ojson::array());
  EXPECT_EQ(valueOf(b->rpc("put_doc", put)), ojson(1));  // b's own row, its own versions
  const ojson rows = valueOf(a->select("user_docs", "data,version", {{"doc", "eq", "notes"}}));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["data"]["secret"], "of gus");
  // A filter value travels as one value, whatever it holds.
  EXPECT_EQ(valueOf(a->select("user_docs", "data,version", {{"doc", "eq", "notes&doc=eq.x"}})), ojson::array());
}

// The write goes through when the given version equals the stored one, and answers with the next.
// The first 0 creates version 1, the second 0 is stale and gives null, and 1 then leads to 2. A
// stale write is thus a normal answer, not a failed future.
TEST_F(BackendClientTest, PutDocRefusesAStaleVersion) {
  BackendClient* a = signedInClient(server_, "ida@example.test", &owner_);
  auto put = [a](qint64 v) { return valueOf(a->rpc("put_doc", {{"p_doc", "review"}, {"p_data", ojson::object()}, {"p_version", v}})); };
  EXPECT_EQ(put(0), ojson(1));
  EXPECT_EQ(put(0), ojson(nullptr));
  EXPECT_EQ(put(1), ojson(2));
}

TEST_F(BackendClientTest, DataCallsNeedASessionAndAnUnreachableServiceIsAConnectionFailure) {
  BackendClient idle(server_.config(), std::make_shared<MemorySecretStore>());
  finish(idle.start());
  const auto none = settle(idle.rpc("put_doc", ojson::object()));
  ASSERT_TRUE(none);
  // Rethrown to get at the kind of the error. An exception of another type is not caught here and
  // fails the test.
  try {
    std::rethrow_exception(none);
  } catch (const BackendError& e) {
    EXPECT_EQ(e.kind(), BackendError::Kind::noSession);
  }
  // Signed in while the server still answers, so the failure below comes from the connection and
  // not from a lacking session.
  BackendClient* a = signedInClient(server_, "jo@example.test", &owner_);
  server_.stop();
  const auto gone = settle(a->select("user_docs", "data,version", {{"doc", "eq", "notes"}}));
  ASSERT_TRUE(gone);
  try {
    std::rethrow_exception(gone);
  } catch (const BackendError& e) {
    EXPECT_TRUE(e.isConnectionFailure()) << e.what();
  }
}

}  // namespace
