/*
 * Reads and changes the app's settings for a QML page. The getters fetch their value from the
 * owning store at call time, and the setters write to that store or hand over to a helper, so
 * there are no copies here that could go stale. News travels back through the stores' own signals,
 * which the constructor joins into one changed() signal that makes QML read again. Lists and enums
 * cross to QML as plain positions, so positions coming back are checked against the range before
 * use.
 */
#include "app/onboarding/settings_page_state.h"

#include <QClipboard>
#include <algorithm>
#include <QGuiApplication>
#include <QLocale>
#include <QPointer>

#include "app/content/body_catalog.h"
#include "app/onboarding/daily_reminder.h"
#include "app/onboarding/pack_choice.h"
#include "app/shell/app_localizations.h"
#include "app/shell/async.h"
#include "app/shell/content_i18n.h"
#include "app/shell/crash_reporting.h"
#include "app/shell/language_settings.h"
#include "app/shell/root_navigator.h"
#include "app/shell/screen_launchers.h"
#include "app/shell/screen_routes.h"
#include "app/userdata/body_sex_store.h"
#include "app/userdata/icloud_kv_sync.h"
#include "app/userdata/onboarding_profile.h"
#include "app/viewer/viewer_settings.h"

namespace veltrisa {

// Eight stores feed one signal, so a change in one of them makes QML read again whatever notifies
// through changed(). Apart from toggleReminder(), the setters below emit nothing themselves: a new
// setting whose store is not connected here would leave its control showing the old value.
SettingsPageState::SettingsPageState(QObject* parent) : QObject(parent) {
  connect(&LanguageSettings::instance(), &LanguageSettings::changed, this, &SettingsPageState::changed);
  connect(&BodySexStore::instance(), &BodySexStore::changed, this, &SettingsPageState::changed);
  connect(&SchoolModeStore::instance(), &SchoolModeStore::changed, this, &SettingsPageState::changed);
  connect(&ViewerBackgroundStore::instance(), &ViewerBackgroundStore::changed, this, &SettingsPageState::changed);
  connect(&GraphicsQualitySetting::instance(), &GraphicsQualitySetting::changed, this, &SettingsPageState::changed);
  connect(&ClassicRotateSetting::instance(), &ClassicRotateSetting::changed, this, &SettingsPageState::changed);
  connect(&OnboardingProfile::instance(), &OnboardingProfile::changed, this, &SettingsPageState::changed);
  connect(&ReminderService::instance(), &ReminderService::changed, this, &SettingsPageState::changed);
}

QStringList SettingsPageState::languageCodes() const {
  QStringList out{QString()};
  for (const LanguageOption& o : languageOptions()) out << o.code;
  return out;
}

// Must keep the order of languageCodes(), with one extra entry in front, because QML hands back a
// bare position and chooseLanguage() looks it up in the codes.
QStringList SettingsPageState::languageNames() const {
  // "System (Deutsch)": the language the computer would give.
  QStringList out{
      catalogOf()->settingsLanguageSystem(languageOptionForLocales(LanguageSettings::deviceLocales()).nativeName)};
  for (const LanguageOption& o : languageOptions()) out << o.nativeName;
  return out;
}

// With the options de and en the codes are "", de, en, so a stored en gives 2. A code that is not
// in the list gives -1.
int SettingsPageState::languageIndex() const {
  return int(languageCodes().indexOf(LanguageSettings::instance().chosenCodeText()));
}

void SettingsPageState::chooseLanguage(int index) {
  const QStringList codes = languageCodes();
  if (index < 0 || index >= codes.size()) return;
  const QFuture<void> applied =
      LanguageSettings::instance().choose(codes[index].isEmpty() ? std::nullopt : std::optional<QString>(codes[index]));
  // The reminder waits until the language is applied, since its texts depend on it. The context is
  // qApp and not this page, so the step still runs when the page is closed in the meantime. The
  // callback ignores its argument, so the reminder is restored whatever it holds.
  async::whenFinished(applied, qApp, [](std::optional<QString>) { restoreDailyReminder(); });
}

void SettingsPageState::copySupportId() {
  const QString id = CrashReporting::instance().supportIdText();
  // Without an id the clipboard keeps its content and no message claims a copy.
  if (id.isEmpty()) return;
  QGuiApplication::clipboard()->setText(id);
  RootNavigator::instance().showSnack(catalogOf()->settingsSupportIdCopied());
}

bool SettingsPageState::female() const { return BodySexStore::instance().female(); }
bool SettingsPageState::schoolMode() const { return SchoolModeStore::instance().enabled(); }
bool SettingsPageState::darkBackground() const { return ViewerBackgroundStore::instance().dark(); }
// chooseQuality() casts the same number back, so the two agree only while an enumerator's position
// equals its value.
int SettingsPageState::quality() const { return int(indexOf(GraphicsQualitySetting::instance().quality())); }
bool SettingsPageState::classicRotate() const { return ClassicRotateSetting::instance().enabled(); }
bool SettingsPageState::iCloudSupported() const { return ICloudKvSync::instance().isSupported(); }

int SettingsPageState::intent() const {
  const auto i = OnboardingProfile::instance().intent();
  // -1 stands for no stored intent, because 0 is already the first enumerator.
  return i ? int(indexOf(*i)) : -1;
}
// An unset intent compares unequal to learn, so this is false until one is chosen.
bool SettingsPageState::learner() const { return OnboardingProfile::instance().intent() == AppIntent::learn; }
int SettingsPageState::goal() const { return int(indexOf(OnboardingProfile::instance().goal())); }

bool SettingsPageState::reminderRowsShown() const {
  return ReminderService::instance().isSupported() && OnboardingProfile::instance().wantsDailyReview();
}
bool SettingsPageState::reminderOn() const { return OnboardingProfile::instance().reminder(); }
QString SettingsPageState::reminderTime() const {
  // A seconds part is cut out of the system's short format: "HH:mm:ss" becomes "HH:mm", and a
  // format without ":ss" stays as it is.
  return QLocale::system().toString(OnboardingProfile::instance().reminderAt(),
                                 QLocale::system().timeFormat(QLocale::ShortFormat).remove(QStringLiteral(":ss")));
}
QString SettingsPageState::reminderProblem() const {
  const QString e = ReminderService::instance().lastError();
  return e.isEmpty() ? QString() : catalogOf()->reminderScheduleFailed(e);
}
bool SettingsPageState::reminderOnlyWhileOpen() const { return ReminderService::instance().firesOnlyWhileRunning(); }

bool SettingsPageState::courseShown() const {
  const auto& hooks = onboardingHooks();
  // Needs both the hook and a registered screen; with one of them missing there would be nothing
  // to open.
  return bool(hooks.currentCourse) && hasRoute(QStringLiteral("courses"));
}

QString SettingsPageState::modelAttribution() const {
  const content::BodyCatalog* c = content::BodyCatalog::instance();
  if (!c) return {};
  // The credit, then the notes of the meshes some models add.
  QStringList lines{c->attribution()};
  lines << c->attributionNotes();
  // Empty entries would show as blank lines: a credit "A" with the notes "" and "B" gives two
  // lines, not three.
  lines.removeAll(QString());
  return lines.join(QLatin1Char('\n'));
}
QString SettingsPageState::femaleLicence() const {
  const content::BodyCatalog* c = content::BodyCatalog::instance();
  return c ? c->femaleLicence() : QString();
}
bool SettingsPageState::machineTranslated() const {
  // The note says the muscle cards were machine-translated: only while they are shown so.
  const content::BodyCatalog* c = content::BodyCatalog::instance();
  if (!c) return false;
  const ContentI18n& i18n = ContentI18n::instance();
  // One translated muscle is enough to show the note; a catalog without muscles gives false.
  return std::any_of(c->muscles().begin(), c->muscles().end(),
                     [&](const auto& m) { return i18n.hasTranslation(m->origin); });
}

void SettingsPageState::chooseFemale(bool female) { BodySexStore::instance().setFemale(female); }
void SettingsPageState::setSchoolMode(bool on) { SchoolModeStore::instance().setEnabled(on); }
void SettingsPageState::chooseDark(bool dark) { ViewerBackgroundStore::instance().setDark(dark); }
void SettingsPageState::chooseQuality(int quality) {
  // The cast below accepts any number, so a position outside the enum has to be dropped here.
  if (quality < 0 || quality >= int(memberCount<GraphicsQuality>())) return;
  GraphicsQualitySetting::instance().setQuality(static_cast<GraphicsQuality>(quality));
}
void SettingsPageState::setClassicRotate(bool on) { ClassicRotateSetting::instance().set(on); }

void SettingsPageState::chooseIntent(int intent) {
  if (intent < 0 || intent >= int(memberCount<AppIntent>())) return;
  OnboardingProfile::instance().update([intent](OnboardingProfile& p) { p.setIntent(static_cast<AppIntent>(intent)); });
  // Comes after the update, so that the sync finds the new intent already in the profile.
  syncReminderWithGoal();
}

void SettingsPageState::chooseGoal(int goal) {
  if (goal < 0 || goal >= int(memberCount<DailyGoal>())) return;
  OnboardingProfile::instance().update([goal](OnboardingProfile& p) { p.setGoal(static_cast<DailyGoal>(goal)); });
  syncReminderWithGoal();
}

void SettingsPageState::toggleReminder(bool on) {
  // Switching off skips the busy check, so it goes through even while a switch-on is running.
  if (!on) return disableDailyReminder();
  if (reminderBusy_) return;
  // Raised and announced before the request, so QML can show the wait; it also turns away a second
  // switch-on that arrives before the first one returns.
  reminderBusy_ = true;
  emit changed();
  const ReminderOutcome r = enableDailyReminder(OnboardingProfile::instance().reminderAt());
  reminderBusy_ = false;
  emit changed();
  // Only a denial gets a message here; a scheduling error is read from the service by
  // reminderProblem().
  if (r.result == ReminderResult::denied) RootNavigator::instance().showSnack(catalogOf()->reminderNotificationsOff());
}

void SettingsPageState::pickReminderTime() {
  if (!OnboardingProfile::instance().reminder()) return;
  ScreenLaunchers::pickReminderTime(this, catalogOf()->reminderRemindMeAt());
}

void SettingsPageState::openRoute(const QString& route) { RootNavigator::instance().pushRoute(route); }

bool SettingsPageState::hasRoute(const QString& route) const { return ScreenRoutes::instance().hasRoute(route); }

}  // namespace veltrisa
