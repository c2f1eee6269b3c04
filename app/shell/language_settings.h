#pragma once
// The language the app shows: the 25 options, the user's choice under "app.language"
// (absent or "system" follows the device), the option in effect and its message catalog.
#include <QFuture>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>
#include <vector>

#include "app/shell/app_localizations.h"

class QQmlEngine;
class QJSEngine;

namespace veltrisa {

struct LanguageOption {
  QString code;        // the identity, stored under "app.language"; also names the content tables
  LocaleTag locale;    // language, and script Hant for Traditional Chinese; never a region
  QString nativeName;  // shown in the language picker
  QString speechTag;   // handed to text to speech
  bool latinScript = true;
};

// The 25 options in the picker's order; the first (English) is the fallback.
const std::vector<LanguageOption>& languageOptions();
// The option with exactly this code; English when none has it.
const LanguageOption& languageOptionFor(const QString& code);
// The option a single locale selects, or null.
const LanguageOption* languageOptionForLocale(const LocaleTag& locale);
// The option of the first locale that selects one; English when none does.
const LanguageOption& languageOptionForLocales(const QStringList& locales);

inline const QString kLanguageKey = QStringLiteral("app.language");

class LanguageSettings : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  // The stored choice, empty while the app follows the device.
  Q_PROPERTY(QString chosenCode READ chosenCodeText NOTIFY changed)
  Q_PROPERTY(QString optionCode READ optionCode NOTIFY changed)
  Q_PROPERTY(QString speechTag READ speechTag NOTIFY changed)
 public:
  static LanguageSettings& instance();
  static LanguageSettings* create(QQmlEngine*, QJSEngine*);

  const std::optional<QString>& chosenCode() const { return chosenCode_; }
  const LanguageOption& option() const { return option_; }
  // The current catalog, for code without a screen (notifications, pack names, services).
  CatalogRef catalog() const { return catalog_; }

  // Start-up: reads "app.language" (store failures mean following the device) and applies
  // the stored option or the device's match.
  QFuture<void> restore();
  // The language picker: a code, or none to follow the device (removes "app.language").
  // The choice holds for this run even when the store cannot keep it.
  QFuture<void> choose(std::optional<QString> code);
  // Loads the option's content tables, then makes it current; notifies when the code changed.
  QFuture<void> apply(const LanguageOption& option);
  // The forced locale: none while following the device, else the chosen option's locale.
  std::optional<LocaleTag> localeOverride() const;
  // The app locale for the device locales. When the option differs from the one in effect the
  // catalog switches at once and the full apply follows as a queued task.
  LocaleTag resolveAppLocale(const QStringList& deviceLocales);

  // For QML: an empty code follows the device.
  Q_INVOKABLE void chooseCode(const QString& code);

  QString chosenCodeText() const { return chosenCode_.value_or(QString()); }
  QString optionCode() const { return option_.code; }
  QString speechTag() const { return option_.speechTag; }

  // The device's preferred locales, most preferred first. Tests replace the source; an
  // empty function restores the system's list.
  static QStringList deviceLocales();
  static void setDeviceLocales(std::function<QStringList()> source);
  // What loads a language's content tables before the language becomes current. Installed
  // by the start-up wiring; without one there is nothing to load.
  using ContentLoader = std::function<QFuture<void>(const QString& code)>;
  static void setContentLoader(ContentLoader loader);
  static const ContentLoader& contentLoader();
  // Back to the state before restore (tests).
  void reset();

 signals:
  void changed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  LanguageSettings();
  std::optional<QString> chosenCode_;
  LanguageOption option_;
  CatalogRef catalog_;
  bool watchingDevice_ = false;
};

}  // namespace veltrisa
