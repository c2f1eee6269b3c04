/*
 * Installs and removes a daily systemd user timer by writing a .service and a .timer file and then
 * running `systemctl --user`. Installing goes in a fixed order: both files, a reload so that the
 * manager knows them, enabling, and a restart. Removing goes the other way: the timer is stopped
 * while its file still exists, then the files are deleted and the manager reloads. The state lives
 * in the unit files and the manager; the object itself holds only its set-up.
 */
#include "platform/notify/user_timer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace veltrisa::notify {

namespace {

// Blocks the caller for up to 3 s for the start and 10 s for the end, plus 1 s after a kill.
// Trouble with the process itself comes back as -1 with a text, so callers need only compare the
// exit code with 0.
UserTimer::CommandResult runSystemctl(const QStringList& arguments) {
  QProcess p;
  p.start(QStringLiteral("systemctl"), QStringList{QStringLiteral("--user")} + arguments);
  if (!p.waitForStarted(3000)) return {-1, QStringLiteral("systemctl could not be started")};
  if (!p.waitForFinished(10000)) {
    p.kill();
    // Waits for the killed process to end, so that p is not destroyed while it still runs.
    p.waitForFinished(1000);
    return {-1, QStringLiteral("systemctl did not answer")};
  }
  if (p.exitStatus() != QProcess::NormalExit) return {-1, QStringLiteral("systemctl stopped unexpectedly")};
  return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardError()).trimmed()};
}

bool userManagerRunning() {
  // The user's manager keeps its private socket under the runtime folder while it runs.
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  // Without a runtime folder the path below would become "/systemd/private", which is not the
  // user's, so the manager counts as not running.
  if (runtime.isEmpty()) return false;
  return QFile::exists(runtime + QStringLiteral("/systemd/private"));
}

// QSaveFile writes to a temporary file and puts it in place at commit, so an existing unit file
// stays whole when writing fails. An error in write() makes commit() fail, which is why only the
// latter is tested.
std::optional<QString> writeFile(const QString& path, const QString& text) {
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Text)) return f.errorString();
  f.write(text.toUtf8());
  if (!f.commit()) return f.errorString();
  return std::nullopt;
}

QString failure(const QString& what, const UserTimer::CommandResult& r) {
  if (r.errorText.isEmpty()) return QStringLiteral("%1 failed (exit code %2)").arg(what).arg(r.exitCode);
  // Both texts go in through one arg call: a "%1" inside the error text then stays as it is, where
  // chained calls would substitute into it.
  return QStringLiteral("%1 failed: %2").arg(what, r.errorText);
}

}  // namespace

// Empty functions are filled with the defaults here, so the other methods call them without a
// test. A set-up that brings its own command or manager check keeps it.
UserTimer::UserTimer(Setup setup) : setup_(std::move(setup)) {
  if (!setup_.command) setup_.command = &runSystemctl;
  if (!setup_.managerRunning) setup_.managerRunning = &userManagerRunning;
}

UserTimer::Setup UserTimer::defaultSetup(const QString& program) {
  Setup s;
  s.unitName = QStringLiteral("veltrisa-reminder");
  s.unitFolder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/systemd/user");
  s.program = program;
  return s;
}

bool UserTimer::available() const { return setup_.managerRunning(); }

QString UserTimer::timerPath() const { return setup_.unitFolder + u'/' + setup_.unitName + QStringLiteral(".timer"); }
QString UserTimer::servicePath() const { return setup_.unitFolder + u'/' + setup_.unitName + QStringLiteral(".service"); }
bool UserTimer::installed() const { return QFile::exists(timerPath()); }

// The text 5% "off" becomes "5%% \"off\"", outer quotes included. An empty argument becomes a pair
// of quotes, so it still counts as an argument and the ones after it keep their places.
QString UserTimer::quoteArgument(const QString& argument) {
  // Inside double quotes the manager reads C-style escapes; "%" starts a specifier and "$"
  // a variable, so both are doubled.
  QString out;
  out.reserve(argument.size() + 2);
  out += u'"';
  for (QChar c : argument) {
    switch (c.unicode()) {
      case '\\': out += QStringLiteral("\\\\"); break;
      case '"': out += QStringLiteral("\\\""); break;
      case '\n': out += QStringLiteral("\\n"); break;
      case '\r': break;
      case '%': out += QStringLiteral("%%"); break;
      case '$': out += QStringLiteral("$$"); break;
      default: out += c;
    }
  }
  out += u'"';
  return out;
}

std::optional<QString> UserTimer::install(QTime at, const QString& description, const QStringList& arguments) {
  // Checked before anything is written, so a bad time leaves an installed timer untouched.
  if (!at.isValid()) return QStringLiteral("no valid time of day");
  if (!QDir().mkpath(setup_.unitFolder)) return QStringLiteral("cannot create %1").arg(setup_.unitFolder);
  QString desc = description;
  // A line break would end the Description line, and the rest would be read as a line of its own
  // in the unit file.
  desc.replace(u'\n', u' ');
  QStringList exec{quoteArgument(setup_.program)};
  for (const QString& a : arguments) exec << quoteArgument(a);
  // One arg call fills both places, so the doubled "%" signs from quoteArgument are not taken for
  // place markers.
  const QString service = QStringLiteral("[Unit]\nDescription=%1\n\n[Service]\nType=oneshot\nExecStart=%2\n")
                              .arg(desc, exec.join(u' '));
  // Calendar times are local: the timer follows the computer's time zone and its changes.
  const QString timer = QStringLiteral("[Unit]\nDescription=%1\n\n[Timer]\nOnCalendar=*-*-* %2:00\nUnit=%3.service\n\n"
                                       "[Install]\nWantedBy=timers.target\n")
                            .arg(desc, at.toString(QStringLiteral("HH:mm")), setup_.unitName);
  // The service is written first, so a new timer file does not appear before the service it names.
  if (auto e = writeFile(servicePath(), service)) return e;
  if (auto e = writeFile(timerPath(), timer)) {
    QFile::remove(servicePath());
    return e;
  }
  // The manager finds new or changed unit files only after a reload; enabling by name relies on
  // it.
  const CommandResult reload = setup_.command({QStringLiteral("daemon-reload")});
  if (reload.exitCode != 0) {
    QFile::remove(timerPath());
    QFile::remove(servicePath());
    return failure(QStringLiteral("reloading the user's units"), reload);
  }
  // A timer that ran already is restarted so that it takes the new time.
  const CommandResult enable =
      setup_.command({QStringLiteral("enable"), QStringLiteral("--now"), setup_.unitName + QStringLiteral(".timer")});
  if (enable.exitCode != 0) {
    QFile::remove(timerPath());
    QFile::remove(servicePath());
    // The manager has already read these units, so it is told again now that their files are gone.
    setup_.command({QStringLiteral("daemon-reload")});
    return failure(QStringLiteral("starting the reminder timer"), enable);
  }
  const CommandResult restart = setup_.command({QStringLiteral("restart"), setup_.unitName + QStringLiteral(".timer")});
  if (restart.exitCode != 0) return failure(QStringLiteral("restarting the reminder timer"), restart);
  return std::nullopt;
}

std::optional<QString> UserTimer::remove() {
  // One file of the two is enough to go on, so a removal that got only halfway can be finished by
  // calling again.
  const bool had = QFile::exists(timerPath()) || QFile::exists(servicePath());
  if (!had) return std::nullopt;
  // Holds the first error only; the later steps run all the same, so a timer that could not be
  // stopped still loses its files.
  std::optional<QString> error;
  // With no manager running there is nothing to stop, and deleting the files is the whole job.
  if (available()) {
    const CommandResult r =
        setup_.command({QStringLiteral("disable"), QStringLiteral("--now"), setup_.unitName + QStringLiteral(".timer")});
    if (r.exitCode != 0) error = failure(QStringLiteral("stopping the reminder timer"), r);
  }
  // The test of error stands last because it only decides about the message: placed before
  // QFile::remove, it would skip the deletion after a failed stop.
  if (QFile::exists(timerPath()) && !QFile::remove(timerPath()) && !error) error = QStringLiteral("cannot remove %1").arg(timerPath());
  if (QFile::exists(servicePath()) && !QFile::remove(servicePath()) && !error)
    error = QStringLiteral("cannot remove %1").arg(servicePath());
  if (available()) setup_.command({QStringLiteral("daemon-reload")});
  return error;
}

}  // namespace veltrisa::notify
