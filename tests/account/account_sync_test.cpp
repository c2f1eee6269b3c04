// The cloud sync over fake domains against the stand-in backend: merging runs, two
// devices converging, conflicts, offline, the debounce, the stored state, and the account
// card's sign-out and deletion flows.
#include <gtest/gtest.h>

#include "app/userdata/account_sync.h"
#include "fakes.h"
#include "helpers.h"
#include "platform/engine/ui_binding.h"
#include "platform/log/log.h"

using namespace veltrisa;
using veltrisa::testing::FakeStore;
using veltrisa::testing::finish;
using veltrisa::testing::ManualClock;
using veltrisa::testing::settle;
using veltrisa::testing::signedInClient;
using veltrisa::testing::StandInBackend;
using veltrisa::testing::valueOf;
using veltrisa::testing::waitUntil;
using veltrisa::testing::whatOf;

namespace {

// One device: its own client, stores, preferences and sync.
struct Device {
  // Owned by the QObject passed to the constructor, so that owner must outlive the device.
  backend::BackendClient* client = nullptr;
  FakeStore notes, views;
  std::shared_ptr<prefs::MemoryPreferenceStore> prefs = std::make_shared<prefs::MemoryPreferenceStore>();
  // Declared last so that it is destroyed first: its domains hold callbacks that point into notes
  // and views, and it reads client through the device.
  std::unique_ptr<AccountSync> sync;

  // The notes domain leaves its debounce unset and has a merge callback that FakeStore counts
  // apart from imports. The views domain has neither: it waits 20 s after a change and takes
  // remote documents through importDoc() alone. Being second in the list, views is synced after
  // notes.
  Device(StandInBackend& server, const QString& email, ManualClock& clock, QObject* owner, bool withViews = false) {
    client = signedInClient(server, email, owner);
    std::vector<SyncDomain> domains{notes.domain("notes", std::nullopt, true)};
    if (withViews) domains.push_back(views.domain("views", 20000ms));
    sync = std::make_unique<AccountSync>(std::move(domains), prefs, [this] { return client; }, &clock);
  }
  QString uid() const { return client->session()->user.id; }
};

class AccountSyncTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log::setSink([this](const QString& l) { logged_ << l; });
  }
  // The sink captures the fixture, so it is replaced before the members it writes to are
  // destroyed.
  void TearDown() override { log::setSink({}); }
  StandInBackend server_;
  ManualClock clock_;
  QObject owner_;
  QStringList logged_;
};

// The stamps decide the outcome: "heart" is written at 10 on a and at 5 on b, so a's text wins on
// both devices although b syncs later, while "lung" exists on b alone and is carried over. The row
// goes to version 1 with a's first run and to 2 with b's merged write; a's second run then imports
// that result.
TEST_F(AccountSyncTest, TwoDevicesOfOneUserMergeTheirDataAndConverge) {
  Device a(server_, "ada@example.test", clock_, &owner_);
  Device b(server_, "ada@example.test", clock_, &owner_);
  a.notes.put("heart", "a's note", 10);
  b.notes.put("lung", "b's note", 20);
  b.notes.put("heart", "b's older note", 5);

  finish(a.sync->start(a.uid()));
  EXPECT_EQ(valueOf(a.sync->fetchDoc("notes"))->version, 1);
  finish(b.sync->start(b.uid()));  // first run: merges the account's copy, never replaces
  EXPECT_EQ(b.notes.merges, 1);
  finish(a.sync->enqueueRun());
  EXPECT_EQ(a.notes.imports, 1);

  EXPECT_TRUE(sameJson(a.notes.exportDoc(), b.notes.exportDoc()));
  EXPECT_EQ(a.notes.items["heart"]["v"], "a's note");
  EXPECT_EQ(a.notes.items["lung"]["v"], "b's note");
  const auto row = server_.row(a.uid(), "notes");
  ASSERT_TRUE(row);
  EXPECT_TRUE(sameJson((*row)["data"], a.notes.exportDoc()));
  EXPECT_EQ((*row)["version"], 2);
  EXPECT_EQ(a.sync->state(), AccountSyncState::idle);
  // Compared as text, so the key order and the absence of spaces in the stored JSON count too.
  EXPECT_EQ(a.prefs->getString("sync.account.v1"),
            QStringLiteral(R"({"uid":"%1","merged":true,"versions":{"notes":2}})").arg(a.uid()));

  // In step: a further run writes nothing.
  const int puts = server_.puts("notes");
  finish(a.sync->enqueueRun());
  finish(b.sync->enqueueRun());
  EXPECT_EQ(server_.puts("notes"), puts);
}

// The put counter includes refused writes: one conflict gives a refused put and an accepted one,
// two in all. The version held afterwards is 2, where an undisturbed first write ends at 1.
TEST_F(AccountSyncTest, AConflictReadsMergesAndWritesAgain) {
  Device a(server_, "bo@example.test", clock_, &owner_);
  a.notes.put("x", 1, 1);
  server_.conflicts = 1;
  finish(a.sync->start(a.uid()));
  EXPECT_EQ(server_.puts("notes"), 2);
  EXPECT_EQ(a.sync->state(), AccountSyncState::idle);
  EXPECT_EQ(a.sync->versions().at("notes"), 2);
}

TEST_F(AccountSyncTest, WritesThatKeepConflictingEndTheRunAfterFourAttempts) {
  Device a(server_, "cy@example.test", clock_, &owner_, true);
  a.notes.put("x", 1, 1);
  // Far more conflicts than one run can use up, so the run ends through its own limit and not
  // because the server gives in.
  server_.conflicts = 100;
  EXPECT_EQ(whatOf(settle(a.sync->start(a.uid()))), "sync of notes kept conflicting");
  EXPECT_EQ(server_.puts("notes"), 4);
  EXPECT_EQ(server_.reads("views"), 0);  // later domains wait for the next run
  EXPECT_EQ(a.sync->state(), AccountSyncState::error);
  EXPECT_EQ(a.sync->lastError(), QStringLiteral("sync of notes kept conflicting"));
  EXPECT_TRUE(logged_.contains("AccountSync: sync of notes kept conflicting"));
  // A failed run stores nothing and keeps the merge pending, so the next run still merges the
  // account's copy instead of replacing local data.
  EXPECT_FALSE(a.prefs->contains("sync.account.v1"));
  EXPECT_TRUE(a.sync->mergePending());
}

TEST_F(AccountSyncTest, AnUnreachableBackendIsOfflineWithoutAMessage) {
  Device a(server_, "di@example.test", clock_, &owner_);
  server_.stop();
  // The run's future does fail; just the visible state stays quiet, with offline instead of error
  // and no message to show.
  EXPECT_TRUE(settle(a.sync->start(a.uid())));
  EXPECT_EQ(a.sync->state(), AccountSyncState::offline);
  EXPECT_EQ(a.sync->lastError(), std::nullopt);
}

// Walks through stored strings that must be accepted or ignored. For the right user a version of
// 7.9 is read as 7 and the non-numeric one is dropped, leaving {"notes": 7}. A foreign uid or text
// that is not JSON counts as no state at all: merge pending, no versions.
TEST_F(AccountSyncTest, TheStoredStateCountsOnlyForItsOwnUser) {
  struct Case {
    QString stored;
    bool mergePending;
    std::map<QString, qint64> versions;
  };
  Device a(server_, "eve@example.test", clock_, &owner_);
  const QString uid = a.uid();
  const std::vector<Case> cases = {
      {QStringLiteral(R"({"uid":"someone-else","merged":true,"versions":{"notes":7}})"), true, {}},
      {QStringLiteral(R"({"uid":"%1","merged":true,"versions":{"notes":7.9,"views":"x"}})").arg(uid), false, {{"notes", 7}}},
      {QStringLiteral(R"({"uid":"%1","merged":false})").arg(uid), true, {}},
      {QStringLiteral("not json"), true, {}},
  };
  for (const Case& c : cases) {
    // Leaves the started state of the previous case before its string is replaced, so each start()
    // has to read the new one.
    a.sync->stop();
    a.prefs->setString("sync.account.v1", c.stored);
    QFuture<void> run = a.sync->start(uid);  // the stored state is read before the run starts
    EXPECT_EQ(a.sync->mergePending(), c.mergePending) << c.stored.toStdString();
    EXPECT_EQ(a.sync->versions(), c.versions) << c.stored.toStdString();
    // settle() and not finish(), since the outcome of the run does not matter here. It just has to
    // be over before the next case begins.
    settle(run);
  }
}

// Both orders of the two debounces are tried. With notes first, the views change at t0 + 1000
// would be due at t0 + 21000, so t0 + 3000 stands. With views first, due at t1 + 20000, the notes
// change at t1 + 5000 pulls the run forward to t1 + 8000.
TEST_F(AccountSyncTest, TheDebounceKeepsTheEarlierDueTimeAndIgnoresImports) {
  Device a(server_, "fay@example.test", clock_, &owner_, true);
  finish(a.sync->start(a.uid()));
  const qint64 t0 = clock_.now;

  a.notes.put("n", 1, 1);
  clock_.advance(1000);
  a.views.put("v", 1, 1);
  EXPECT_EQ(a.sync->due(), t0 + 3000);  // notes then views: one run 3 s after the notes change

  const int reads = server_.reads("notes");
  // Reaches t0 + 3000 exactly. The timer fires inside advance(), but the requests need the event
  // loop, hence the wait below.
  clock_.advance(2000);
  EXPECT_EQ(a.sync->due(), std::nullopt);
  // Both conditions are needed: the state may still be idle before the run begins, and the read is
  // counted before the run has finished. One more read also shows that the two changes shared a
  // single run.
  ASSERT_TRUE(waitUntil([&] { return a.sync->state() == AccountSyncState::idle && server_.reads("notes") == reads + 1; }));

  const qint64 t1 = clock_.now;
  a.views.put("v", 2, 2);
  EXPECT_EQ(a.sync->due(), t1 + 20000);
  clock_.advance(5000);
  a.notes.put("n", 2, 2);
  EXPECT_EQ(a.sync->due(), t1 + 8000);  // views then notes 5 s later: 3 s after the notes change
  clock_.advance(3000);
  ASSERT_TRUE(waitUntil([&] { return a.sync->state() == AccountSyncState::idle && server_.reads("notes") == reads + 2; }));

  // Another device's change is imported here; the import's own notification schedules nothing.
  Device b(server_, "fay@example.test", clock_, &owner_, true);
  b.notes.put("other", 1, 99);
  finish(b.sync->start(b.uid()));
  finish(a.sync->enqueueRun());
  EXPECT_EQ(a.notes.items["other"]["v"], 1);
  // The store did emit changed() when the import altered it, so an empty due time means the sync
  // told its own import from a user's edit.
  EXPECT_EQ(a.sync->due(), std::nullopt);
}

TEST_F(AccountSyncTest, ThePeriodicRunAndTheLifecycleHooks) {
  Device a(server_, "gus@example.test", clock_, &owner_);
  // This account gets its user by hand and has an empty service configuration; the traffic in this
  // test goes through the client of device a.
  AccountState account(new AccountService({}, std::make_shared<backend::MemorySecretStore>(), &owner_));
  account.setUser(AccountUser{a.uid(), std::nullopt});
  finish(a.sync->start(a.uid()));
  int flushed = 0;
  const int binding = a.sync->bindLifecycle(account, [&flushed] { ++flushed; });
  auto& ui = engine::UiBinding::ensureInitialized();
  const int reads = server_.reads("notes");

  clock_.advance(AccountSync::kPeriodMs);
  // No store has changed, so the additional read can come from the periodic timer alone.
  ASSERT_TRUE(waitUntil([&] { return server_.reads("notes") == reads + 1 && a.sync->state() == AccountSyncState::idle; }));

  a.notes.put("n", 1, 1);
  ui.handleLifecycle(engine::AppLifecycleState::paused);  // a pending debounced run starts now
  EXPECT_EQ(flushed, 1);
  EXPECT_EQ(a.sync->due(), std::nullopt);
  // The clock has not moved since the change, so it is the paused event that started this run, not
  // the 3 s debounce.
  ASSERT_TRUE(waitUntil([&] { return server_.reads("notes") == reads + 2 && a.sync->state() == AccountSyncState::idle; }));

  ui.handleLifecycle(engine::AppLifecycleState::resumed);
  ASSERT_TRUE(waitUntil([&] { return server_.reads("notes") == reads + 3 && a.sync->state() == AccountSyncState::idle; }));
  // The binding outlives this test, while the registered callback refers to the local flushed;
  // left in place, a later lifecycle event would call into destroyed objects.
  ui.removeLifecycleListener(binding);
}

// The run is stopped before the event loop has turned for it. Its future must still complete, and
// without a failure, or callers waiting on it would hang or report an error for a plain stop.
TEST_F(AccountSyncTest, StoppingDuringARunLeavesStateAndStoredStateAlone) {
  Device a(server_, "hal@example.test", clock_, &owner_);
  QFuture<void> run = a.sync->start(a.uid());
  a.sync->stop();
  EXPECT_FALSE(settle(run));
  EXPECT_EQ(a.sync->state(), AccountSyncState::off);
  EXPECT_FALSE(a.prefs->contains("sync.account.v1"));
}

// The account card's flows over a real account state.
class AccountFlowsTest : public AccountSyncTest {
 protected:
  // Signs in through the account's own code flow, then lets attach() start the sync for that user.
  // Waiting for idle puts the first run behind every test, so a test starts with one read of notes
  // already counted and no run under way.
  void SetUp() override {
    AccountSyncTest::SetUp();
    account_ = new AccountState(new AccountService(server_.config(), std::make_shared<backend::MemorySecretStore>(), &owner_), &owner_);
    finish(account_->start());
    finish(account_->sendCode("ida@example.test"));
    finish(account_->verifyCode("ida@example.test", server_.codeFor("ida@example.test")));
    sync_ = std::make_unique<AccountSync>(std::vector<SyncDomain>{store_.domain("notes")}, prefs_,
                                          [this] { return account_->service().client(); }, &clock_);
    sync_->attach(*account_);
    EXPECT_TRUE(waitUntil([this] { return sync_->state() == AccountSyncState::idle; }));
  }
  AccountState* account_ = nullptr;
  FakeStore store_;
  std::shared_ptr<prefs::MemoryPreferenceStore> prefs_ = std::make_shared<prefs::MemoryPreferenceStore>();
  // Destroyed before store_, which its domain points into, and before the account, whose owner
  // sits in the base fixture.
  std::unique_ptr<AccountSync> sync_;
};

// The clock stands still, so the debounced run for this change cannot fire; the row can hold
// "change" because signing out runs a sync itself.
TEST_F(AccountFlowsTest, SignOutSendsTheLastChangesFirst) {
  store_.put("last", "change", 5);
  finish(sync_->signOutAfterSync(*account_));
  EXPECT_FALSE(account_->user());
  EXPECT_EQ(sync_->state(), AccountSyncState::off);
  // The account has no user any more, so the id is taken from the server.
  const auto row = server_.row(server_.userIdOf("ida@example.test"), "notes");
  ASSERT_TRUE(row);
  EXPECT_EQ((*row)["data"]["items"]["last"]["v"], "change");
}

TEST_F(AccountFlowsTest, SignOutWaitsForAHangingSyncOnlyUntilItsTimeLimit) {
  server_.hangDocs = true;
  QFuture<void> out = sync_->signOutAfterSync(*account_, 5000);
  // Read 1 belongs to SetUp(), read 2 is the one left hanging. Waiting for it makes sure the
  // sign-out is really held up by the sync before the limit is tested.
  ASSERT_TRUE(waitUntil([this] { return server_.reads("notes") == 2; }));
  EXPECT_FALSE(out.isFinished());
  EXPECT_TRUE(account_->user());
  // The limit runs on the manual clock, so exactly these 5000 ms release the sign-out; the hanging
  // request itself is not answered.
  clock_.advance(5000);
  finish(out);
  EXPECT_FALSE(account_->user());
  EXPECT_EQ(sync_->state(), AccountSyncState::off);
}

// The failed attempt must leave the sync running for the same user, shown by a later edit that
// still reaches the server after its debounce. The second attempt succeeds and takes the user, the
// sync and the stored row with it.
TEST_F(AccountFlowsTest, AFailedDeletionKeepsTheAccountSignedInAndSyncing) {
  const QString uid = account_->user()->id;
  server_.failDelete = true;
  const auto e = settle(sync_->deleteAccount(*account_));
  ASSERT_TRUE(e);
  EXPECT_TRUE(whatOf(e).startsWith("AccountError(other: ")) << whatOf(e).toStdString();
  EXPECT_TRUE(account_->user());
  EXPECT_TRUE(sync_->started());
  EXPECT_EQ(sync_->uid(), uid);
  store_.put("after", "failed deletion", 7);
  clock_.advance(AccountSync::kDefaultDebounceMs);
  ASSERT_TRUE(waitUntil([&] {
    const auto row = server_.row(uid, "notes");
    return row && (*row)["data"]["items"].contains("after");
  }));

  server_.failDelete = false;
  // The row can be seen on the server before the client has handled the answer, so the run is
  // allowed to end before the deletion begins.
  ASSERT_TRUE(waitUntil([this] { return sync_->state() == AccountSyncState::idle; }));
  finish(sync_->deleteAccount(*account_));
  EXPECT_FALSE(account_->user());
  EXPECT_FALSE(sync_->started());
  EXPECT_FALSE(server_.row(uid, "notes"));
}

}  // namespace
