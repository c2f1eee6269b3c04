#pragma once
// The app-wide crash-report holder: whether reports are allowed, the facade in use and the
// support id, the one identity a report carries.
#include <QFuture>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace veltrisa {

using AppBody = std::function<QFuture<void>()>;
using EnabledProbe = std::function<bool()>;

class CrashReportFacade {
 public:
  virtual ~CrashReportFacade() = default;
  // Starts reporting (if this facade reports at all) and runs the app body.
  virtual QFuture<void> init(EnabledProbe probe, AppBody body) = 0;
  virtual void setUser(const QString& id) = 0;
  virtual void close() = 0;
  virtual bool started() const { return false; }
};

// Reports nothing: runs the body directly.
class NoCrashReporter : public CrashReportFacade {
 public:
  static std::shared_ptr<NoCrashReporter> shared();
  QFuture<void> init(EnabledProbe, AppBody body) override { return body(); }
  void setUser(const QString&) override {}
  void close() override {}
};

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

inline const QString kCrashReportsKey = QStringLiteral("app_diagnostics.crash_reports");
inline const QString kSupportIdKey = QStringLiteral("app_diagnostics.support_id");

}  // namespace veltrisa

namespace veltrisa {
// The facade this build uses: the reporting one when crash reporting is built in and an
// address is configured, else the one that reports nothing.
std::shared_ptr<CrashReportFacade> makeCrashReportFacade();
}  // namespace veltrisa
