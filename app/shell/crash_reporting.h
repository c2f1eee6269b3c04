#pragma once
// The app-wide crash-report holder: whether reports are allowed, the facade in use and the
// support id, the one identity a report carries.
#include <QFuture>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/shell/privacy_scrubber.h"
#include "platform/crashreport/client.h"

namespace veltrisa {

using AppBody = std::function<QFuture<void>()>;
using EnabledProbe = std::function<bool()>;
using NavigationObserverList = std::vector<std::shared_ptr<crashreport::NavigationObserver>>;

class CrashReportFacade {
 public:
  virtual ~CrashReportFacade() = default;
  // Starts reporting (if this facade reports at all) and runs the app body.
  virtual QFuture<void> init(EnabledProbe probe, AppBody body) = 0;
  virtual void setUser(const QString& id) = 0;
  // The observers the root navigator attaches: route changes become breadcrumbs.
  virtual NavigationObserverList navigatorObservers() = 0;
  // Stops reporting for the rest of the process.
  virtual void close() = 0;
  virtual bool started() const { return false; }
};

// Reports nothing: runs the body directly.
class NoCrashReporter : public CrashReportFacade {
 public:
  static std::shared_ptr<NoCrashReporter> shared();
  QFuture<void> init(EnabledProbe, AppBody body) override { return body(); }
  void setUser(const QString&) override {}
  NavigationObserverList navigatorObservers() override { return {}; }
  void close() override {}
};

// Reports through our crash-report client, every event and breadcrumb scrubbed first.
class CrashReporter : public CrashReportFacade {
 public:
  CrashReporter(QString address, PrivacyScrubber scrubber);
  ~CrashReporter() override;

  QFuture<void> init(EnabledProbe probe, AppBody body) override;
  void setUser(const QString& id) override;
  NavigationObserverList navigatorObservers() override;
  void close() override;
  bool started() const override { return started_; }

  const QString& address() const { return address_; }
  const PrivacyScrubber& scrubber() const { return scrubber_; }
  // The client, for feedback and for tests; null before `init`.
  crashreport::Client* client() const { return client_.get(); }
  // Tests point the client's queue elsewhere; applied by `init`.
  void setQueueDir(const QString& dir) { queueDir_ = dir; }

 private:
  QString address_;
  PrivacyScrubber scrubber_;
  QString queueDir_;
  bool started_ = false;
  std::unique_ptr<crashreport::Client> client_;  // declared last: goes before the scrubber
};

// Fills the client's options: the address, environment "production", no diagnostic output,
// no tracing or replay, every automatic collection off, and the three hooks: events and
// breadcrumbs are dropped while the probe answers false, and pass the scrubber otherwise.
// Feedback honours the probe too.
void configureCrashReports(crashreport::Options& options, const QString& address, EnabledProbe probe,
                           const PrivacyScrubber& scrubber);

class CrashReporting : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
  Q_PROPERTY(QString supportId READ supportIdText NOTIFY changed)
  Q_PROPERTY(bool started READ started NOTIFY changed)
 public:
  CrashReporting(bool enabled, std::shared_ptr<CrashReportFacade> facade);

  // The published holder; a default one (enabled, reporting nothing) before the bootstrap.
  static CrashReporting& instance();
  static void publish(CrashReporting* holder);

  bool enabled() const { return enabled_; }
  CrashReportFacade& facade() const { return *facade_; }
  const std::optional<QString>& supportId() const { return supportId_; }
  QString supportIdText() const { return supportId_.value_or(QString()); }
  bool started() const { return facade_->started(); }
  EnabledProbe enabledProbe() const {
    return [this] { return enabled_; };
  }

  // Reads "app_diagnostics.crash_reports" (absent means true) and the support id, making
  // and storing one when absent. Throws when the preference store cannot be opened.
  QFuture<void> loadDiagnosticsSettings();
  // The settings switch: stores the choice; switching off closes the client at once.
  // Switching on again takes effect from the next start.
  Q_INVOKABLE void setEnabled(bool value);

 signals:
  void changed();

 private:
  bool enabled_ = true;
  std::shared_ptr<CrashReportFacade> facade_;
  std::optional<QString> supportId_;
};

// A new support id: a random UUID version 4, 36 lower-case characters.
QString newSupportId();

// The crash-report address of this build; the environment variable VELTRISA_CRASH_DSN,
// when set and not empty, takes its place (a self-hosted service, a test's stand-in).
QString crashReportAddress();

inline const QString kCrashReportsKey = QStringLiteral("app_diagnostics.crash_reports");
inline const QString kSupportIdKey = QStringLiteral("app_diagnostics.support_id");

// The facade this build uses: the reporting one when crash reporting is built in, else the
// one that reports nothing.
std::shared_ptr<CrashReportFacade> makeCrashReportFacade();

}  // namespace veltrisa
