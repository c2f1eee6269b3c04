#pragma once
// The message catalog: which implementation serves a locale, the toolkit-facing delegate
// and the accessor every screen uses. The catalog class with its typed members is
// generated from app/l10n/*.msg (app_localizations_gen.h).
#include <QFuture>
#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>

#include "app_localizations_gen.h"

namespace veltrisa {

using CatalogRef = std::shared_ptr<const AppLocalizations>;

// A locale as the device or a preference names it: language, optional script and region.
// Parsed from a tag such as "de-AT", "zh_Hant_TW", "zh-Hans-TW" or "in-ID"; the language
// is lower case, the script title case, the region upper case, all as written.
struct LocaleTag {
  QString language;
  QString script;
  QString region;

  static LocaleTag parse(const QString& tag);
  // The language code with deprecated codes replaced by their preferred ones ("in" → "id",
  // "mo" → "ro", "iw" → "he", ...).
  QString canonicalLanguage() const;
  // The region with deprecated codes replaced ("BU" → "MM", "DD" → "DE", ...).
  QString canonicalRegion() const;
  QString toString() const;
  bool operator==(const LocaleTag&) const = default;
};

// The failure of catalogForLocale for a language the catalog does not have.
struct UnsupportedLocale : std::invalid_argument {
  using std::invalid_argument::invalid_argument;
};

// The implementation for a locale: zh with script Hant → Traditional Chinese; otherwise the
// implementation of the canonical language code. A new implementation at each call.
// Throws UnsupportedLocale for any other language.
CatalogRef catalogForLocale(const LocaleTag& locale);

// The toolkit-facing hook: whether a locale is supported and the catalog loaded for it.
class AppLocalizationsDelegate {
 public:
  static bool isSupported(const LocaleTag& locale);
  // Already completed: the implementation catalogForLocale gives.
  static QFuture<CatalogRef> load(const LocaleTag& locale);
};

// The catalog a screen shows: the current one of LanguageSettings. Screens hold the result
// only for the expression that reads it; after a language switch they read it again.
CatalogRef catalogOf();

}  // namespace veltrisa
