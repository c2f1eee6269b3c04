// The app-link intake: the queue before a router exists, the sign-in callback kept away
// from the router, a later start handing its links over the local socket, and the
// desktop entry that registers the scheme.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include "platform/links/desktop_entry.h"
#include "platform/links/link_intake.h"
#include "support/qt_wait.h"

using namespace veltrisa::links;
using veltrisa::testing::waitUntil;

namespace {

TEST(LinkIntake, LinksWaitForTheRouterAndTheSignInCallbackNeverReachesIt) {
  LinkIntake intake;
  intake.deliver("https://veltrisa.app/view#1.abc");
  intake.deliver("   ");
  intake.deliver("veltrisa://login-callback?code=secret");  // no sign-in waiting: dropped
  intake.deliver(QString(LinkIntake::kMaxLinkChars + 1, 'x'));
  intake.deliver(" veltrisa://assignment#1.def ");
  QStringList routed;
  intake.setRouter([&routed](const QString& l) { routed << l; });
  EXPECT_EQ(routed, (QStringList{"https://veltrisa.app/view#1.abc", "veltrisa://assignment#1.def"}));

  QList<QUrl> callbacks;
  intake.setAuthCallbackHandler([&callbacks](const QUrl& u) { callbacks << u; });
  intake.deliver("VELTRISA://Login-Callback?code=abc");
  ASSERT_EQ(callbacks.size(), 1);
  EXPECT_EQ(callbacks[0].query(), "code=abc");
  EXPECT_EQ(routed.size(), 2);
}

TEST(LinkIntake, TheLinkArgumentsOfACommandLine) {
  EXPECT_EQ(LinkIntake::linksIn({"veltrisa", "--verbose", "veltrisa://view#1.a", "https://veltrisa.app/x", "file.txt"}),
            (QStringList{"veltrisa://view#1.a", "https://veltrisa.app/x"}));
  EXPECT_TRUE(LinkIntake::linksIn({"veltrisa"}).isEmpty());
}

TEST(LinkIntake, ALaterStartHandsItsLinksToTheRunningOne) {
  const QString name = "veltrisa-test-" + QUuid::createUuid().toString(QUuid::Id128);
  EXPECT_FALSE(LinkIntake::forwardToRunning({"veltrisa://view#1.a"}, name, 200));  // nobody runs yet

  LinkIntake running;
  ASSERT_TRUE(running.listen(name));
  QStringList routed;
  int activations = 0;
  running.setRouter([&routed](const QString& l) { routed << l; });
  QObject::connect(&running, &LinkIntake::activationRequested, [&activations] { ++activations; });

  EXPECT_TRUE(LinkIntake::forwardToRunning({"veltrisa://view#1.a", "https://veltrisa.app/results#1.b"}, name));
  ASSERT_TRUE(waitUntil([&] { return routed.size() == 2 && activations == 1; }));
  EXPECT_EQ(routed, (QStringList{"veltrisa://view#1.a", "https://veltrisa.app/results#1.b"}));

  EXPECT_TRUE(LinkIntake::forwardToRunning({}, name));  // no link: only the window comes forward
  ASSERT_TRUE(waitUntil([&] { return activations == 2; }));
  EXPECT_EQ(routed.size(), 2);
  running.close();
}

TEST(DesktopEntry, RegistersTheSchemeForTheProgramOnceAndAgainWhenItMoves) {
  QTemporaryDir home;
  const QString dir = home.path() + "/applications";
  const QString program = R"(/opt/My "Apps"/veltrisa)";
  EXPECT_TRUE(ensureDesktopEntry(dir, program));
  QFile f(dir + "/veltrisa.desktop");
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(f.readAll());
  EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
  EXPECT_TRUE(text.contains("\nMimeType=x-scheme-handler/veltrisa;\n"));
  EXPECT_TRUE(text.contains(R"(Exec="/opt/My \\"Apps\\"/veltrisa" %u)")) << text.toStdString();
  EXPECT_FALSE(ensureDesktopEntry(dir, program));  // already there
  EXPECT_TRUE(ensureDesktopEntry(dir, "/usr/bin/veltrisa"));
}

}  // namespace
