#pragma once
// Our small crash-report client. It runs the app body inside its error-catching runner,
// keeps breadcrumbs and the report user, passes every event and breadcrumb through the
// before-send and breadcrumb hooks, and delivers the event as an envelope over HTTPS to the
// service named by the address. Reports wait on disk while the service cannot be reached and
// go out at the next start; an uncaught exception and a fatal signal each leave a report.
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "platform/crashreport/dsn.h"
#include "platform/crashreport/event.h"
#include "platform/crashreport/report_queue.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace veltrisa::crashreport {

// What a hook is told besides the record; the app's hooks do not read it.
struct Hint {
  std::string origin;  // "capture", "runner", "terminate", "signal", "navigation", ...
};

using EventHook = std::function<std::optional<Event>(Event, const Hint&)>;
using BreadcrumbHook = std::function<std::optional<Breadcrumb>(Breadcrumb, const Hint&)>;

struct Options {
  QString dsn;                 // empty: the client runs but sends nothing
  QString environment;
  QString release;
  bool debug = false;          // the client's own diagnostic output (one log line per report)

  // This client records no performance traces and no session replays; a rate above 0 is
  // refused when the client starts.
  double tracesSampleRate = 0.0;
  double replaySessionSampleRate = 0.0;
  double replayOnErrorSampleRate = 0.0;

  // Automatic collections. This client carries none of these collectors; the switches exist
  // so that a configuration says what it wants, and starting with one switched on logs that it
  // is not available here.
  struct AutoCollections {
    bool nativeCrashHandling = false;  // an OS crash-reporter integration (minidumps)
    bool appNotResponding = false;
    bool appHangTracking = false;
    bool watchdogTerminationTracking = false;
    bool nativeBreadcrumbs = false;
    bool performanceTracing = false;
    bool framesTracking = false;
    bool httpBreadcrumbs = false;
    bool failedRequestCapture = false;
    bool printBreadcrumbs = false;
    bool otherIntegrations = false;
  } autoCollect;

  // The error-catching runner: a fatal signal and an uncaught exception leave a report.
  bool reportFatalErrors = true;

  EventHook beforeSend;           // every event but feedback
  EventHook beforeSendFeedback;   // events of type "feedback"
  BreadcrumbHook beforeBreadcrumb;

  int maxBreadcrumbs = 100;
  QString queueDir;               // empty: "crash-reports" in the application support directory
  ReportQueue::Limits queueLimits;
  int maxEventBytes = 1024 * 1024;
};

class Client;

// Records route changes as navigation breadcrumbs ("didPush", "didPop", "didReplace").
class NavigationObserver {
 public:
  explicit NavigationObserver(Client* client) : client_(client) {}
  void didPush(const QString& route, const QString& previousRoute);
  void didPop(const QString& route, const QString& previousRoute);
  void didReplace(const QString& newRoute, const QString& oldRoute);

 private:
  void record(const char* state, const QString& from, const QString& to);
  QPointer<Client> client_;
};

class Client : public QObject {
  Q_OBJECT
 public:
  using Configure = std::function<void(Options&)>;

  explicit Client(QObject* parent = nullptr);
  ~Client() override;

  // Fills the options through `configure`, starts reporting (delivering what earlier runs
  // left on disk) and runs `body` inside the runner: an exception it throws, or a failure of
  // the future it returns, is reported as an unhandled error. Returns the body's result.
  QFuture<void> start(const Configure& configure, const std::function<QFuture<void>()>& body);
  // Whether the client is running (started and not closed).
  bool isEnabled() const { return enabled_; }
  // Whether reports can leave the device (a usable address).
  bool canSend() const { return dsn_.has_value(); }
  const Options& options() const { return options_; }
  QString queueDir() const { return queue_ ? queue_->dir() : QString(); }

  // The scope's user: an id and nothing else. An empty id clears it.
  void setUser(const QString& id);
  void addBreadcrumb(Breadcrumb breadcrumb, const Hint& hint = {"capture"});
  // Returns the event id when the event was accepted (queued or sent).
  std::optional<std::string> captureEvent(Event event, const Hint& hint = {"capture"});
  std::optional<std::string> captureException(const std::string& type, const std::string& value, bool handled = true);
  std::optional<std::string> captureMessage(const std::string& text, const std::string& level = "info");
  // User feedback: an event of type "feedback" with the message and, when given, the
  // contact address and name in "contexts.feedback".
  std::optional<std::string> captureFeedback(const std::string& message, const std::string& contactEmail = {},
                                             const std::string& name = {});
  std::shared_ptr<NavigationObserver> navigationObserver() { return std::make_shared<NavigationObserver>(this); }
  // Stops reporting for the rest of the process: no more capture or delivery, the fatal
  // error handlers are removed. Reports already on disk stay for a later start.
  void close();

  // Sends what waits on disk, oldest first, until the service cannot be reached.
  void flush();
  bool isSending() const { return inFlight_ != nullptr; }

 signals:
  // After each delivery attempt of a stored report: whether it left the queue, and why not.
  void deliveryFinished(const QString& eventId, bool delivered);

 private:
  std::optional<std::string> process(Event event, const Hint& hint, bool deliverNow);
  void applyScope(Event& event) const;
  void pickUpFatalSignalReport();
  void onTerminate(std::exception_ptr error);
  void refreshCrashContext();
  void sendNext();
  QString fatalSignalReportPath() const;

  Options options_;
  std::optional<Dsn> dsn_;
  bool enabled_ = false;
  QString userId_;
  std::deque<Json> breadcrumbs_;
  std::unique_ptr<ReportQueue> queue_;
  QNetworkAccessManager* network_ = nullptr;
  QNetworkReply* inFlight_ = nullptr;
};

// The name and version this client reports itself by.
inline constexpr const char* kClientName = "veltrisa.crashreport";
inline constexpr const char* kClientVersion = "1.0.0";
// The contexts this client adds besides "os" and "app": the UI toolkit's and the language
// runtime's details.
inline constexpr const char* kToolkitContext = "qt";
inline constexpr const char* kLanguageContext = "cxx";

}  // namespace veltrisa::crashreport
