/*
 * Shows the published crash-report holder to QML, looking it up anew on each call and passing its
 * changed signal on.
 */
#include "app/shell/crash_reporting_qml.h"

#include <QQmlEngine>

#include "app/shell/crash_reporting.h"

namespace veltrisa {

CrashReportingHolder::CrashReportingHolder() {
  // Connected once, to the holder published at this moment, so publish() must come before QML
  // first creates this object.
  connect(&CrashReporting::instance(), &CrashReporting::changed, this, &CrashReportingHolder::changed);
}

CrashReportingHolder* CrashReportingHolder::create(QQmlEngine*, QJSEngine*) {
  static CrashReportingHolder* holder = new CrashReportingHolder();
  // The static pointer is handed out on every call, so no engine may delete the object.
  QQmlEngine::setObjectOwnership(holder, QQmlEngine::CppOwnership);
  return holder;
}

bool CrashReportingHolder::enabled() const { return CrashReporting::instance().enabled(); }
bool CrashReportingHolder::started() const { return CrashReporting::instance().started(); }
bool CrashReportingHolder::available() const {
#if VELTRISA_CRASH_REPORTS_BUILT
  return !crashReportAddress().isEmpty();
#else
  return false;
#endif
}
QString CrashReportingHolder::supportId() const { return CrashReporting::instance().supportIdText(); }
void CrashReportingHolder::setEnabled(bool value) { CrashReporting::instance().setEnabled(value); }

}  // namespace veltrisa
