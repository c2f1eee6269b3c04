#include "app/shell/crash_reporting.h"

#include <QRandomGenerator>

#include "platform/prefs/preference_store.h"

namespace veltrisa {

std::shared_ptr<NoCrashReporter> NoCrashReporter::shared() {
  static auto instance = std::make_shared<NoCrashReporter>();
  return instance;
}

CrashReporting::CrashReporting(bool enabled, std::shared_ptr<CrashReportFacade> facade)
    : enabled_(enabled), facade_(facade ? std::move(facade) : NoCrashReporter::shared()) {}

namespace {
CrashReporting*& published() {
  static CrashReporting* holder = nullptr;
  return holder;
}
}  // namespace

CrashReporting& CrashReporting::instance() {
  if (!published()) published() = new CrashReporting(true, NoCrashReporter::shared());
  return *published();
}

void CrashReporting::publish(CrashReporting* holder) { published() = holder; }

QString newSupportId() {
  quint8 b[16];
  QRandomGenerator* rng = QRandomGenerator::system();  // the secure source
  for (auto& byte : b) byte = quint8(rng->bounded(256));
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
    if (stored != id) store->setString(kSupportIdKey, id);
    supportId_ = id;
    emit changed();
  });
}

void CrashReporting::setEnabled(bool value) {
  enabled_ = value;
  emit changed();
  if (prefs::StoreRef store = prefs::current()) store->setBool(kCrashReportsKey, value);
  if (!value) facade_->close();
  emit changed();
}

}  // namespace veltrisa

namespace veltrisa {
std::shared_ptr<CrashReportFacade> makeCrashReportFacade() { return NoCrashReporter::shared(); }
}  // namespace veltrisa
