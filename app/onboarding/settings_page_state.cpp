#include "app/onboarding/settings_page_state.h"

#include <QClipboard>
#include <QGuiApplication>

#include "app/shell/app_localizations.h"
#include "app/shell/crash_reporting.h"
#include "app/shell/language_settings.h"
#include "app/shell/root_navigator.h"

namespace veltrisa {

SettingsPageState::SettingsPageState(QObject* parent) : QObject(parent) {
  connect(&LanguageSettings::instance(), &LanguageSettings::changed, this, &SettingsPageState::changed);
}

QStringList SettingsPageState::languageCodes() const {
  QStringList out{QString()};
  for (const LanguageOption& o : languageOptions()) out << o.code;
  return out;
}

QStringList SettingsPageState::languageNames() const {
  // "System (Deutsch)": the language the computer would give.
  QStringList out{
      catalogOf()->settingsLanguageSystem(languageOptionForLocales(LanguageSettings::deviceLocales()).nativeName)};
  for (const LanguageOption& o : languageOptions()) out << o.nativeName;
  return out;
}

int SettingsPageState::languageIndex() const {
  return int(languageCodes().indexOf(LanguageSettings::instance().chosenCodeText()));
}

void SettingsPageState::chooseLanguage(int index) {
  const QStringList codes = languageCodes();
  if (index < 0 || index >= codes.size()) return;
  LanguageSettings::instance().chooseCode(codes[index]);
}

void SettingsPageState::copySupportId() {
  const QString id = CrashReporting::instance().supportIdText();
  if (id.isEmpty()) return;
  QGuiApplication::clipboard()->setText(id);
  RootNavigator::instance().showSnack(catalogOf()->settingsSupportIdCopied());
}

}  // namespace veltrisa
