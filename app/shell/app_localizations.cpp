/*
 * Turns a locale tag into a message catalog. Parsing splits the tag into language, script and
 * region, deprecated language codes are then swapped for their preferred ones, and the result is
 * looked up in one fixed list of codes. The delegate's support test reads that same list, so its
 * answer agrees with what catalogForLocale accepts. The region plays no part in the choice.
 */
#include "app/shell/app_localizations.h"

#include <QRegularExpression>
#include <array>
#include <utility>


namespace veltrisa {
namespace {

// Deprecated language subtags of the language subtag registry with their preferred values.
constexpr std::array<std::pair<const char*, const char*>, 5> kDeprecatedLanguages{{
    {"in", "id"}, {"iw", "he"}, {"ji", "yi"}, {"jw", "jv"}, {"mo", "ro"},
}};
constexpr std::array<std::pair<const char*, const char*>, 6> kDeprecatedRegions{{
    {"BU", "MM"}, {"DD", "DE"}, {"FX", "FR"}, {"TP", "TL"}, {"YD", "YE"}, {"ZR", "CD"},
}};

// The catalog's languages, in the order they are tested.
constexpr std::array<const char*, 24> kLanguages{"ar", "cs", "de", "el", "en", "es", "fr", "hi",
                                                 "hu", "id", "it", "ja", "ko", "nl", "pl", "pt",
                                                 "ro", "ru", "sv", "th", "tr", "uk", "vi", "zh"};

// ASCII letters only. An empty string passes, so callers check the length as well.
bool isLetters(const QString& s) {
  for (QChar c : s)
    if (!(c.isLetter() && c.unicode() < 128)) return false;
  return true;
}

}  // namespace

LocaleTag LocaleTag::parse(const QString& tag) {
  LocaleTag t;
  // "de_AT.UTF-8" and "sr@latin" carry a code set or a modifier after the locale.
  QString s = tag.trimmed();
  for (QChar stop : {QLatin1Char('.'), QLatin1Char('@')}) {
    const qsizetype at = s.indexOf(stop);
    if (at >= 0) s.truncate(at);
  }
  const QStringList parts = s.split(QRegularExpression(QStringLiteral("[-_]")), Qt::SkipEmptyParts);
  if (parts.isEmpty()) return t;
  t.language = parts[0].toLower();
  for (qsizetype i = 1; i < parts.size(); ++i) {
    const QString& p = parts[i];
    // A script counts only before a region, and the first match wins: "zh_Hant_TW" gives zh, Hant,
    // TW, while the "1996" of "de-1996" is no script because it has digits.
    if (t.script.isEmpty() && t.region.isEmpty() && p.size() == 4 && isLetters(p)) {
      t.script = p.left(1).toUpper() + p.mid(1).toLower();
    } else if (t.region.isEmpty() && ((p.size() == 2 && isLetters(p)) || (p.size() == 3 && p[0].isDigit()))) {
      // Takes two letters or three characters that start with a digit, so "es-419" gets the region
      // 419.
      t.region = p.toUpper();
    }
    // Variants and extensions do not choose a catalog.
  }
  return t;
}

QString LocaleTag::canonicalLanguage() const {
  const QString lower = language.toLower();
  for (const auto& [old, preferred] : kDeprecatedLanguages)
    if (lower == QLatin1String(old)) return QString::fromLatin1(preferred);
  return lower;
}

QString LocaleTag::canonicalRegion() const {
  const QString upper = region.toUpper();
  for (const auto& [old, preferred] : kDeprecatedRegions)
    if (upper == QLatin1String(old)) return QString::fromLatin1(preferred);
  return upper;
}

// Writes the stored codes, not the canonical ones: "in-ID" comes back as "in_ID".
QString LocaleTag::toString() const {
  QString s = language;
  if (!script.isEmpty()) s += QLatin1Char('_') + script;
  if (!region.isEmpty()) s += QLatin1Char('_') + region;
  return s;
}

CatalogRef catalogForLocale(const LocaleTag& locale) {
  const QString language = locale.canonicalLanguage();
  // The match is exact and relies on the title case parse gives. "zh_TW" names no script and so
  // gets the plain zh catalog.
  if (language == QLatin1String("zh") && locale.script == QLatin1String("Hant"))
    return l10n::createCatalog(QStringLiteral("zh_Hant"));
  // The canonical code is tested: "mo" is served as ro, but "iw" becomes he, which is not in the
  // list, and ends in the throw below.
  for (const char* code : kLanguages)
    if (language == QLatin1String(code)) return l10n::createCatalog(language);
  throw UnsupportedLocale(
      "AppLocalizations.delegate failed to load unsupported locale \"" + locale.toString().toStdString() +
      "\". This is likely an issue with the localizations generation tool: the catalog has no messages for "
      "this language.");
}

bool AppLocalizationsDelegate::isSupported(const LocaleTag& locale) {
  const QString language = locale.canonicalLanguage();
  for (const char* code : kLanguages)
    if (language == QLatin1String(code)) return true;
  return false;
}

QFuture<CatalogRef> AppLocalizationsDelegate::load(const LocaleTag& locale) {
  // The catalog is made before the future exists, so UnsupportedLocale is thrown straight at the
  // caller and is not stored in the future.
  return QtFuture::makeReadyFuture(catalogForLocale(locale));
}


}  // namespace veltrisa
