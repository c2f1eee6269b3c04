/*
 * Connects the crash-report client to the user's choice and keeps that choice and the support id
 * in the preference store. CrashReporter::init() starts the client with hooks that ask the probe
 * about each event and breadcrumb, then scrub what may pass. CrashReporting owns the flag behind
 * that probe and shares the facade, so switching off both silences the hooks and closes the
 * client. The process reaches one published holder, and a default that reports nothing stands in
 * until publish() is called.
 */
#include "app/shell/crash_reporting.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include "platform/log/log.h"
#include "platform/prefs/preference_store.h"

#ifndef VELTRISA_CRASH_DSN
#define VELTRISA_CRASH_DSN ""
#endif
#ifndef VELTRISA_CRASH_REPORTS_BUILT
#define VELTRISA_CRASH_REPORTS_BUILT 0
#endif

namespace veltrisa {

std::shared_ptr<NoCrashReporter> NoCrashReporter::shared() {
  static auto instance = std::make_shared<NoCrashReporter>();
  return instance;
}

// The reporting facade.

CrashReporter::CrashReporter(QString address, PrivacyScrubber scrubber)
    : address_(std::move(address)), scrubber_(std::move(scrubber)) {}

CrashReporter::~CrashReporter() = default;

QFuture<void> CrashReporter::init(EnabledProbe probe, AppBody body) {
  // A repeated init() keeps the same client, so pointers handed out by client() stay valid.
  if (!client_) client_ = std::make_unique<crashreport::Client>();
  QFuture<void> result = client_->start(
      [this, probe](crashreport::Options& options) {
        configureCrashReports(options, address_, probe, scrubber_);
        // Set after the common configuration so that it has the last word.
        if (!queueDir_.isEmpty()) options.queueDir = queueDir_;
        options.release = QCoreApplication::applicationVersion().isEmpty()
                              ? QStringLiteral("veltrisa@1.0.0")
                              : QStringLiteral("veltrisa@") + QCoreApplication::applicationVersion();
      },
      body);
  // Until this line has run for the first time, setUser() does nothing and navigatorObservers() is
  // empty.
  started_ = client_->isEnabled();
  return result;
}

void CrashReporter::setUser(const QString& id) {
  // started_ can be true only once client_ exists, so this test also guards against a null client.
  if (started_) client_->setUser(id);
}

NavigationObserverList CrashReporter::navigatorObservers() {
  if (!started_) return {};
  return {client_->navigationObserver()};
}

void CrashReporter::close() {
  if (!started_) return;
  // Cleared first, so a second close() returns at once and setUser() no longer reaches the client.
  started_ = false;
  client_->close();
}

void configureCrashReports(crashreport::Options& options, const QString& address, EnabledProbe probe,
                           const PrivacyScrubber& scrubber) {
  options.dsn = address;
  options.environment = QStringLiteral("production");
  options.debug = false;
  options.tracesSampleRate = 0.0;
  options.replaySessionSampleRate = 0.0;
  options.replayOnErrorSampleRate = 0.0;
  options.autoCollect = crashreport::Options::AutoCollections{};  // every one off
  // The hooks keep this raw pointer, so the scrubber must outlive the client that holds the
  // options.
  const PrivacyScrubber* s = &scrubber;
  options.beforeSend = [probe, s](crashreport::Event event,
                                  const crashreport::Hint&) -> std::optional<crashreport::Event> {
    // Asked for each event, so a changed choice counts without restarting the client.
    if (!probe()) return std::nullopt;
    return s->scrubEvent(event);
  };
  // Feedback is a report like any other: nothing leaves while reports are switched off.
  options.beforeSendFeedback = [probe, s](crashreport::Event event,
                                          const crashreport::Hint&) -> std::optional<crashreport::Event> {
    if (!probe()) return std::nullopt;
    return s->scrubEvent(event);
  };
  options.beforeBreadcrumb = [probe, s](crashreport::Breadcrumb breadcrumb,
                                        const crashreport::Hint&) -> std::optional<crashreport::Breadcrumb> {
    // Breadcrumbs are dropped while reports are off, so that period leaves no trail in a later
    // report.
    if (!probe()) return std::nullopt;
    return s->scrubBreadcrumb(breadcrumb);
  };
}

// The holder.

CrashReporting::CrashReporting(bool enabled, std::shared_ptr<CrashReportFacade> facade)
    : enabled_(enabled), facade_(facade ? std::move(facade) : NoCrashReporter::shared()) {}

namespace {
// Returns a reference to the pointer, so instance() and publish() work on the same slot.
CrashReporting*& published() {
  static CrashReporting* holder = nullptr;
  return holder;
}
}  // namespace

CrashReporting& CrashReporting::instance() {
  if (!published()) published() = new CrashReporting(true, NoCrashReporter::shared());
  return *published();
}

// Takes no ownership: the caller keeps the holder alive. Signal connections made to an earlier
// holder do not move to the new one.
void CrashReporting::publish(CrashReporting* holder) { published() = holder; }

QString newSupportId() {
  quint8 b[16];
  QRandomGenerator* rng = QRandomGenerator::system();  // the secure source
  for (auto& byte : b) byte = quint8(rng->bounded(256));
  // Sets the UUID version and variant bits: 0xAB in byte 6 becomes 0x4B, and 0xFF in byte 8
  // becomes 0xBF.
  b[6] = quint8((b[6] & 0x0F) | 0x40);
  b[8] = quint8((b[8] & 0x3F) | 0x80);
  const QString hex = QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(b), 16).toHex());
  return hex.mid(0, 8) + QLatin1Char('-') + hex.mid(8, 4) + QLatin1Char('-') + hex.mid(12, 4) + QLatin1Char('-') +
         hex.mid(16, 4) + QLatin1Char('-') + hex.mid(20, 12);
}

QFuture<void> CrashReporting::loadDiagnosticsSettings() {
  return prefs::instance().then([this](prefs::StoreRef store) {
    enabled_ = store->getBool(kCrashReportsKey).value_or(true);
    const std::optional<QString> stored = store->getString(kSupportIdKey);
    const QString id = stored ? *stored : newSupportId();
    // Differs only when nothing was stored, so an existing id is never rewritten.
    if (stored != id) {
      const prefs::WriteResult written = store->setString(kSupportIdKey, id);
      if (!written) log::line(QStringLiteral("CrashReports"), QStringLiteral("support id not stored (") + written.error + ')');
    }
    // Used even if storing failed; the next start then makes a different id.
    supportId_ = id;
    emit changed();
  });
}

void CrashReporting::setEnabled(bool value) {
  // Changed before the slower storage work, so the probe already gives the new answer.
  enabled_ = value;
  emit changed();
  prefs::StoreRef store = prefs::current();
  if (!store) {
    try {
      // Waits for the store to open. If that fails, the choice holds only for this process.
      store = prefs::instance().result();
    } catch (...) {
    }
  }
  if (store) {
    const prefs::WriteResult written = store->setBool(kCrashReportsKey, value);
    if (!written) log::line(QStringLiteral("CrashReports"), QStringLiteral("choice not stored (") + written.error + ')');
  }
  if (!value) facade_->close();
  // Sent again because close() may have changed started().
  emit changed();
}

QString crashReportAddress() {
  // A value of only spaces counts as not set.
  const QString fromEnvironment = qEnvironmentVariable("VELTRISA_CRASH_DSN").trimmed();
  if (!fromEnvironment.isEmpty()) return fromEnvironment;
  return QStringLiteral(VELTRISA_CRASH_DSN);
}

std::shared_ptr<CrashReportFacade> makeCrashReportFacade() {
#if VELTRISA_CRASH_REPORTS_BUILT
  return std::make_shared<CrashReporter>(crashReportAddress(), PrivacyScrubber());
#else
  return NoCrashReporter::shared();
#endif
}

}  // namespace veltrisa
