// The rules every locale of the catalog keeps: its plural categories, the forms its plural
// messages give, the one form that shows its count, and its typography.
#include <gtest/gtest.h>

#include "l10n/qstring_print.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <functional>
#include <set>
#include <string>

#include "app/shell/app_localizations.h"

using namespace veltrisa;

namespace {

// The CLDR categories of whole counts, as the catalog's locales reach them.
using CategoryRule = std::function<const char*(long n)>;

const char* oneOther(long n) { return n == 1 ? "one" : "other"; }
const char* otherOnly(long) { return "other"; }
const char* zeroOneOther(long n) { return n == 0 || n == 1 ? "one" : "other"; }
// 0 is divisible by 1000000 too, so it is ruled out first; otherwise Spanish and Italian would put
// 0 in many.
bool wholeMillions(long n) { return n != 0 && n % 1000000 == 0; }
// 21 has d 1 and dd 21 and is one, while 11 is stopped by its dd and ends as many. In the same way
// 22 is few, but 12 and 25 are many.
const char* slavicEast(long n) {
  const long d = n % 10, dd = n % 100;
  if (d == 1 && dd != 11) return "one";
  if (d >= 2 && d <= 4 && !(dd >= 12 && dd <= 14)) return "few";
  return "many";
}

// The category and the forms may differ: Arabic has the categories zero and two but gives no form
// for them, and Japanese has only other yet its messages also give a one form.
struct LocaleRules {
  const char* locale;
  CategoryRule category;
  std::set<std::string> forms;  // the forms every plural message gives (a zero form comes on top)
};

// Built on the first call and shared by the tests. A locale added to the catalog needs a row here
// and a pointer in tableOf.
const std::vector<LocaleRules>& localeRules() {
  static const std::vector<LocaleRules> rules = {
      {"ar",
       [](long n) -> const char* {
         // After the exact matches for 0, 1 and 2 the last two digits decide: 103 is few and 111
         // is many, while 100, 101 and 102 leave dd below 3 and give other.
         const long dd = n % 100;
         if (n == 0) return "zero";
         if (n == 1) return "one";
         if (n == 2) return "two";
         if (dd >= 3 && dd <= 10) return "few";
         if (dd >= 11 && dd <= 99) return "many";
         return "other";
       },
       {"one", "few", "many", "other"}},
      {"cs", [](long n) -> const char* { return n == 1 ? "one" : n >= 2 && n <= 4 ? "few" : "other"; },
       {"one", "few", "other"}},
      {"de", oneOther, {"one", "other"}},
      {"el", oneOther, {"one", "other"}},
      {"en", oneOther, {"one", "other"}},
      {"es", [](long n) -> const char* { return n == 1 ? "one" : wholeMillions(n) ? "many" : "other"; },
       {"one", "other"}},
      {"fr", [](long n) -> const char* { return n <= 1 ? "one" : wholeMillions(n) ? "many" : "other"; },
       {"one", "other"}},
      {"hi", zeroOneOther, {"one", "other"}},
      {"hu", oneOther, {"one", "other"}},
      {"id", otherOnly, {"one", "other"}},
      {"it", [](long n) -> const char* { return n == 1 ? "one" : wholeMillions(n) ? "many" : "other"; },
       {"one", "other"}},
      {"ja", otherOnly, {"one", "other"}},
      {"ko", otherOnly, {"one", "other"}},
      {"nl", oneOther, {"one", "other"}},
      {"pl",
       [](long n) -> const char* {
         const long d = n % 10, dd = n % 100;
         // Compares n itself and not its last digit, so 21 is many in Polish although slavicEast
         // calls it one.
         if (n == 1) return "one";
         if (d >= 2 && d <= 4 && !(dd >= 12 && dd <= 14)) return "few";
         return "many";
       },
       {"one", "few", "many", "other"}},
      {"pt", [](long n) -> const char* { return n <= 1 ? "one" : wholeMillions(n) ? "many" : "other"; },
       {"one", "other"}},
      {"ro",
       [](long n) -> const char* {
         const long dd = n % 100;
         if (n == 1) return "one";
         // 101 and 119 are few because only the last two digits count, while 20 and 100 are other.
         if (n == 0 || (dd >= 1 && dd <= 19)) return "few";
         return "other";
       },
       {"one", "few", "other"}},
      {"ru", slavicEast, {"one", "few", "many", "other"}},
      {"sv", oneOther, {"one", "other"}},
      {"th", otherOnly, {"one", "other"}},
      {"tr", oneOther, {"one", "other"}},
      {"uk", slavicEast, {"one", "few", "many", "other"}},
      {"vi", otherOnly, {"one", "other"}},
      {"zh", otherOnly, {"one", "other"}},
      {"zh_Hant", otherOnly, {"one", "other"}},
  };
  return rules;
}

// Finds a table by the name it carries itself. An unknown name throws, which GoogleTest reports as
// a failure of the running test.
const l10n::LocaleTable& tableOf(const std::string& locale) {
  for (const l10n::LocaleTable* t :
       {&l10n::kTable_ar, &l10n::kTable_cs, &l10n::kTable_de, &l10n::kTable_el, &l10n::kTable_en,
        &l10n::kTable_es, &l10n::kTable_fr, &l10n::kTable_hi, &l10n::kTable_hu, &l10n::kTable_id,
        &l10n::kTable_it, &l10n::kTable_ja, &l10n::kTable_ko, &l10n::kTable_nl, &l10n::kTable_pl,
        &l10n::kTable_pt, &l10n::kTable_ro, &l10n::kTable_ru, &l10n::kTable_sv, &l10n::kTable_th,
        &l10n::kTable_tr, &l10n::kTable_uk, &l10n::kTable_vi, &l10n::kTable_zh, &l10n::kTable_zh_Hant})
    if (locale == t->localeName) return *t;
  throw std::runtime_error("no table for " + locale);
}

// The position in this array is the form's offset from a plural message's slot, so the order has
// to match the slots of the tables.
const char* const kFormNames[6] = {"zero", "one", "two", "few", "many", "other"};

// Every text a locale gives itself, with the message key (and form) it belongs to.
struct OwnText {
  // The message key, with a dot and the form name added for a plural, so that a failure points at
  // one text.
  std::string where;
  QString text;
  const l10n::MessageInfo* message;
  int form;  // -1 for a fixed or joined message
};

// A null entry in texts means that the locale does not give that text, so fallbacks are left out
// and no text is blamed on two locales. A plural message takes six slots in a row from m.slot, and
// a message of another kind takes one.
std::vector<OwnText> ownTexts(const std::string& locale) {
  const l10n::LocaleTable& t = tableOf(locale);
  std::vector<OwnText> out;
  for (const l10n::MessageInfo& m : l10n::kMessages) {
    if (m.kind == l10n::Kind::plural) {
      for (int f = 0; f < 6; ++f)
        if (const char* s = t.texts[m.slot + f])
          out.push_back({std::string(m.key) + "." + kFormNames[f], QString::fromUtf8(s), &m, f});
    } else if (const char* s = t.texts[m.slot]) {
      out.push_back({m.key, QString::fromUtf8(s), &m, -1});
    }
  }
  return out;
}

}  // namespace

TEST(CatalogRules, PluralCategoriesAreTheLocalesCldrCategories) {
  ASSERT_EQ(localeRules().size(), std::size(l10n::kLocaleNames));
  for (const LocaleRules& r : localeRules()) {
    const QString locale = QString::fromLatin1(r.locale);
    std::vector<long> counts;
    // 0 to 200 meets every pair of last digits at least twice, below and above 100. The million is
    // added for the many category of Spanish, French, Italian and Portuguese, which no smaller
    // count reaches.
    for (long n = 0; n <= 200; ++n) counts.push_back(n);
    counts.push_back(1000000);
    for (long n : counts)
      EXPECT_EQ(l10n::pluralCategory(locale, static_cast<int>(n)), QString::fromLatin1(r.category(n)))
          << r.locale << " n=" << n;
  }
}

TEST(CatalogRules, PluralMessagesGiveTheFormsOfTheirLocale) {
  const l10n::LocaleTable& en = tableOf("en");
  for (const LocaleRules& r : localeRules()) {
    const l10n::LocaleTable& t = tableOf(r.locale);
    for (const l10n::MessageInfo& m : l10n::kMessages) {
      if (m.kind != l10n::Kind::plural) continue;
      // The other form stands for the whole message, since each locale's forms include it. A table
      // that has it must give its full set.
      if (!t.texts[m.slot + l10n::otherForm]) continue;  // not given: the parent answers
      std::set<std::string> expected = r.forms;
      // The zero form is a wording for the count 0 and not tied to the locale's categories, so
      // English decides which messages have one. A Russian message then needs five forms: zero,
      // one, few, many and other.
      if (en.texts[m.slot + l10n::zeroForm]) expected.insert("zero");
      std::set<std::string> given;
      for (int f = 0; f < 6; ++f)
        if (t.texts[m.slot + f]) given.insert(kFormNames[f]);
      // Comparing whole sets reports a surplus form, such as two in Arabic, as well as a missing
      // one.
      EXPECT_EQ(given, expected) << r.locale << " " << m.key;
    }
  }
}

// Where the one category holds more than 1, a one form that names its number shows it
// through the placeholder, so that 0 in French and 21 in Russian read with their count.
TEST(CatalogRules, OneFormsShowTheirCountWhereTheOneCategoryHoldsMore) {
  // Finds a 1 that stands alone. The lookarounds pass over the 1 in 10 or 21 and the placeholder
  // {1}, so a text with a written-out 1 is caught and one with {0} is not.
  static const QRegularExpression numeralOne(QStringLiteral("(?<![\\d{])1(?![\\d}])"));
  for (const char* locale : {"fr", "pt", "hi", "ru", "uk"})
    for (const OwnText& t : ownTexts(locale)) {
      if (t.form == l10n::oneForm) {
        EXPECT_FALSE(t.text.contains(numeralOne)) << locale << " " << t.where << ": " << t.text.toStdString();
      }
    }

  // These cases go through createCatalog, so the choice of the form and the insertion of the count
  // are checked together.
  struct Case {
    const char* locale;
    int count;
    const char* expected;
  };
  for (const Case& c : {Case{"fr", 0, "0 élément"}, Case{"fr", 1, "1 élément"}, Case{"pt", 0, "0 item"},
                        Case{"ru", 21, "21 элемент"}, Case{"ru", 22, "22 элемента"}, Case{"ru", 25, "25 элементов"},
                        Case{"uk", 31, "31 елемент"}, Case{"ar", 2, "2 عناصر"}, Case{"ar", 0, "0 عنصر"},
                        Case{"ar", 1, "عنصر واحد"}, Case{"id", 1, "1 item"}, Case{"cs", 5, "5 položek"}}) {
    const CatalogRef catalog = l10n::createCatalog(QString::fromLatin1(c.locale));
    EXPECT_EQ(catalog->commonItemCount(c.count), QString::fromUtf8(c.expected)) << c.locale << " " << c.count;
  }
}

// The typography of each locale: a table of rules, each naming the locales it holds for.
TEST(CatalogRules, TextsKeepTheirLocalesTypography) {
  struct Rule {
    const char* what;
    std::function<bool(const std::string& locale)> appliesTo;
    // Matches what must not occur, while what names the typography that is wanted.
    QRegularExpression fault;
    std::set<std::string> exempt;  // message keys the rule leaves alone
  };
  // Both helpers copy the set into the predicate they return, because their parameter is gone once
  // the call ends and the rules use the predicate later.
  auto except = [](std::set<std::string> s) { return [s](const std::string& l) { return !s.count(l); }; };
  auto only = [](std::set<std::string> s) { return [s](const std::string& l) { return s.count(l) > 0; }; };
  // In the percent rules [\d}] covers a digit as well as the end of a placeholder, so 50 % and {0}
  // % are both seen. The Czech lookbehind wants the letter to begin a word, so a longer word that
  // ends in k is left alone. The French pattern rejects an ordinary or narrow space before a mark
  // and also no space at all, which leaves U+00A0 as accepted.
  const std::vector<Rule> rules = {
      {"Wi\u2011Fi with the non-breaking hyphen", except({"en", "hu", "id"}),
       QRegularExpression(QStringLiteral("Wi-?Fi"), QRegularExpression::CaseInsensitiveOption), {}},
      {"Wi-Fi with the ASCII hyphen", only({"en", "hu", "id"}), QRegularExpression(QStringLiteral("Wi\u2011Fi")), {}},
      {"no space between a number and %", except({"fr"}),
       QRegularExpression(QStringLiteral("[\\d}][ \u00a0\u202f]%")), {}},
      {"a no-break space before % in French", only({"fr"}), QRegularExpression(QStringLiteral("[\\d}][ \u202f]?%")), {}},
      {"the single ellipsis character", [](const std::string&) { return true; },
       QRegularExpression(QStringLiteral("\\.\\.\\.|\u2026\u2026")), {}},
      // ⋯ stands for the more button; Chinese writes its share ellipsis with it.
      {"⋯ only for the more button", [](const std::string&) { return true; },
       QRegularExpression(QStringLiteral("\u22ef(?!\\s|[和から에])")), {"shareEllipsis"}},
      {"Hindi quotation marks “ ”", only({"hi"}), QRegularExpression(QStringLiteral("[‘’«»„]")), {}},
      {"a narrow no-break space after a one-letter Czech preposition", only({"cs"}),
       QRegularExpression(QStringLiteral("(?<![\\w\u202f\u00a0])[ksvzouKSVZOU][ \u00a0]")), {}},
      {"a no-break space before French : ; ! ? » and after «", only({"fr"}),
       QRegularExpression(QStringLiteral("[ \u202f][:;!?»]|«[ \u202f]|\\S[:;!?»]|«\\S")), {}},
  };
  // Faults are gathered over all locales and reported at the end, so one run shows the full list.
  QStringList faults;
  for (const char* name : l10n::kLocaleNames) {
    const std::string locale = name;
    for (const OwnText& t : ownTexts(locale))
      for (const Rule& r : rules) {
        // The exemption goes by message key, so it covers all forms of a plural message and each
        // locale the rule holds for.
        if (!r.appliesTo(locale) || r.exempt.count(t.message->key)) continue;
        // The French replacement below changes this copy only; the report quotes t.text as the
        // catalog has it.
        QString text = t.text;
        // A French colon in a web address or a time is no punctuation mark.
        if (locale == "fr") text.replace(QRegularExpression(QStringLiteral("\\w+://|\\d:\\d")), QStringLiteral("#"));
        QRegularExpression fault = r.fault;
        // The French rule depends on this option: with it U+00A0 counts as a space and escapes \S,
        // and without it a correctly spaced colon would be a fault. It also makes \w take accented
        // letters as letters, which the Czech rule needs.
        fault.setPatternOptions(fault.patternOptions() | QRegularExpression::UseUnicodePropertiesOption);
        if (text.contains(fault))
          faults << QString::fromStdString(locale + " " + t.where + " (" + r.what + "): ") + t.text;
      }
  }
  EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}
