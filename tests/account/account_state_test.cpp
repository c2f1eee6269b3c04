// The account state and service against the stand-in backend: sign-in by code and by
// provider, the auth-state stream, sign-out and deletion, the failure mapping, and the
// providers probe.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QUrlQuery>

#include "app/shell/startup.h"
#include "app/userdata/account_state.h"
#include "helpers.h"
#include "platform/links/link_intake.h"
#include "platform/log/log.h"

using namespace veltrisa;
using backend::BackendError;
using K = BackendError::Kind;
using veltrisa::testing::finish;
using veltrisa::testing::settle;
using veltrisa::testing::StandInBackend;
using veltrisa::testing::valueOf;
using veltrisa::testing::waitUntil;
using veltrisa::testing::whatOf;

namespace {

// Maps the failure that a settled call left behind. A null pointer means the call succeeded: that
// fails the test, but a default error is returned so that the remaining checks still run.
AccountError accountErrorIn(std::exception_ptr e) {
  EXPECT_TRUE(e);
  return e ? accountErrorOf(e) : AccountError{};
}

// Gives each test its own backend and records what the account code reports: log lines, change
// notifications and the users sent to auth listeners. The log sink and the link intake are shared
// by the process, so TearDown() has to detach them from the test.
class AccountStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log::setSink([this](const QString& l) { logged_ << l; });
  }
  void TearDown() override {
    // The sink holds a pointer to this fixture, so a line logged after the test would write into a
    // destroyed object.
    log::setSink({});
    links::LinkIntake::instance().setAuthCallbackHandler({});
  }
  // Builds a state over its own service, both owned by owner_, and hooks up the recorders before
  // start() so that nothing is missed. Without a given store the state gets an empty one in memory
  // and starts signed out; passing the same store twice lets a second state find the first one's
  // session.
  AccountState* newState(backend::BackendConfig config, std::shared_ptr<backend::SecretStore> secrets = nullptr) {
    if (!secrets) secrets = std::make_shared<backend::MemorySecretStore>();
    auto* state = new AccountState(new AccountService(std::move(config), secrets, &owner_), &owner_);
    QObject::connect(state, &AccountState::changed, [this] { ++notified_; });
    state->addAuthListener([this](const MaybeUser& u) { heard_.push_back(u); });
    return state;
  }
  // Runs the whole code sign-in. The order matters: the server has a code to look up for the
  // address once sendCode() has finished.
  AccountState* signedIn(const QString& email) {
    AccountState* s = newState(server_.config());
    finish(s->start());
    finish(s->sendCode(email));
    finish(s->verifyCode(email, server_.codeFor(email)));
    return s;
  }
  StandInBackend server_;
  // Declared after server_, so it is destroyed first, and the states and services it owns go while
  // the server still exists.
  QObject owner_;
  QStringList logged_;
  // Both this count and heard_ add up over all the states a test makes with newState().
  int notified_ = 0;
  std::vector<MaybeUser> heard_;
};

// Each row pairs a failure with the kind and message expected of it. Several rows would fit more
// than one kind, so they pin down which check wins as well as what each check accepts.
TEST(AccountErrorMapping, FailuresMapToTheirKindsInOrder) {
  struct Case {
    std::exception_ptr failure;
    AccountErrorKind kind;
    std::optional<QString> message;
  };
  // Builds a sign-in failure from message, code and HTTP status. An empty code with status 0
  // leaves the message text as the sole clue.
  auto auth = [](QString msg, QString code, int status) {
    return std::make_exception_ptr(BackendError(K::auth, msg, code, status));
  };
  // An error that was already mapped must come through unchanged, kind and message both.
  const AccountError passed{AccountErrorKind::tooMany, QStringLiteral("kept")};
  // Status 400 decides nothing by itself: "invalid one-time token" is a bad code, while "invalid
  // input" is other. Sign-in failures keep their bare message, whereas the network and http rows
  // expect the longer form with the error's name around it. For a plain runtime_error the text
  // decides: a failed host lookup is offline, a full disk is other.
  const std::vector<Case> cases = {
      {std::make_exception_ptr(AccountException(passed)), AccountErrorKind::tooMany, QStringLiteral("kept")},
      {auth("Whatever", "otp_expired", 403), AccountErrorKind::badCode, QStringLiteral("Whatever")},
      {auth("Token has EXPIRED", "", 0), AccountErrorKind::badCode, QStringLiteral("Token has EXPIRED")},
      {auth("invalid one-time token", "", 400), AccountErrorKind::badCode, QStringLiteral("invalid one-time token")},
      // the code checks come first: a 429 that says "expired" is a bad code
      {auth("link expired", "", 429), AccountErrorKind::badCode, QStringLiteral("link expired")},
      {auth("slow down", "", 429), AccountErrorKind::tooMany, QStringLiteral("slow down")},
      {auth("no", "over_email_send_rate_limit", 400), AccountErrorKind::tooMany, QStringLiteral("no")},
      {auth("Rate limit reached", "", 0), AccountErrorKind::tooMany, QStringLiteral("Rate limit reached")},
      {auth("invalid input", "", 400), AccountErrorKind::other, QStringLiteral("invalid input")},
      {std::make_exception_ptr(BackendError(K::authFetch, "Connection refused")), AccountErrorKind::offline,
       QStringLiteral("Connection refused")},
      {std::make_exception_ptr(BackendError(K::network, "Host 1.2.3.4 unreachable")), AccountErrorKind::offline,
       QStringLiteral("BackendUnreachable(Host 1.2.3.4 unreachable)")},
      {std::make_exception_ptr(std::runtime_error("Failed host lookup: x")), AccountErrorKind::offline,
       QStringLiteral("Failed host lookup: x")},
      {std::make_exception_ptr(std::runtime_error("disk full")), AccountErrorKind::other, QStringLiteral("disk full")},
      {std::make_exception_ptr(BackendError(K::http, "could not delete", "P0001", 500)), AccountErrorKind::other,
       QStringLiteral("BackendError(500: could not delete, code P0001)")},
  };
  for (const Case& c : cases) {
    const AccountError e = accountErrorOf(c.failure);
    EXPECT_EQ(e.kind, c.kind) << e.toString().toStdString();
    EXPECT_EQ(e.message, c.message) << e.toString().toStdString();
  }
}

TEST_F(AccountStateTest, ACodeSignsInAndRepeatedEventsOfTheSameUserCauseNoWork) {
  AccountState* s = signedIn("ada@example.test");
  ASSERT_TRUE(s->user());
  EXPECT_EQ(s->user()->email, QStringLiteral("ada@example.test"));
  EXPECT_EQ(s->user()->id, server_.userIdOf("ada@example.test"));
  // The stream's signed-in event for the same user arrives after verify set it.
  QCoreApplication::processEvents();
  // Starting without a session and sending the code notify nobody; the one notification is the
  // sign-in itself.
  EXPECT_EQ(notified_, 1);
  EXPECT_EQ(heard_.size(), 1u);

  // A refresh renews the session but not the user, so neither count may move.
  valueOf(s->service().client()->refreshSession());
  QCoreApplication::processEvents();
  EXPECT_EQ(notified_, 1);
  EXPECT_EQ(heard_.size(), 1u);
}

TEST_F(AccountStateTest, CodeFailuresReachTheCallerAsTheirKinds) {
  AccountState* s = newState(server_.config());
  finish(s->start());
  finish(s->sendCode("  bo@example.test "));  // trimmed
  EXPECT_FALSE(server_.codeFor("bo@example.test").isEmpty());
  // A wrong code is refused by the server, and the address can still be verified afterwards with
  // the issued one.
  EXPECT_EQ(accountErrorIn(settle(s->verifyCode("bo@example.test", "000000"))).kind, AccountErrorKind::badCode);

  // Here the code is right but the answer carries no session. That still counts as a bad code,
  // with no message since the server gave no error text, and nobody is signed in.
  server_.verifyWithoutSession = true;
  const AccountError noUser = accountErrorIn(settle(s->verifyCode("bo@example.test", server_.codeFor("bo@example.test"))));
  EXPECT_EQ(noUser.kind, AccountErrorKind::badCode);
  EXPECT_EQ(noUser.message, std::nullopt);
  EXPECT_FALSE(s->user());

  // With no sends left the next request is refused as too many.
  server_.otpLimit = 0;
  EXPECT_EQ(accountErrorIn(settle(s->sendCode("bo@example.test"))).kind, AccountErrorKind::tooMany);
  // Comes last, because nothing after it could reach the server.
  server_.stop();
  EXPECT_EQ(accountErrorIn(settle(s->sendCode("bo@example.test"))).kind, AccountErrorKind::offline);
}

TEST_F(AccountStateTest, AProviderSignInCompletesThroughTheLinkIntakeOnly) {
  AccountState* s = newState(server_.config());
  QUrl opened;
  // Catches the address instead of opening a browser; returning true reports that it was opened.
  s->service().setUrlOpener([&opened](const QUrl& u) {
    opened = u;
    return true;
  });
  finish(s->start());
  // The router receives the links that are not sign-in callbacks, so this list has to stay empty.
  QStringList routed;
  links::LinkIntake::instance().setRouter([&routed](const QString& l) { routed << l; });

  EXPECT_TRUE(valueOf(s->signInWith(SignInMethod::google)));
  EXPECT_EQ(QUrlQuery(opened).queryItemValue("provider"), "google");
  EXPECT_FALSE(s->user());  // the user arrives with the callback
  // Plays the provider's part: approves the request that was opened and returns the callback link
  // that would come back to the app.
  const QString callback = server_.approve(opened, "cy@example.test");
  links::LinkIntake::instance().deliver(callback);
  // Delivering the link merely starts the rest of the sign-in, so the user has to be waited for.
  ASSERT_TRUE(waitUntil([s] { return s->user().has_value(); }));
  EXPECT_EQ(s->user()->email, QStringLiteral("cy@example.test"));
  EXPECT_TRUE(routed.isEmpty());
  // The code in the callback can be exchanged for a session, so it must not show up in any log
  // line.
  const QString code = QUrlQuery(QUrl(callback)).queryItemValue("code");
  for (const QString& l : logged_) EXPECT_FALSE(l.contains(code));
  // The router refers to the local list, which ends with this test.
  links::LinkIntake::instance().setRouter({});
}

// Two states share one secret store: the first signs in and leaves its session there, and the
// second has the same user after start() alone, without a code.
TEST_F(AccountStateTest, AStoredSessionSignsInAtStart) {
  auto secrets = std::make_shared<backend::MemorySecretStore>();
  AccountState* first = newState(server_.config(), secrets);
  finish(first->start());
  finish(first->sendCode("di@example.test"));
  finish(first->verifyCode("di@example.test", server_.codeFor("di@example.test")));

  AccountState* second = newState(server_.config(), secrets);
  finish(second->start());
  ASSERT_TRUE(second->user());
  EXPECT_EQ(second->user()->id, first->user()->id);
}

TEST_F(AccountStateTest, SignOutClearsTheUserEvenWhenTheBackendFails) {
  AccountState* s = signedIn("eve@example.test");
  server_.failLogout = true;
  // A null result means that signOut() reported no failure to its caller; the backend's refusal
  // shows up as one log line instead.
  EXPECT_FALSE(settle(s->signOut()));
  EXPECT_FALSE(s->user());
  EXPECT_FALSE(s->service().client()->session());
  EXPECT_EQ(logged_.filter(QRegularExpression("^Account: sign-out ")).size(), 1);
  ASSERT_FALSE(heard_.empty());
  // Listeners hear of the sign-out as an empty user.
  EXPECT_EQ(heard_.back(), std::nullopt);
}

TEST_F(AccountStateTest, DeletionDeletesTheAccountAndAFailedOneLeavesTheUserSignedIn) {
  AccountState* s = signedIn("fay@example.test");
  // Copied now, since the user is gone once the deletion succeeds but the row still has to be
  // looked up.
  const QString uid = s->user()->id;
  // Gives the account stored data, so the test can tell whether deletion reaches the user's rows
  // too.
  server_.setRow(uid, "notes", {{"items", backend::ojson::object()}}, 3);

  // A refused deletion must change nothing: the user stays signed in and the row stays in place.
  server_.failDelete = true;
  const AccountError e = accountErrorIn(settle(s->deleteAccount()));
  EXPECT_EQ(e.kind, AccountErrorKind::other);
  EXPECT_TRUE(s->user());
  EXPECT_TRUE(server_.row(uid, "notes"));

  server_.failDelete = false;
  finish(s->deleteAccount());
  EXPECT_FALSE(s->user());
  EXPECT_FALSE(server_.row(uid, "notes"));
  EXPECT_FALSE(server_.hasUser("fay@example.test"));
}

TEST_F(AccountStateTest, WithoutABackendStartFailsOnceAndStartUpLogsItOnce) {
  // An empty configuration has no backend address, so start() has nothing to connect to.
  AccountState* s = newState({});
  startup::Plan plan;
  plan.startAccount = [s] { return s->start(); };
  // The start-up as a whole succeeds although its account step fails.
  finish(startup::startApp(plan));
  EXPECT_EQ(logged_.filter("Account: not available (no backend address configured)").size(), 1);
  // The shorter text also matches the line counted above, so a total of one rules out a second
  // line giving another reason.
  EXPECT_EQ(logged_.filter("Account: not available").size(), 1);
  EXPECT_FALSE(s->user());
  EXPECT_FALSE(settle(s->start()));  // later starts do nothing
  // A missing configuration is not reported as offline, which is kept for a backend that can't be
  // reached.
  EXPECT_EQ(accountErrorIn(settle(s->sendCode("x@example.test"))).kind, AccountErrorKind::other);
}

// Email is offered whatever the answer. The string "true" does not count as a yes, and in that row
// Google goes along with Apple. A missing or misshapen "external", or an answer that isn't JSON,
// leaves email alone.
TEST_F(AccountStateTest, TheProvidersProbeOffersGoogleOnlyWithApple) {
  struct Case {
    QByteArray answer;
    QList<SignInMethod> methods;
  };
  using M = SignInMethod;
  const std::vector<Case> cases = {
      {R"({"external":{"apple":false,"google":true}})", {M::email}},
      {R"({"external":{"apple":true,"google":true}})", {M::email, M::apple, M::google}},
      {R"({"external":{"apple":true}})", {M::email, M::apple}},
      {R"({"disable_signup":false})", {M::email}},
      {R"({"external":{"apple":"true","google":true}})", {M::email}},
      {R"({"external":[true]})", {M::email}},
      {R"([1,2])", {M::email}},
      {R"(<html>)", {M::email}},
  };
  for (const Case& c : cases) {
    server_.settingsAnswer = c.answer;
    // A new service for each row, because a service keeps the first answer it gets and would
    // repeat it for the rows that follow.
    AccountService service(server_.config(), std::make_shared<backend::MemorySecretStore>());
    EXPECT_EQ(valueOf(service.fetchSignInMethods()), c.methods) << c.answer.toStdString();
  }
  AccountService unconfigured({}, std::make_shared<backend::MemorySecretStore>());
  EXPECT_EQ(valueOf(unconfigured.fetchSignInMethods()), QList<SignInMethod>{M::email});
}

TEST_F(AccountStateTest, ASlowProbeGivesEmailAndTheNextRequestProbesAgain) {
  AccountService service(server_.config(), std::make_shared<backend::MemorySecretStore>());
  server_.hangSettings = true;
  // The server holds back its answer, so the limit of 50 runs out and email alone is returned.
  // That fallback must not be kept as if it were the answer.
  EXPECT_EQ(valueOf(service.fetchSignInMethods(50)), QList<SignInMethod>{SignInMethod::email});
  server_.hangSettings = false;
  const auto methods = valueOf(service.fetchSignInMethods(5000));
  // Email, Apple and Google: more than the fallback, so this result came from a real answer.
  EXPECT_EQ(methods.size(), 3);
  // Once it answered, the answer is kept.
  EXPECT_EQ(valueOf(service.fetchSignInMethods(5000)), methods);
  // The probe that timed out and the one that was answered; the third call sent no request.
  EXPECT_EQ(server_.requests("GET /auth/v1/settings"), 2);
}

}  // namespace
