/*
 * Turns exceptions, fatal signals, messages and feedback into events and keeps them on disk until
 * they are delivered. The capture methods, the runner in start and the terminate hook build an
 * event and hand it to process, which adds the scope, asks the hook, stores the item and, if told
 * to, calls flush. sendNext then posts a stored report, and its reply handler decides whether the
 * next one follows. Reporting depends on enabled_: start sets it once options, address and queue
 * are in place, and close clears it before taking anything down.
 */
#include "platform/crashreport/client.h"

#include <cxxabi.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFutureWatcher>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPromise>
#include <QSysInfo>
#include <QTimer>
#include <QtGlobal>
#include <cstdlib>
#include <stdexcept>
#include <typeinfo>

#include "platform/crashreport/crash_guard.h"
#include "platform/crashreport/wire.h"
#include "platform/files/paths.h"
#include "platform/log/log.h"

namespace veltrisa::crashreport {
namespace {

const QString kComponent = QStringLiteral("CrashReports");
// The client whose terminate hook and signal handlers are in force. They serve the whole process,
// so an earlier client that closes must leave them alone once another has armed them.
Client* g_armedBy = nullptr;

// Turns St13runtime_error into std::runtime_error, for example, and returns the name unchanged
// when it cannot be decoded. The result is a malloc buffer, so it is copied before it is freed.
std::string demangle(const char* name) {
  int status = 0;
  char* out = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  std::string text = status == 0 && out ? out : name;
  std::free(out);
  return text;
}

// The type and message of an exception in flight.
std::pair<std::string, std::string> describe(std::exception_ptr error) {
  // std::rethrow_exception needs a non-null pointer, and terminate can be reached with no
  // exception at all.
  if (!error) return {"std::terminate", "terminate called without an active exception"};
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return {demangle(typeid(e).name()), e.what()};
  } catch (...) {
    // Thrown values that do not derive from std::exception end here: throw 42 gives the type int.
    // The type can be asked for only while the exception is being handled, hence inside the catch.
    const std::type_info* t = abi::__cxa_current_exception_type();
    return {t ? demangle(t->name()) : "unknown", "non-standard exception"};
  }
}

QFuture<void> failedFuture(std::exception_ptr error) {
  QPromise<void> p;
  QFuture<void> f = p.future();
  p.start();
  p.setException(error);
  p.finish();
  return f;
}

}  // namespace

// Navigation breadcrumbs.

void NavigationObserver::didPush(const QString& route, const QString& previousRoute) {
  record("didPush", previousRoute, route);
}
// A pop goes from the top route to the one below, so the arguments swap compared with didPush:
// pushing /b over /a records /a to /b, popping it records /b to /a.
void NavigationObserver::didPop(const QString& route, const QString& previousRoute) {
  record("didPop", route, previousRoute);
}
void NavigationObserver::didReplace(const QString& newRoute, const QString& oldRoute) {
  record("didReplace", oldRoute, newRoute);
}

void NavigationObserver::record(const char* state, const QString& from, const QString& to) {
  // The observer is handed out as a shared pointer and may outlive the client; the QPointer is
  // null by then.
  if (!client_) return;
  Breadcrumb b = Breadcrumb::make("navigation", {}, "navigation");
  Json data = {{"state", state}};
  if (!from.isEmpty()) data["from"] = from.toStdString();
  if (!to.isEmpty()) data["to"] = to.toStdString();
  b.body["data"] = std::move(data);
  client_->addBreadcrumb(std::move(b), {"navigation"});
}

// The client.

Client::Client(QObject* parent) : QObject(parent) {}

Client::~Client() { close(); }

QFuture<void> Client::start(const Configure& configure, const std::function<QFuture<void>()>& body) {
  // On a client that is already running, configure is not called and only the body runs.
  if (!enabled_) {
    options_ = Options{};
    if (configure) configure(options_);
    if (options_.tracesSampleRate > 0 || options_.replaySessionSampleRate > 0 || options_.replayOnErrorSampleRate > 0)
      log::line(kComponent, QStringLiteral("tracing and session replay are not available; their rates are ignored"));
    const auto& a = options_.autoCollect;
    if (a.nativeCrashHandling || a.appNotResponding || a.appHangTracking || a.watchdogTerminationTracking ||
        a.nativeBreadcrumbs || a.performanceTracing || a.framesTracking || a.httpBreadcrumbs ||
        a.failedRequestCapture || a.printBreadcrumbs || a.otherIntegrations)
      log::line(kComponent, QStringLiteral("automatic collections are not available; switched off"));

    dsn_.reset();
    if (options_.dsn.trimmed().isEmpty()) {
      log::line(kComponent, QStringLiteral("no crash-report address configured; reports are not sent"));
    } else {
      QString why;
      dsn_ = Dsn::parse(options_.dsn, &why);
      if (!dsn_) log::line(kComponent, QStringLiteral("crash-report address not usable (") + why +
                                           QStringLiteral("); reports are not sent"));
    }
    const QString dir = options_.queueDir.isEmpty() ? paths::appDataDir() + QStringLiteral("/crash-reports")
                                                    : options_.queueDir;
    queue_ = std::make_unique<ReportQueue>(dir, options_.queueLimits);
    // The signal handler can only create a file, not its folder.
    if (!QDir().mkpath(dir)) log::line(kComponent, QStringLiteral("cannot create ") + dir);
    // Must precede refreshCrashContext, which returns at once on a client that is not enabled. It
    // follows configure, so a setUser or addBreadcrumb made from there has no effect.
    enabled_ = true;

    if (options_.reportFatalErrors) {
      crashguard::setTerminateHook([this](std::exception_ptr error) { onTerminate(error); });
      // Filled in before the handlers are armed, so that a signal arriving at once finds its
      // context ready.
      refreshCrashContext();
      crashguard::arm(fatalSignalReportPath());
      g_armedBy = this;
    }
    // What earlier runs left goes out once the start-up that called us has set the user.
    QTimer::singleShot(0, this, [this] {
      // close may have run since start returned. The pick-up only stores its report; the flush
      // after it sends that one with the rest.
      if (!enabled_) return;
      pickUpFatalSignalReport();
      flush();
    });
  }

  // The error-catching runner.
  QFuture<void> result;
  try {
    result = body ? body() : QtFuture::makeReadyFuture();
  } catch (...) {
    // The body threw before it returned a future. The caller gets the same exception through a
    // failed future, not as a throw.
    const std::exception_ptr error = std::current_exception();
    const auto [type, value] = describe(error);
    Event event = Event::make("fatal");
    event.addException(type, value, "runner", false, currentStackFrames());
    process(std::move(event), {"runner"}, true);
    return failedFuture(error);
  }
  // A later failure is reported from here, at level error and without stack frames, since the
  // throwing call has been left by then. Connecting before setFuture makes sure a future that has
  // already finished is not missed.
  auto* watcher = new QFutureWatcher<void>(this);
  connect(watcher, &QFutureWatcher<void>::finished, this, [this, watcher, result]() mutable {
    watcher->deleteLater();
    try {
      // The future has finished, so this does not block; it rethrows the stored exception. One
      // canceled without an exception leaves no report.
      result.waitForFinished();
    } catch (...) {
      const auto [type, value] = describe(std::current_exception());
      Event event = Event::make("error");
      event.addException(type, value, "runner", false);
      process(std::move(event), {"runner"}, true);
    }
  });
  watcher->setFuture(result);
  return result;
}

void Client::setUser(const QString& id) {
  // An id set before start is lost, and close clears it, so the user has to be set while the
  // client runs.
  if (!enabled_) return;
  userId_ = id;
  refreshCrashContext();
}

void Client::addBreadcrumb(Breadcrumb breadcrumb, const Hint& hint) {
  if (!enabled_) return;
  if (!breadcrumb.body.contains("timestamp")) breadcrumb.body["timestamp"] = timestampNow();
  if (options_.beforeBreadcrumb) {
    std::optional<Breadcrumb> kept = options_.beforeBreadcrumb(std::move(breadcrumb), hint);
    if (!kept) return;
    breadcrumb = std::move(*kept);
  }
  breadcrumbs_.push_back(std::move(breadcrumb.body));
  while (int(breadcrumbs_.size()) > options_.maxBreadcrumbs) breadcrumbs_.pop_front();
  refreshCrashContext();
}

std::optional<std::string> Client::captureEvent(Event event, const Hint& hint) {
  return process(std::move(event), hint, true);
}

std::optional<std::string> Client::captureException(const std::string& type, const std::string& value, bool handled) {
  Event event = Event::make("error");
  event.addException(type, value, "generic", handled, currentStackFrames(1));
  return captureEvent(std::move(event));
}

std::optional<std::string> Client::captureMessage(const std::string& text, const std::string& level) {
  Event event = Event::make(level);
  event.setMessage(text);
  return captureEvent(std::move(event));
}

std::optional<std::string> Client::captureFeedback(const std::string& message, const std::string& contactEmail,
                                                   const std::string& name) {
  Event event = Event::make("info");
  // This type makes process ask beforeSendFeedback in place of beforeSend.
  event.body["type"] = "feedback";
  Json feedback = {{"message", message}};
  if (!contactEmail.empty()) feedback["contact_email"] = contactEmail;
  if (!name.empty()) feedback["name"] = name;
  event.body["contexts"]["feedback"] = std::move(feedback);
  return captureEvent(std::move(event));
}

// Fills in only what the event lacks, so values already set win. pickUpFatalSignalReport relies on
// this to keep the release of the run that crashed.
void Client::applyScope(Event& event) const {
  Json& b = event.body;
  if (!b.contains("timestamp")) b["timestamp"] = timestampNow();
  if (!b.contains("platform")) b["platform"] = "native";
  if (!options_.environment.isEmpty() && !b.contains("environment")) b["environment"] = options_.environment.toStdString();
  if (!options_.release.isEmpty() && !b.contains("release")) b["release"] = options_.release.toStdString();
  if (!b.contains("sdk")) b["sdk"] = Json{{"name", kClientName}, {"version", kClientVersion}};
  if (!userId_.isEmpty() && !b.contains("user")) b["user"] = Json{{"id", userId_.toStdString()}};
  if (!breadcrumbs_.empty() && !b.contains("breadcrumbs")) {
    Json values = Json::array();
    for (const Json& crumb : breadcrumbs_) values.push_back(crumb);
    b["breadcrumbs"] = Json{{"values", std::move(values)}};
  }
  Json& contexts = b["contexts"];
  if (!contexts.is_object()) contexts = Json::object();
  if (!contexts.contains("os"))
    contexts["os"] = Json{{"name", QSysInfo::productType().toStdString()},
                          {"version", QSysInfo::productVersion().toStdString()},
                          {"kernel_version", QSysInfo::kernelVersion().toStdString()}};
  // The version alone: "name@version" would read as an e-mail address to the scrubber.
  if (!contexts.contains("app") && !options_.release.isEmpty())
    contexts["app"] = Json{{"app_version", options_.release.section(QLatin1Char('@'), -1).toStdString()}};
  if (!contexts.contains(kToolkitContext)) contexts[kToolkitContext] = Json{{"version", qVersion()}};
  if (!contexts.contains(kLanguageContext))
    contexts[kLanguageContext] = Json{{"standard", static_cast<long>(__cplusplus)}, {"compiler", __VERSION__}};
}

// An id means the report is on disk, not that it was sent. The hook runs before the address is
// checked, so it sees events even when nothing can be sent.
std::optional<std::string> Client::process(Event event, const Hint& hint, bool deliverNow) {
  if (!enabled_) return std::nullopt;
  applyScope(event);
  const EventHook& hook = event.isFeedback() ? options_.beforeSendFeedback : options_.beforeSend;
  if (hook) {
    std::optional<Event> kept = hook(std::move(event), hint);
    if (!kept) return std::nullopt;
    event = std::move(*kept);
  }
  if (!dsn_ || !queue_) return std::nullopt;
  // Read after the hook, which may have changed or removed it. Body and queue must agree on the
  // id, because sendNext takes the one for the envelope header from the file name.
  std::string id = event.eventId();
  if (id.empty()) {
    id = newEventId();
    event.body["event_id"] = id;
  }
  const QByteArray item = wire::eventItem(event);
  // The limit itself is allowed: by default an item of 1048576 bytes is kept and one of 1048577 is
  // dropped. The envelope header is not counted.
  if (item.size() > options_.maxEventBytes) {
    log::line(kComponent, QStringLiteral("report too large; dropped"));
    return std::nullopt;
  }
  QString why;
  if (queue_->add(id, item, &why).isEmpty()) {
    log::line(kComponent, QStringLiteral("cannot keep a report (") + why + QLatin1Char(')'));
    return std::nullopt;
  }
  if (options_.debug) log::line(kComponent, QStringLiteral("report ") + QString::fromStdString(id) + QStringLiteral(" queued"));
  if (deliverNow) flush();
  return id;
}

QString Client::fatalSignalReportPath() const {
  return (queue_ ? queue_->dir() : paths::appDataDir() + QStringLiteral("/crash-reports")) +
         QStringLiteral("/fatal-signal.crash");
}

void Client::refreshCrashContext() {
  if (!enabled_ || !options_.reportFatalErrors) return;
  Json context = Json::object();
  if (!options_.release.isEmpty()) context["release"] = options_.release.toStdString();
  std::size_t skip = 0;
  // Breadcrumbs have passed the hook already. The newest ones are kept when they do not fit.
  for (;;) {
    Json values = Json::array();
    for (std::size_t i = skip; i < breadcrumbs_.size(); ++i) values.push_back(breadcrumbs_[i]);
    context["breadcrumbs"] = std::move(values);
    const std::string text = wire::dump(context);
    if (crashguard::setContext(QByteArray::fromStdString(text)) || skip >= breadcrumbs_.size()) return;
    // Leaves out a quarter of the remaining breadcrumbs, at least one, so the loop ends: with 100
    // of them skip goes 0, 25, 43, 57 and so on. The last try has an empty list, and the function
    // returns even if that does not fit.
    skip += std::max<std::size_t>(1, (breadcrumbs_.size() - skip) / 4);
  }
}

void Client::pickUpFatalSignalReport() {
  const QString path = fatalSignalReportPath();
  if (!QFile::exists(path)) return;
  const std::optional<crashguard::FatalSignalReport> report = crashguard::readFatalSignalReport(path);
  // Removed whether or not it could be read, so a broken file is not met again at the next start.
  QFile::remove(path);
  if (!report) {
    log::line(kComponent, QStringLiteral("unreadable fatal-signal report dropped"));
    return;
  }
  Event event = Event::make("fatal");
  event.body["timestamp"] = timestampAt(report->time);
  if (auto r = report->context.find("release"); r != report->context.end() && r->is_string())
    event.body["release"] = *r;
  if (auto b = report->context.find("breadcrumbs"); b != report->context.end() && b->is_array() && !b->empty())
    event.body["breadcrumbs"] = Json{{"values", *b}};
  const QString name = crashguard::signalName(report->signal);
  event.addException(name.toStdString(),
                     QStringLiteral("Fatal signal %1 (%2)").arg(report->signal).arg(name).toStdString(),
                     "signalhandler", false);
  event.body["exception"]["values"][0]["mechanism"]["meta"] = Json{{"signal", {{"number", report->signal}}}};
  process(std::move(event), {"signal"}, false);
}

void Client::onTerminate(std::exception_ptr error) {
  if (!enabled_) return;
  const auto [type, value] = describe(error);
  Event event = Event::make("fatal");
  event.addException(type, value, "terminate", false, currentStackFrames(2));
  // Written to disk only: the process ends now, the next start sends it.
  process(std::move(event), {"terminate"}, false);
}

void Client::flush() {
  // A request under way calls sendNext itself when its report leaves the queue, so a flush
  // meanwhile returns.
  if (!enabled_ || !dsn_ || !queue_ || inFlight_) return;
  sendNext();
}

void Client::sendNext() {
  if (!enabled_ || !dsn_ || !queue_) return;
  const QStringList pending = queue_->pending();
  if (pending.isEmpty()) return;
  const QString path = pending.first();
  const std::string id = ReportQueue::eventIdOf(path);
  // The stored item is made without the address; the header is added now, so a report from an
  // earlier run goes to the address configured for this one.
  const QByteArray body = wire::envelopeHeader(id, *dsn_) + ReportQueue::read(path);

  if (!network_) network_ = new QNetworkAccessManager(this);
  QNetworkRequest request(dsn_->envelopeUrl);
  request.setHeader(QNetworkRequest::ContentTypeHeader, wire::contentType());
  request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray(kClientName) + '/' + kClientVersion);
  request.setRawHeader(wire::authHeaderName(), wire::authHeaderValue(*dsn_));
  // Redirects are not followed, so the report and its auth header go to the configured address
  // only. A 302 reaches the last branch below and the report waits.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  request.setTransferTimeout(30000);
  QNetworkReply* reply = network_->post(request, body);
  inFlight_ = reply;
  connect(reply, &QNetworkReply::finished, this, [this, reply, path, id] {
    reply->deleteLater();
    if (inFlight_ == reply) inFlight_ = nullptr;
    if (!enabled_) return;
    // This is 0 when no HTTP answer came, as when offline or after the 30 second timeout.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString eventId = QString::fromStdString(id);
    if (status >= 200 && status < 300) {
      // Must happen before sendNext, which lists the queue afresh and would otherwise find the
      // same report first.
      ReportQueue::remove(path);
      if (options_.debug) log::line(kComponent, QStringLiteral("report ") + eventId + QStringLiteral(" sent"));
      emit deliveryFinished(eventId, true);
      sendNext();
      return;
    }
    // 408 and 429 may pass on a later try, so they wait like a 5xx. A 400 is dropped and the next
    // report follows; a 503 ends the round, which spares a struggling service the rest of the
    // queue.
    if (status >= 400 && status < 500 && status != 408 && status != 429) {
      // The service will never take this one: it leaves the queue.
      ReportQueue::remove(path);
      log::line(kComponent, QStringLiteral("report refused by the service (HTTP %1); dropped").arg(status));
      emit deliveryFinished(eventId, false);
      sendNext();
      return;
    }
    // Offline, busy or failing: everything waits for the next start (or the next report).
    if (options_.debug)
      log::line(kComponent, QStringLiteral("service not reachable (") +
                                (status ? QStringLiteral("HTTP %1").arg(status) : reply->errorString()) +
                                QStringLiteral("); reports wait on disk"));
    emit deliveryFinished(eventId, false);
  });
}

void Client::close() {
  if (!enabled_) return;
  // Cleared first because abort emits finished during the call: the reply handler then finds the
  // client closed and returns, leaving the report on disk and emitting nothing.
  enabled_ = false;
  if (g_armedBy == this) {
    crashguard::disarm();
    crashguard::setTerminateHook(nullptr);
    g_armedBy = nullptr;
  }
  breadcrumbs_.clear();
  userId_.clear();
  if (QNetworkReply* reply = std::exchange(inFlight_, nullptr)) reply->abort();
}

}  // namespace veltrisa::crashreport
