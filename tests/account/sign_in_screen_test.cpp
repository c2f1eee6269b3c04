// The sign-in page and the account card over the stand-in backend.
#include <gtest/gtest.h>

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include "app/shell/root_navigator.h"
#include "app/shell/theme.h"
#include "app/userdata/account_card_state.h"
#include "app/userdata/account_state.h"
#include "app/userdata/account_sync.h"
#include "app/userdata/sign_in_screen_state.h"
#include "fakes.h"
#include "helpers.h"
#include "support/screen.h"

using namespace veltrisa;
using veltrisa::testing::finish;
using veltrisa::testing::StandInBackend;
using veltrisa::testing::waitUntil;

namespace {

TEST(SignInChecks, EmailAndCodeShapes) {
  const std::vector<std::pair<QString, bool>> emails = {
      {"ada@example.org", true}, {"a@b.co", true},  {"ada@example", false}, {"@example.org", false},
      {"ada @example.org", false}, {"", false},     {"ada@@example.org", false}};
  for (const auto& [text, ok] : emails) EXPECT_EQ(isValidEmail(text), ok) << text.toStdString();
  const std::vector<std::pair<QString, bool>> codes = {{"123456", true},  {"12345678", true}, {"1234567", false},
                                                       {"123456789", false}, {"12345a", false}, {"", false}};
  for (const auto& [text, ok] : codes) EXPECT_EQ(isValidOtp(text), ok) << text.toStdString();
}

class SignInFlow : public ::testing::Test {
 protected:
  AccountState* newState() {
    auto* state = new AccountState(
        new AccountService(server.config(), std::make_shared<backend::MemorySecretStore>(), &owner), &owner);
    finish(state->start());
    return state;
  }
  StandInBackend server;
  QObject owner;
};

TEST_F(SignInFlow, ACodeSignsInAndTheErrorsShowTheirTexts) {
  AccountState* account = newState();
  SignInScreenState page(*account);
  int closedWithUser = 0;
  QObject::connect(&page, &SignInScreenState::signedIn, [&] { ++closedWithUser; });

  page.setEmail("not-an-address");
  page.sendCode();
  EXPECT_EQ(page.errorText(), "Enter your email address.");
  EXPECT_FALSE(page.busy());
  EXPECT_EQ(server.requests("POST /auth/v1/otp"), 0) << "no request for a malformed address";

  page.setEmail("  ada@example.test ");
  page.sendCode();
  EXPECT_TRUE(page.busy());
  ASSERT_TRUE(waitUntil([&] { return !page.busy(); }));
  ASSERT_TRUE(page.codeSent()) << page.errorText().toStdString();
  EXPECT_EQ(page.codeSentText(), "We sent a 6-digit code to ada@example.test. It expires in 15 minutes.");
  page.setEmail("other@example.test");
  EXPECT_EQ(page.email(), "  ada@example.test ") << "the address is read-only in the code step";

  page.setCode("12a34");  // the field keeps digits only
  EXPECT_EQ(page.code(), "1234");
  page.verify();
  EXPECT_EQ(page.errorText(), "That code didn’t work. Check it or send a new one.");

  page.setCode(server.codeFor("ada@example.test") == "000000" ? "111111" : "000000");
  page.verify();
  ASSERT_TRUE(waitUntil([&] { return !page.busy(); }));
  EXPECT_EQ(page.errorText(), "That code didn’t work. Check it or send a new one.");
  EXPECT_TRUE(page.codeSent()) << "a failed check stays in the code step";

  page.setCode(server.codeFor("ada@example.test"));
  page.verify();
  ASSERT_TRUE(waitUntil([&] { return closedWithUser > 0; }));
  EXPECT_TRUE(account->signedIn());
}

TEST_F(SignInFlow, TooManyTriesAndOfflineHaveTheirOwnTexts) {
  AccountState* account = newState();
  server.otpLimit = 0;
  SignInScreenState page(*account);
  page.setEmail("ada@example.test");
  page.sendCode();
  ASSERT_TRUE(waitUntil([&] { return !page.busy(); }));
  EXPECT_EQ(page.errorText(), "Too many tries. Wait a few minutes, then try again.");
  EXPECT_FALSE(page.codeSent());

  server.stop();
  page.sendCode();
  ASSERT_TRUE(waitUntil([&] { return !page.busy(); }, 20000));
  EXPECT_EQ(page.errorText(), "You’re offline. Connect to the internet and try again.");
}

TEST_F(SignInFlow, ProvidersFollowTheProbe) {
  server.settingsAnswer = R"({"external":{"apple":false,"google":false,"email":true}})";
  {
    SignInScreenState page(*newState());
    ASSERT_TRUE(waitUntil([&] { return server.requests("GET /auth/v1/settings") > 0; }));
    QTest::qWait(50);
    EXPECT_FALSE(page.showApple());
    EXPECT_FALSE(page.showDivider());
  }
  server.settingsAnswer = R"({"external":{"apple":true,"google":false,"email":true}})";
  SignInScreenState page(*newState());
  ASSERT_TRUE(waitUntil([&] { return page.showApple(); }));
  EXPECT_TRUE(page.showDivider());
  EXPECT_FALSE(page.showGoogle());
}

// A build without a backend says so on the card from the start; nothing opens the sign-in.
TEST_F(SignInFlow, WithoutABackendTheCardSaysAccountsAreUnavailable) {
  auto* account = new AccountState(
      new AccountService(backend::BackendConfig{}, std::make_shared<backend::MemorySecretStore>(), &owner), &owner);
  AccountCardState card(*account, nullptr);
  EXPECT_FALSE(card.available()) << "before start: no address and no key";
  EXPECT_EQ(card.title(), "Accounts aren’t available");
  EXPECT_TRUE(card.status().contains("stays on this device"));
  int opened = 0;
  QObject::connect(&RootNavigator::instance(), &RootNavigator::pushRequested, &owner, [&] { ++opened; });
  card.openSignIn();
  QCoreApplication::processEvents();
  EXPECT_EQ(opened, 0);
  QFuture<void> started = account->start();
  ASSERT_TRUE(veltrisa::testing::waitFor(started));
  EXPECT_TRUE(started.isFinished());
  EXPECT_FALSE(card.available());

  // With a backend the card invites a sign-in.
  AccountCardState working(*newState(), nullptr);
  EXPECT_TRUE(working.available());
}

TEST_F(SignInFlow, AccountCardStates) {
  AccountState* account = newState();
  AccountCardState signedOut(*account, nullptr);
  EXPECT_FALSE(signedOut.signedIn());
  EXPECT_EQ(signedOut.title(), "Sign in to save across devices");

  finish(account->sendCode("ada@example.test"));
  finish(account->verifyCode("ada@example.test", server.codeFor("ada@example.test")));
  veltrisa::testing::FakeStore notes;
  veltrisa::testing::ManualClock clock;
  auto prefs = std::make_shared<prefs::MemoryPreferenceStore>();
  AccountSync sync({notes.domain("notes", std::nullopt, true)}, prefs,
                   [account] { return account->service().client(); }, &clock);
  AccountCardState card(*account, &sync);
  EXPECT_EQ(card.title(), "Signed in as ada@example.test");
  EXPECT_EQ(card.status(), "Synced");
  finish(sync.start(account->user()->id));
  EXPECT_EQ(card.status(), "Synced");
  EXPECT_TRUE(card.canSyncNow());

  server.hangDocs = true;
  QFuture<void> run = sync.enqueueRun();
  ASSERT_TRUE(waitUntil([&] { return sync.state() == AccountSyncState::syncing; }));
  EXPECT_EQ(card.status(), "Syncing…");
  EXPECT_FALSE(card.canSyncNow());
  server.stop();
  ASSERT_TRUE(waitUntil([&] { return run.isFinished(); }, 30000));
  EXPECT_EQ(card.status(), "Offline: changes sync when you’re back online.");
}

// The real page under the virtual display: it opens in the e-mail step.
TEST(SignInScreen, OpensInTheEmailStep) {
  QQuickView view;
  ASSERT_TRUE(veltrisa::testing::showScreen(view, QUrl("qrc:/Veltrisa/App/SignInScreen.qml"), {900, 700}));
  QTest::qWait(100);
  auto* send = view.rootObject()->findChild<QQuickItem*>("signin_send");
  auto* code = view.rootObject()->findChild<QQuickItem*>("signin_code");
  ASSERT_TRUE(send && code);
  EXPECT_TRUE(send->isVisible());
  EXPECT_FALSE(code->isVisible());
  view.grabWindow().save(veltrisa::testing::screenshotPath("sign-in.png"));
}

}  // namespace
