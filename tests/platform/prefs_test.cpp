/*
 * Checks the preference stores, the trouble listener, the shared store and method channels through
 * their public calls. The file-backed tests work in a temporary folder and open a second store on
 * the same path, so that what they read comes from disk and not from the first store's memory. The
 * trouble listener and the opener are shared by the whole process, so a test that sets one clears
 * it again before it ends. Channel calls answer through futures, which the last test waits for
 * before it looks at any result.
 */
#include "platform/prefs/preference_store.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/engine/method_channel.h"
#include "support/qt_wait.h"

using namespace veltrisa;

namespace {

// A file that cannot be opened reads as empty, which differs from the damaged bytes, so a missing
// copy fails the comparison.
QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(FilePreferences, KeepTypesAcrossReopen) {
  QTemporaryDir dir;
  const QString path = dir.filePath("preferences.json");
  {
    prefs::FilePreferenceStore s(path);
    ASSERT_TRUE(s.setString("notes.v1", R"({"v":1})"));
    ASSERT_TRUE(s.setBool("app_diagnostics.crash_reports", false));
    ASSERT_TRUE(s.setString("looksBool", "true"));
    ASSERT_TRUE(s.setString("gone", "x"));
    ASSERT_TRUE(s.remove("gone"));
  }
  // The first store has gone out of scope, so its values and the removal must have reached the
  // file to be seen here.
  prefs::FilePreferenceStore s(path);
  EXPECT_EQ(s.getString("notes.v1"), R"({"v":1})");
  EXPECT_EQ(s.getBool("app_diagnostics.crash_reports"), false);
  EXPECT_EQ(s.getString("looksBool"), "true");
  EXPECT_FALSE(s.getBool("looksBool").has_value()) << "a text never reads as a boolean";
  EXPECT_FALSE(s.getString("app_diagnostics.crash_reports").has_value());
  EXPECT_FALSE(s.contains("gone"));
}

TEST(FilePreferences, ADamagedFileIsKeptAsideAndANewOneStarted) {
  QTemporaryDir dir;
  const QString path = dir.filePath("preferences.json");
  const QByteArray damaged("{\"notes.v1\": \"precious\", trunc");
  // The same bytes go under the live name and under a dated name, which takes that name before the
  // store needs one.
  for (const QString& name : {path, dir.filePath("preferences.damaged-20260102-030405.json")}) {
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(damaged);
  }
  QList<prefs::Trouble> told;
  prefs::setTroubleListener([&](prefs::Trouble t, const QString&) { told << t; });
  told.clear();  // what earlier tests left waiting

  prefs::FilePreferenceStore store(path);
  // Opening the damaged file gives an empty store; none of the readable part, such as notes.v1, is
  // salvaged.
  EXPECT_TRUE(store.keys().isEmpty());
  // What the learner does in this run is written to the new file, not kept in memory only.
  ASSERT_TRUE(store.setString("notes.v1", "new"));
  EXPECT_EQ(prefs::FilePreferenceStore(path).getString("notes.v1"), "new");
  // One report for two openings: the second store finds the sound file just written and has
  // nothing to tell.
  EXPECT_EQ(told, QList<prefs::Trouble>{prefs::Trouble::damagedKeptAside});
  prefs::setTroubleListener(nullptr);

  // The damaged file is kept whole beside it, under a name with the time; a name already
  // taken is not overwritten.
  const QStringList aside = QDir(dir.path()).entryList({"preferences.damaged-*.json"}, QDir::Files, QDir::Name);
  // One is the copy placed by the loop above, the other the file this opening set aside.
  ASSERT_EQ(aside.size(), 2);
  for (const QString& name : aside) EXPECT_EQ(readAll(dir.filePath(name)), damaged) << name.toStdString();
  // The name for 2 January 2026, 03:04:05 is already taken, so the copy gets -2 before its
  // extension.
  EXPECT_EQ(prefs::FilePreferenceStore::damagedCopyName(path, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))),
            dir.filePath("preferences.damaged-20260102-030405-2.json"));
}

TEST(FilePreferences, ATroubleBeforeAnyListenerWaitsForIt) {
  prefs::setTroubleListener([](prefs::Trouble, const QString&) {});  // takes what earlier tests left
  // With no listener set, the reports that follow have to wait.
  prefs::setTroubleListener(nullptr);
  prefs::reportTrouble(prefs::Trouble::writeFailed, "disk full");
  // A second report of the same kind while nobody listens is not delivered later; the first detail
  // is the one that stays.
  prefs::reportTrouble(prefs::Trouble::writeFailed, "disk full again");
  QStringList told;
  prefs::setTroubleListener([&](prefs::Trouble, const QString& detail) { told << detail; });
  EXPECT_EQ(told, QStringList{"disk full"});
  prefs::setTroubleListener(nullptr);
}

TEST(Preferences, AValueOfAnyTypeReadsAsItsJsonText) {
  QTemporaryDir dir;
  const QString path = dir.filePath("preferences.json");
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(R"({"n": 5, "o": {"a": [1, "x"]}, "s": "say \"hi\"", "b": true})");
  // Closing flushes the text to disk before the store reads it.
  f.close();
  prefs::FilePreferenceStore s(path);
  EXPECT_EQ(s.getJsonText("n"), "5");
  // The text is written anew in compact form, so the spaces in the file are gone.
  EXPECT_EQ(s.getJsonText("o"), R"({"a":[1,"x"]})");
  // A string keeps its quotes and escapes, so the text "5" could be told from the number 5.
  EXPECT_EQ(s.getJsonText("s"), R"("say \"hi\"")");
  EXPECT_EQ(s.getJsonText("b"), "true");
  EXPECT_EQ(s.getJsonText("absent"), std::nullopt);
}

TEST(FilePreferences, FailingWriteIsReported) {
  QTemporaryDir dir;
  // A regular file where the store's folder should be: no write can succeed, for any user.
  const QString notADir = dir.filePath("plain-file");
  QFile f(notADir);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  prefs::FilePreferenceStore s(notADir + "/preferences.json");
  // The failure comes back in the result of the write; building the store on the bad path does not
  // throw.
  const prefs::WriteResult r = s.setString("k", "v");
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.error.isEmpty());
}

TEST(SharedPreferences, OneInstanceAndARetryAfterAFailedOpen) {
  int opens = 0;
  bool fail = true;
  // The opener holds references to this test's locals, so it has to be cleared before they go.
  prefs::setOpener([&]() -> prefs::StoreRef {
    ++opens;
    if (fail) throw std::runtime_error("not yet");
    return std::make_shared<prefs::MemoryPreferenceStore>();
  });
  // The opener's exception travels through the future and is thrown again by the wait.
  EXPECT_THROW(prefs::instance().waitForFinished(), std::runtime_error);
  fail = false;
  auto a = prefs::instance().result();
  auto b = prefs::instance().result();
  EXPECT_EQ(a, b);
  // The failed open counts one and the retry two; the call for b shares the store of a and opens
  // nothing.
  EXPECT_EQ(opens, 2);
  EXPECT_EQ(prefs::current(), a);
  prefs::setOpener({});
}

TEST(MethodChannels, AnswersErrorsAndMissingHandlers) {
  engine::Messenger messenger;
  engine::MethodChannel channel("test/echo", messenger);
  channel.setMethodCallHandler([](const engine::MethodCall& call, engine::ReplyCallback reply) {
    if (call.method == "echo") reply(engine::MethodReply::success(call.arguments));
    else if (call.method == "fail") reply(engine::MethodReply::error("bad", "went wrong"));
    else reply(engine::MethodReply::notImplemented());
    // Runs after each of the branches above, so every call is answered twice and only the first
    // answer may count.
    reply(engine::MethodReply::success("second answer is ignored"));
  });
  auto echo = channel.invokeMethod("echo", QVariantMap{{"a", 1}});
  auto fail = channel.invokeMethod("fail");
  // Method names are matched with their case, so this one falls through to the not-implemented
  // branch.
  auto other = channel.invokeMethod("Echo");
  // No handler is set under this name, and the temporary channel is gone before its answer is
  // awaited.
  auto nobody = engine::MethodChannel("test/none", messenger).invokeMethod("x");
  ASSERT_TRUE(veltrisa::testing::waitFor(nobody));
  ASSERT_TRUE(veltrisa::testing::waitFor(echo) && veltrisa::testing::waitFor(fail) && veltrisa::testing::waitFor(other));
  EXPECT_EQ(echo.result().toMap().value("a").toInt(), 1);
  try {
    fail.waitForFinished();
    ADD_FAILURE() << "an error answer must fail the future";
  } catch (const engine::ChannelError& e) {
    EXPECT_FALSE(e.missing());
    EXPECT_EQ(e.reply().code, "bad");
  }
  // A handler that declines and a name without a handler look the same to the caller: both are
  // missing, unlike the error answer above.
  for (auto* f : {&other, &nobody}) {
    try {
      f->waitForFinished();
      ADD_FAILURE() << "not implemented must fail the future";
    } catch (const engine::ChannelError& e) {
      EXPECT_TRUE(e.missing());
    }
  }
}

}  // namespace
