/*
 * Answers messages from a chain of locale tables and fills in their arguments. Fixed and joined
 * texts fall back slot by slot to the parent table. A plural message instead takes all its forms
 * from one table, then picks among them by the exact count and after that by the ICU plural
 * category. A text that no table gives comes out as a null string.
 */
#include "app/shell/app_localizations_base.h"

#include <unicode/locid.h>
#include <unicode/plurrule.h>
#include <unicode/unistr.h>

#include <map>
#include <memory>
#include <string>

namespace veltrisa::l10n {
namespace {

// The rules of a locale, made once; only the UI thread asks.
const icu::PluralRules* rulesFor(const QString& localeName) {
  static std::map<QString, std::unique_ptr<icu::PluralRules>> cache;
  auto it = cache.find(localeName);
  if (it != cache.end()) return it->second.get();
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale locale(localeName.toStdString().c_str());
  std::unique_ptr<icu::PluralRules> rules(icu::PluralRules::forLocale(locale, UPLURAL_TYPE_CARDINAL, status));
  // A failure is cached as null too, so later calls answer "other" without asking ICU again.
  if (U_FAILURE(status)) rules.reset();
  return cache.emplace(localeName, std::move(rules)).first->second.get();
}

bool showsCount(const char* form) { return form && std::string_view(form).find("{0}") != std::string_view::npos; }

}  // namespace

QString pluralCategory(const QString& localeName, int n) {
  const icu::PluralRules* rules = rulesFor(localeName);
  if (!rules) return QStringLiteral("other");
  const icu::UnicodeString keyword = rules->select(static_cast<int32_t>(n));
  std::string utf8;
  keyword.toUTF8String(utf8);
  return QString::fromStdString(utf8);
}

PluralForm choosePluralForm(const char* const forms[6], const QString& localeName, int n) {
  auto given = [&](PluralForm f) { return forms[f] != nullptr; };
  // Exact counts come before the category: a given zero form serves 0 even in English, where ICU
  // puts 0 under "other".
  if (n == 0 && given(zeroForm)) return zeroForm;
  if (n == 1 && given(oneForm)) return oneForm;
  if (n == 2 && given(twoForm)) return twoForm;
  const QString category = pluralCategory(localeName, n);
  if (category == QLatin1String("zero")) return given(zeroForm) ? zeroForm : otherForm;
  // Russian puts 21 in the category one. A one form without "{0}" may spell out a single item, so
  // 21 then takes the other form.
  if (category == QLatin1String("one")) return showsCount(forms[oneForm]) ? oneForm : otherForm;
  if (category == QLatin1String("two")) return given(twoForm) ? twoForm : given(fewForm) ? fewForm : otherForm;
  if (category == QLatin1String("few")) return given(fewForm) ? fewForm : otherForm;
  if (category == QLatin1String("many")) return given(manyForm) ? manyForm : otherForm;
  return otherForm;
}

QString fillArguments(const char* text, std::initializer_list<QString> args) {
  const QString source = QString::fromUtf8(text);
  QString out;
  out.reserve(source.size() + 16);
  for (qsizetype i = 0; i < source.size(); ++i) {
    const QChar c = source[i];
    if (c == QLatin1Char('{') && i + 2 < source.size() && source[i + 1].isDigit() && source[i + 2] == QLatin1Char('}')) {
      const auto index = static_cast<std::size_t>(source[i + 1].digitValue());
      // An index past the arguments inserts nothing, and the placeholder is still dropped.
      if (index < args.size()) out += *(args.begin() + index);
      // Together with the loop's own step this skips all three characters. Inserted text goes to
      // out and is never scanned again, so an argument holding "{1}" stays as it is.
      i += 2;
      continue;
    }
    out += c;
  }
  return out;
}

// Only the table's address is kept, so the table must outlive the catalog.
CatalogBase::CatalogBase(const LocaleTable& table)
    : table_(&table), localeName_(QString::fromLatin1(table.localeName)) {}

const char* CatalogBase::resolvedSlot(int slot) const {
  for (const LocaleTable* t = table_; t; t = t->parent)
    if (t->texts[slot]) return t->texts[slot];
  return nullptr;
}

bool CatalogBase::givesOwn(int slot, Kind kind) const {
  // A plural message counts as given when its other form, five slots after the first, is there.
  return table_->texts[kind == Kind::plural ? slot + otherForm : slot] != nullptr;
}

QString CatalogBase::text(int slot) const {
  const char* t = resolvedSlot(slot);
  return t ? QString::fromUtf8(t) : QString();
}

QString CatalogBase::joined(int slot, std::initializer_list<QString> args) const {
  const char* t = resolvedSlot(slot);
  return t ? fillArguments(t, args) : QString();
}

QString CatalogBase::plural(int slot, int count, std::initializer_list<QString> args) const {
  // The forms come from the first table in the chain that gives the message at all.
  for (const LocaleTable* t = table_; t; t = t->parent) {
    const char* const* forms = t->texts + slot;
    // The other form stands for the whole message, which also makes it a non-null last resort for
    // the choice below. The category still follows this catalog's own locale: a Polish catalog
    // using English forms sees 22 as few, finds no such form and shows other.
    if (!forms[otherForm]) continue;
    return fillArguments(forms[choosePluralForm(forms, localeName_, count)], args);
  }
  return QString();
}

}  // namespace veltrisa::l10n
