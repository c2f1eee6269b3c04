#pragma once
// A daily per-user timer of the desktop's service manager: a timer unit that starts the
// program in its reminder-only mode at a local time of day, and its service unit. Writing
// them is plain file work under the user's configuration folder; the manager is told
// through its command-line client.
#include <QString>
#include <QStringList>
#include <QTime>
#include <functional>
#include <optional>

namespace veltrisa::notify {

class UserTimer {
 public:
  // Runs the manager's client with the arguments; the exit code (-1 when it could not run)
  // and its error output.
  struct CommandResult {
    int exitCode = -1;
    QString errorText;
  };
  using Command = std::function<CommandResult(const QStringList& arguments)>;

  struct Setup {
    QString unitName;      // "veltrisa-reminder": the .timer and .service files share it
    QString unitFolder;    // where the user's units live (…/systemd/user)
    QString program;       // the program to start
    Command command;       // the manager's client (default: systemctl --user)
    std::function<bool()> managerRunning;  // default: the user's manager answers
  };

  explicit UserTimer(Setup setup);
  // The default set-up for this program: units in the user's configuration folder, the
  // manager reached with `systemctl --user`.
  static Setup defaultSetup(const QString& program);

  // The user's service manager runs: a timer can be installed.
  bool available() const;
  // Writes both units for the time of day (the service starting the program with the
  // arguments) and starts the timer; the error text on failure (nothing half-written stays
  // behind).
  std::optional<QString> install(QTime at, const QString& description, const QStringList& arguments);
  // Stops the timer and removes both units; the error text on failure. Nothing installed
  // is no error.
  std::optional<QString> remove();
  bool installed() const;

  QString timerPath() const;
  QString servicePath() const;

  // One argument of an ExecStart line, quoted so that the manager reads it back unchanged.
  static QString quoteArgument(const QString& argument);

 private:
  Setup setup_;
};

}  // namespace veltrisa::notify
