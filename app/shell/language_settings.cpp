/*
 * Chooses the language from the stored choice or the device's locales, and switches the app to it.
 * restore and choose both open the preferences, settle on an option and hand it to apply, which
 * loads the content tables before replacing the option and catalog and announcing the change. A
 * change of the device's locale enters through eventFilter and resolveAppLocale, which swaps the
 * catalog first and queues apply. All of them share the single instance's chosenCode_, option_ and
 * catalog_, where an empty chosenCode_ means following the device.
 */
#include "app/shell/language_settings.h"

#include <QCoreApplication>
#include <QEvent>
#include <QJSEngine>
#include <QLocale>
#include <QPromise>
#include <QTimer>
#include <memory>

#include "app/shell/async.h"
#include "app/shell/theme.h"
#include "platform/log/log.h"
#include "platform/prefs/preference_store.h"

namespace veltrisa {
namespace {

// Native names are read as UTF-8 because many are not Latin; the other tags are ASCII. The region
// of the locale stays empty, and the speech tag carries one instead.
LanguageOption makeOption(const char* code, const char* language, const char* script, const char* nativeName,
                          const char* speechTag, bool latin) {
  return LanguageOption{QString::fromUtf8(code),
                        LocaleTag{QString::fromLatin1(language), QString::fromLatin1(script), QString()},
                        QString::fromUtf8(nativeName), QString::fromLatin1(speechTag), latin};
}

// A static inside a function is built on first use, so it is ready even when called during the
// start-up of other static objects.
std::function<QStringList()>& deviceSource() {
  static std::function<QStringList()> source;
  return source;
}

void logLine(const QString& message) { log::line(QStringLiteral("Language"), message); }

}  // namespace

const std::vector<LanguageOption>& languageOptions() {
  // Built once and not changed afterwards, so references and pointers to its entries stay valid.
  // The first entry must remain English, since front() is the fallback throughout.
  static const std::vector<LanguageOption> options{
      makeOption("en", "en", "", "English", "en-GB", true),
      makeOption("es", "es", "", "Español", "es-ES", true),
      makeOption("pt-br", "pt", "", "Português (Brasil)", "pt-BR", true),
      makeOption("fr", "fr", "", "Français", "fr-FR", true),
      makeOption("de", "de", "", "Deutsch", "de-DE", true),
      makeOption("it", "it", "", "Italiano", "it-IT", true),
      makeOption("nl", "nl", "", "Nederlands", "nl-NL", true),
      makeOption("pl", "pl", "", "Polski", "pl-PL", true),
      makeOption("tr", "tr", "", "Türkçe", "tr-TR", true),
      makeOption("ru", "ru", "", "Русский", "ru-RU", false),
      makeOption("uk", "uk", "", "Українська", "uk-UA", false),
      makeOption("ar", "ar", "", "العربية", "ar-SA", false),
      makeOption("hi", "hi", "", "हिन्दी", "hi-IN", false),
      makeOption("id", "id", "", "Bahasa Indonesia", "id-ID", true),
      makeOption("vi", "vi", "", "Tiếng Việt", "vi-VN", true),
      makeOption("th", "th", "", "ไทย", "th-TH", false),
      makeOption("ja", "ja", "", "日本語", "ja-JP", false),
      makeOption("ko", "ko", "", "한국어", "ko-KR", false),
      makeOption("zh-hans", "zh", "", "简体中文", "zh-CN", false),
      makeOption("zh-hant", "zh", "Hant", "繁體中文", "zh-TW", false),
      makeOption("sv", "sv", "", "Svenska", "sv-SE", true),
      makeOption("cs", "cs", "", "Čeština", "cs-CZ", true),
      makeOption("ro", "ro", "", "Română", "ro-RO", true),
      makeOption("el", "el", "", "Ελληνικά", "el-GR", false),
      makeOption("hu", "hu", "", "Magyar", "hu-HU", true),
  };
  return options;
}

// The match is case-sensitive: "pt-br" finds Portuguese, while "pt-BR" falls back to English.
const LanguageOption& languageOptionFor(const QString& code) {
  for (const LanguageOption& o : languageOptions())
    if (o.code == code) return o;
  return languageOptions().front();
}

const LanguageOption* languageOptionForLocale(const LocaleTag& locale) {
  const QString language = locale.canonicalLanguage();
  if (language.isEmpty()) return nullptr;
  // Chinese has two options with the same language, so the plain scan below would always stop at
  // the first one, zh-hans.
  if (language == QLatin1String("zh")) {
    // Script Hant is Traditional; any other script (Hans included) leaves it to the region.
    bool traditional = locale.script == QLatin1String("Hant");
    if (!traditional) {
      // Without a script, region HK gives zh-hant and region CN gives zh-hans; with script Hant
      // the region is not looked at.
      const QString region = locale.canonicalRegion();
      traditional = region == QLatin1String("TW") || region == QLatin1String("HK") || region == QLatin1String("MO");
    }
    return &languageOptionFor(traditional ? QStringLiteral("zh-hant") : QStringLiteral("zh-hans"));
  }
  // Only the language is compared, so a Portuguese locale of any region selects pt-br.
  for (const LanguageOption& o : languageOptions())
    if (o.locale.canonicalLanguage() == language) return &o;
  return nullptr;
}

const LanguageOption& languageOptionForLocales(const QStringList& locales) {
  // Locales that select nothing are skipped, so a lower preference with a matching option wins
  // over the English fallback.
  for (const QString& tag : locales)
    if (const LanguageOption* o = languageOptionForLocale(LocaleTag::parse(tag))) return *o;
  return languageOptions().front();
}

// Starts in English with its catalog, so catalog() can be used before restore has run.
LanguageSettings::LanguageSettings()
    : option_(languageOptions().front()), catalog_(catalogForLocale(languageOptions().front().locale)) {}

namespace {
LanguageSettings::ContentLoader& contentLoaderSlot() {
  static LanguageSettings::ContentLoader loader;
  return loader;
}
}  // namespace

void LanguageSettings::setContentLoader(ContentLoader loader) { contentLoaderSlot() = std::move(loader); }
const LanguageSettings::ContentLoader& LanguageSettings::contentLoader() { return contentLoaderSlot(); }

// The catalog every screen reads is the one of the language in effect.
CatalogRef catalogOf() { return LanguageSettings::instance().catalog(); }

LanguageSettings& LanguageSettings::instance() {
  // Never deleted, so references to it hold until the process ends.
  static LanguageSettings* one = new LanguageSettings();
  return *one;
}

LanguageSettings* LanguageSettings::create(QQmlEngine*, QJSEngine*) {
  LanguageSettings* one = &instance();
  // The QML engine gets the same object that C++ uses. Without this mark the engine could take
  // ownership and delete it.
  QJSEngine::setObjectOwnership(one, QJSEngine::CppOwnership);
  return one;
}

QStringList LanguageSettings::deviceLocales() {
  if (deviceSource()) return deviceSource()();
  return QLocale::system().uiLanguages();
}

void LanguageSettings::setDeviceLocales(std::function<QStringList()> source) { deviceSource() = std::move(source); }

// Emits no signal, and leaves the event filter, the content loader and the device source as they
// are.
void LanguageSettings::reset() {
  chosenCode_.reset();
  option_ = languageOptions().front();
  catalog_ = catalogForLocale(option_.locale);
}

QFuture<void> LanguageSettings::restore() {
  // Following the device is a lasting state: a change of the system's locales moves the app.
  if (!watchingDevice_ && QCoreApplication::instance()) {
    // The flag keeps a repeated restore from installing the filter again. Without an application
    // object nothing is installed, and a later call can still do it.
    QCoreApplication::instance()->installEventFilter(this);
    watchingDevice_ = true;
  }
  // Shared by the nested callbacks, which outlive this function; the last one finishes it once
  // apply is done.
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  QFuture<void> done = promise->future();
  QFuture<prefs::StoreRef> opened = prefs::instance();
  async::whenFinished(opened, this, [this, opened, promise](std::optional<QString> err) {
    if (err) {
      logLine(QStringLiteral("preferences not readable (") + *err + QStringLiteral("); following the device"));
    } else if (const prefs::StoreRef store = opened.result()) {
      // A stored code without an option becomes "en" through languageOptionFor. Only the value in
      // memory changes; the store is not rewritten.
      const std::optional<QString> stored = store->getString(kLanguageKey);
      if (!stored || *stored == QLatin1String("system")) chosenCode_.reset();
      else chosenCode_ = languageOptionFor(*stored).code;
    }
    // Reached on every path, so a language is applied even when the preferences could not be read.
    const LanguageOption& target = chosenCode_ ? languageOptionFor(*chosenCode_) : languageOptionForLocales(deviceLocales());
    async::whenFinished(apply(target), this, [promise](std::optional<QString>) { promise->finish(); });
  });
  return done;
}

QFuture<void> LanguageSettings::choose(std::optional<QString> code) {
  // Set before the store is opened, so the choice counts at once and survives a failed write,
  // which is only logged.
  chosenCode_ = code;
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  QFuture<void> done = promise->future();
  QFuture<prefs::StoreRef> opened = prefs::instance();
  async::whenFinished(opened, this, [this, opened, code, promise](std::optional<QString> err) {
    if (err) {
      logLine(QStringLiteral("choice not stored (") + *err + QLatin1Char(')'));
    } else if (const prefs::StoreRef store = opened.result()) {
      const prefs::WriteResult written = code ? store->setString(kLanguageKey, *code) : store->remove(kLanguageKey);
      if (!written) logLine(QStringLiteral("choice not stored (") + written.error + QLatin1Char(')'));
    }
    const LanguageOption& target = code ? languageOptionFor(*code) : languageOptionForLocales(deviceLocales());
    async::whenFinished(apply(target), this, [promise](std::optional<QString>) { promise->finish(); });
  });
  return done;
}

void LanguageSettings::chooseCode(const QString& code) {
  // The returned future is dropped; QML learns of the new language through changed.
  choose(code.isEmpty() ? std::nullopt : std::optional<QString>(code));
}

QFuture<void> LanguageSettings::apply(const LanguageOption& option) {
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  QFuture<void> done = promise->future();
  // Without a loader a finished future takes its place, so both cases go through the same
  // callback.
  const QFuture<void> tables = contentLoader() ? contentLoader()(option.code) : async::ready();
  // The option is captured by value because the callback may run after the caller's reference is
  // gone. Its error argument is ignored: the language switches even if the tables fail to load.
  async::whenFinished(tables, this,
                      [this, option, promise](std::optional<QString>) {
                        // Compared before option_ is overwritten; afterwards the two codes would
                        // always be equal and changed would never be sent.
                        const bool differs = option.code != option_.code;
                        option_ = option;
                        catalog_ = catalogForLocale(option.locale);
                        Theme::applyFallbacks(catalog_->localeName());
                        // Sent last, so listeners that read the option or catalog in response
                        // already get the new ones. Applying the same language again refreshes the
                        // catalog without a signal.
                        if (differs) emit changed();
                        promise->finish();
                      });
  return done;
}

std::optional<LocaleTag> LanguageSettings::localeOverride() const {
  if (!chosenCode_) return std::nullopt;
  return languageOptionFor(*chosenCode_).locale;
}

LocaleTag LanguageSettings::resolveAppLocale(const QStringList& devices) {
  // A chosen language wins, and the device locales are then not consulted.
  const LanguageOption& target = chosenCode_ ? languageOptionFor(*chosenCode_) : languageOptionForLocales(devices);
  if (target.code != option_.code) {
    // Texts read during this very pass are already in the new language; the tables load and
    // listeners hear of it right after.
    catalog_ = catalogForLocale(target.locale);
    // option_ is left alone here so that apply still sees a difference and emits changed. The
    // lambda holds its own copy of the option, and passing this as context drops the call if the
    // object is gone.
    QTimer::singleShot(0, this, [this, target] { apply(target); });
  }
  return target.locale;
}

bool LanguageSettings::eventFilter(QObject* watched, QEvent* event) {
  // A filter on the application object sees events for other objects too, so the receiver is
  // checked to act once per change. The event is not consumed and goes on to its receiver.
  if (watched == QCoreApplication::instance() && event->type() == QEvent::LocaleChange)
    resolveAppLocale(deviceLocales());
  return QObject::eventFilter(watched, event);
}

}  // namespace veltrisa
