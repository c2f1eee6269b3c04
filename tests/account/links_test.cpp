// The app-link intake: the queue before a router exists, the sign-in callback kept away
// from the router, a later start handing its links over the local socket, and the
// desktop entry that registers the scheme.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>
#include <cstring>

#include "platform/backend/backend_config.h"
#include "platform/links/desktop_entry.h"
#include "platform/links/link_intake.h"
#include "platform/log/log.h"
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

// The socket lives in the session's private runtime folder, or in a private folder of our
// own; never under a name in the shared temporary folder that anyone could take first.
TEST(LinkIntake, TheSocketLivesInAPrivateFolder) {
  const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
  QTemporaryDir runtime;
  ASSERT_TRUE(QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
  EXPECT_EQ(LinkIntake::serverName(), runtime.path() + "/veltrisa-links");

  // A runtime folder others may enter is not used; our own private folder is made instead.
  ASSERT_TRUE(QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                        QFile::ReadOther | QFile::WriteOther | QFile::ExeOther));
  const QString name = LinkIntake::serverName();
  EXPECT_FALSE(name.startsWith(runtime.path())) << name.toStdString();
  ASSERT_FALSE(name.isEmpty());
  struct stat st {};
  ASSERT_EQ(::lstat(QFile::encodeName(QFileInfo(name).absolutePath()).constData(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_uid, ::geteuid());
  EXPECT_EQ(st.st_mode & 077, 0u);

  // A running program listens there and a later start finds it.
  qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
  ASSERT_TRUE(QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  LinkIntake running;
  ASSERT_TRUE(running.listen());
  QStringList routed;
  running.setRouter([&routed](const QString& l) { routed << l; });
  EXPECT_TRUE(LinkIntake::forwardToRunning({"veltrisa://view#1.a"}));
  EXPECT_TRUE(waitUntil([&] { return routed.size() == 1; }));
  running.close();
  if (saved.isNull())
    qunsetenv("XDG_RUNTIME_DIR");
  else
    qputenv("XDG_RUNTIME_DIR", saved);
}

// Another account's program listening where ours would: it is handed nothing (neither when
// its socket file says so, nor when only the peer behind it shows it), and the later start
// goes on by itself. Needs root to run a listener as another user.
TEST(LinkIntake, ASocketOfAnotherUserIsHandedNothing) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to listen as another user";
  constexpr uid_t kOther = 65534;
  for (const bool disguised : {false, true}) {
    QTemporaryDir shared;
    ASSERT_TRUE(QFile::setPermissions(shared.path(), QFileDevice::Permissions(0x7777)));
    const QString path = shared.path() + "/veltrisa-links";
    const QByteArray socketPath = QFile::encodeName(path);  // made before the fork: the child only calls the system
    int ready[2], got[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(got), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The other user's listener: counts what it receives and tells the parent.
      if (::setgid(kOther) != 0 || ::setuid(kOther) != 0) ::_exit(2);
      const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un addr{};
      addr.sun_family = AF_UNIX;
      std::strncpy(addr.sun_path, socketPath.constData(), sizeof addr.sun_path - 1);
      if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 4) != 0) ::_exit(3);
      ::chmod(addr.sun_path, 0777);
      char c = 'r';
      (void)!::write(ready[1], &c, 1);
      long total = 0;
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 1500) == 1) {
        const int conn = ::accept(fd, nullptr, nullptr);
        char buf[4096];
        ssize_t n;
        pollfd q{conn, POLLIN, 0};
        while (::poll(&q, 1, 1000) == 1 && (n = ::read(conn, buf, sizeof buf)) > 0) total += n;
      }
      (void)!::write(got[1], &total, sizeof total);
      ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    // Disguised: the socket file is given to us, so only the peer check can tell.
    if (disguised) {
      ASSERT_EQ(::chown(socketPath.constData(), ::geteuid(), ::getegid()), 0);
    }
    QStringList logged;
    veltrisa::log::setSink([&](const QString& l) { logged << l; });
    EXPECT_FALSE(LinkIntake::forwardToRunning({"veltrisa://login-callback?code=secret-code"}, path, 1000))
        << (disguised ? "disguised" : "plain");
    veltrisa::log::setSink({});
    long total = -1;
    ASSERT_EQ(::read(got[0], &total, sizeof total), ssize_t(sizeof total));
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(total, 0) << "nothing may reach another user's program";
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].startsWith("Links: not handing links to ")) << logged[0].toStdString();
    EXPECT_FALSE(logged[0].contains("secret-code"));
    for (int fd : {ready[0], ready[1], got[0], got[1]}) ::close(fd);
  }
}

TEST(BackendConfig, PlainHttpOnlyForThisMachine) {
  struct Case {
    const char* url;
    bool usable;
  };
  for (const Case& c : {Case{"https://backend.example.org", true}, Case{"http://127.0.0.1:54321", true},
                        Case{"http://localhost:8080", true}, Case{"http://[::1]:9000", true},
                        Case{"http://backend.example.org", false}, Case{"http://10.0.0.5", false},
                        Case{"http://127.0.0.1.example.org", false}, Case{"ftp://backend.example.org", false}}) {
    veltrisa::backend::BackendConfig config{c.url, "publishable-key"};
    EXPECT_EQ(config.usable(), c.usable) << c.url << " " << config.problem().toStdString();
  }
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
