// The message catalog: plural selection, argument insertion, fallbacks and the choice of
// the implementation for a locale.
#include <gtest/gtest.h>

#include "l10n/qstring_print.h"

#include <QString>
#include <string>
#include <vector>

#include "app/shell/app_localizations.h"

using namespace veltrisa;
using l10n::PluralForm;

namespace {

// The forms a locale's plural messages give; `countInOne` writes the one form with the
// count's placeholder (as messages do where the one category holds more than 1).
struct FormSet {
  // Indexed by PluralForm, in the shape choosePluralForm takes. A null entry means that the
  // message does not give the form.
  const char* forms[6] = {};
};

// Every locale gets one and other; ar, pl, ru, uk, cs and ro also get few, and the first four of
// these get many. A two form is never given, so Arabic 2 has to settle for another form. For ru
// without zero and with countInOne the result is "one {0}", "few {0}", "many {0}" and "other {0}".
FormSet formsFor(const QString& locale, bool zero, bool countInOne) {
  FormSet s;
  if (zero) s.forms[l10n::zeroForm] = "zero";
  // The placeholder is the whole difference between the two kinds of one form. In the cases below
  // ru 21 expects oneForm when the text has {0} and otherForm when it does not, since a fixed
  // "one" would be wrong for 21.
  s.forms[l10n::oneForm] = countInOne ? "one {0}" : "one";
  s.forms[l10n::otherForm] = "other {0}";
  const bool fourForms = locale == "ar" || locale == "pl" || locale == "ru" || locale == "uk";
  if (fourForms || locale == "cs" || locale == "ro") s.forms[l10n::fewForm] = "few {0}";
  if (fourForms) s.forms[l10n::manyForm] = "many {0}";
  return s;
}

struct PluralCase {
  const char* locale;
  int count;
  bool zero;        // the message has a zero form
  bool countInOne;  // its one form shows the count
  // The form that is used in the end, after a missing form has been replaced by another, and so
  // not always the count's own category.
  PluralForm expected;
};

// GoogleTest finds this through the namespace of PluralCase, so the two have to stay together.
// Without it a failing parameter would be printed as raw bytes.
void PrintTo(const PluralCase& c, std::ostream* os) {
  *os << c.locale << " n=" << c.count << (c.zero ? " +zero" : "") << (c.countInOne ? " one{count}" : "");
}

}  // namespace

// Holds no state; it ties the test body to its parameter type, so that each PluralCase runs and
// fails as a test of its own.
class PluralChoice : public ::testing::TestWithParam<PluralCase> {};

TEST_P(PluralChoice, PicksTheFormOfTheCount) {
  const PluralCase& c = GetParam();
  const QString locale = QString::fromLatin1(c.locale);
  // The same locale goes into formsFor and choosePluralForm, so the rules are tried on the forms
  // that messages of this locale give, gaps included.
  const FormSet s = formsFor(locale, c.zero, c.countInOne);
  EXPECT_EQ(l10n::choosePluralForm(s.forms, locale, c.count), c.expected)
      << c.locale << " " << c.count << (c.zero ? " with zero form" : "") << (c.countInOne ? " count in one" : "");
}

// Both sets of rules: a one form written with the numeral 1 serves 1 alone; a one form that
// shows the count also serves the rest of the one category (0 in fr, pt, hi; 21, 101 in ru, uk).
INSTANTIATE_TEST_SUITE_P(
    Locales, PluralChoice,
    ::testing::Values(
        // Numeral one forms ("1 item").
        PluralCase{"en", 0, false, false, l10n::otherForm}, PluralCase{"en", 1, false, false, l10n::oneForm},
        PluralCase{"en", 21, false, false, l10n::otherForm}, PluralCase{"ru", 21, false, false, l10n::otherForm},
        PluralCase{"ru", 3, false, false, l10n::fewForm}, PluralCase{"ru", 5, false, false, l10n::manyForm},
        PluralCase{"fr", 0, false, false, l10n::otherForm}, PluralCase{"ar", 2, false, false, l10n::fewForm},
        PluralCase{"ar", 0, false, false, l10n::otherForm},
        // Zero forms win for 0 everywhere, also where 0 is in the one category.
        PluralCase{"fr", 0, true, true, l10n::zeroForm}, PluralCase{"pt", 0, true, true, l10n::zeroForm},
        PluralCase{"hi", 0, true, true, l10n::zeroForm}, PluralCase{"ru", 0, true, true, l10n::zeroForm},
        // 0 without a zero form.
        PluralCase{"en", 0, false, true, l10n::otherForm}, PluralCase{"fr", 0, false, true, l10n::oneForm},
        PluralCase{"pt", 0, false, true, l10n::oneForm}, PluralCase{"hi", 0, false, true, l10n::oneForm},
        PluralCase{"ro", 0, false, true, l10n::fewForm}, PluralCase{"pl", 0, false, true, l10n::manyForm},
        PluralCase{"ru", 0, false, true, l10n::manyForm}, PluralCase{"uk", 0, false, true, l10n::manyForm},
        PluralCase{"ar", 0, false, true, l10n::otherForm},
        // 1 is the one form, also where the rules know no one category.
        PluralCase{"zh", 1, false, false, l10n::oneForm}, PluralCase{"zh_Hant", 1, false, false, l10n::oneForm},
        PluralCase{"ja", 1, false, false, l10n::oneForm}, PluralCase{"id", 1, false, false, l10n::oneForm},
        PluralCase{"th", 1, false, false, l10n::oneForm}, PluralCase{"vi", 1, false, false, l10n::oneForm},
        PluralCase{"ko", 1, false, false, l10n::oneForm}, PluralCase{"ar", 1, false, false, l10n::oneForm},
        // 2.
        PluralCase{"ar", 2, false, true, l10n::fewForm}, PluralCase{"cs", 2, false, true, l10n::fewForm},
        PluralCase{"pl", 2, false, true, l10n::fewForm}, PluralCase{"ro", 2, false, true, l10n::fewForm},
        PluralCase{"ru", 2, false, true, l10n::fewForm}, PluralCase{"uk", 2, false, true, l10n::fewForm},
        PluralCase{"de", 2, false, true, l10n::otherForm}, PluralCase{"el", 2, false, true, l10n::otherForm},
        // 5, 11, 12.
        PluralCase{"ar", 5, false, true, l10n::fewForm}, PluralCase{"ro", 5, false, true, l10n::fewForm},
        PluralCase{"pl", 5, false, true, l10n::manyForm}, PluralCase{"cs", 5, false, true, l10n::otherForm},
        PluralCase{"ar", 11, false, true, l10n::manyForm}, PluralCase{"pl", 12, false, true, l10n::manyForm},
        PluralCase{"uk", 11, false, true, l10n::manyForm}, PluralCase{"ro", 12, false, true, l10n::fewForm},
        PluralCase{"cs", 11, false, true, l10n::otherForm},
        // 21, 22, 100, 101.
        PluralCase{"ru", 21, false, true, l10n::oneForm}, PluralCase{"uk", 21, false, true, l10n::oneForm},
        PluralCase{"ar", 21, false, true, l10n::manyForm}, PluralCase{"pl", 21, false, true, l10n::manyForm},
        PluralCase{"cs", 21, false, true, l10n::otherForm}, PluralCase{"ro", 21, false, true, l10n::otherForm},
        PluralCase{"pl", 22, false, true, l10n::fewForm}, PluralCase{"ru", 22, false, true, l10n::fewForm},
        PluralCase{"ar", 100, false, true, l10n::otherForm}, PluralCase{"ro", 100, false, true, l10n::otherForm},
        PluralCase{"pl", 100, false, true, l10n::manyForm}, PluralCase{"ru", 100, false, true, l10n::manyForm},
        PluralCase{"ru", 101, false, true, l10n::oneForm}, PluralCase{"ar", 101, false, true, l10n::otherForm},
        PluralCase{"ro", 101, false, true, l10n::fewForm},
        // Whole millions are "many" in fr, it, pt and es, for which no form exists.
        PluralCase{"fr", 1000000, false, true, l10n::otherForm},
        PluralCase{"it", 1000000, false, true, l10n::otherForm},
        PluralCase{"pt", 1000000, false, true, l10n::otherForm},
        PluralCase{"es", 1000000, false, true, l10n::otherForm}));

// Sets messages that print their count beside messages with a wording of their own. 0 gives "0
// items" in one and "No results yet" in the other, because only the second has a text for zero.
TEST(Catalog, EnglishPluralMessagesShowTheirCount) {
  const CatalogRef en = l10n::createCatalog(QStringLiteral("en"));
  EXPECT_EQ(en->commonItemCount(0), QStringLiteral("0 items"));
  EXPECT_EQ(en->commonItemCount(1), QStringLiteral("1 item"));
  EXPECT_EQ(en->commonItemCount(21), QStringLiteral("21 items"));
  EXPECT_EQ(en->resultsReceivedCount(0), QStringLiteral("No results yet"));
  EXPECT_EQ(en->resultsReceivedCount(1), QStringLiteral("1 result received"));
  EXPECT_EQ(en->startHereMusclesTitle(1), QStringLiteral("Learn your first muscle"));
  EXPECT_EQ(en->startHereMusclesTitle(5), QStringLiteral("Learn your first 5 muscles"));
  // The first argument chooses the form and the second is only inserted: 1 gives "1 card" even
  // though up to 3 new ones follow.
  EXPECT_EQ(en->reviewCardsUpToNew(1, 3), QStringLiteral("1 card: what you missed, what is due, and up to 3 new"));
  // A plural text may leave its count out: 7 takes part in the choice but does not appear in the
  // result.
  EXPECT_EQ(en->reviewDayStreak(7), QStringLiteral("day streak"));
}

// The counts are picked to land in different forms. In Russian 1, 3 and 5 take one, few and many,
// and 21 returns to one; in Arabic 3, 11 and 100 take few, many and other.
TEST(Catalog, TranslatedPluralFormsFollowTheLocale) {
  const CatalogRef ru = l10n::createCatalog(QStringLiteral("ru"));
  EXPECT_EQ(ru->commonItemCount(1), QString::fromUtf8("1 элемент"));
  EXPECT_EQ(ru->commonItemCount(3), QString::fromUtf8("3 элемента"));
  EXPECT_EQ(ru->commonItemCount(5), QString::fromUtf8("5 элементов"));
  EXPECT_EQ(ru->commonItemCount(21), QString::fromUtf8("21 элемент")) << "21 shows its count, not 1";
  const CatalogRef fr = l10n::createCatalog(QStringLiteral("fr"));
  EXPECT_EQ(fr->commonItemCount(0), QString::fromUtf8("0 élément"));
  // The count is 0 as in the line before, but this message has a zero form, which wins over the
  // one form that French uses for 0 elsewhere.
  EXPECT_EQ(fr->resultsReceivedCount(0), QString::fromUtf8("Aucun résultat pour l’instant"));
  const CatalogRef ar = l10n::createCatalog(QStringLiteral("ar"));
  EXPECT_EQ(ar->commonItemCount(0), QString::fromUtf8("0 عنصر"));  // no zero form: other
  EXPECT_EQ(ar->commonItemCount(2), QString::fromUtf8("2 عناصر"));  // no two form: few
  EXPECT_EQ(ar->commonItemCount(3), QString::fromUtf8("3 عناصر"));
  EXPECT_EQ(ar->commonItemCount(11), QString::fromUtf8("11 عنصرًا"));
  EXPECT_EQ(ar->commonItemCount(100), QString::fromUtf8("100 عنصر"));
}

// Looks for the plain run of digits in every locale. That rules out a group separator of any kind,
// be it a comma, a dot or a space, and also digits of another script, as number formatting for
// Arabic or Hindi might bring in.
TEST(Catalog, ArgumentsAreInsertedUnchanged) {
  for (const char* name : l10n::kLocaleNames) {
    const CatalogRef c = l10n::createCatalog(QString::fromLatin1(name));
    // Stops the test on a null catalog, because the following lines call through it.
    ASSERT_TRUE(c) << name;
    EXPECT_TRUE(c->tourStep(1234, 5678).contains(QStringLiteral("1234"))) << name;
    EXPECT_TRUE(c->tourStep(1234, 5678).contains(QStringLiteral("5678"))) << name;
    EXPECT_TRUE(c->commonItemCount(1234).contains(QStringLiteral("1234"))) << name;
    EXPECT_FALSE(c->commonItemCount(1234).contains(QStringLiteral("1,234"))) << name;
  }
  const CatalogRef en = l10n::createCatalog(QStringLiteral("en"));
  // Numbers are neither clamped nor compared with each other, so a step below 1 or beyond the
  // total is printed as it was given.
  EXPECT_EQ(en->tourStep(-3, 2), QStringLiteral("Step -3 of 2"));
  EXPECT_EQ(en->tourStep(7, 2), QStringLiteral("Step 7 of 2"));
  // A null QString goes in as empty text, and the words and marks around it stay.
  EXPECT_EQ(en->sourceAnimalModelCredit(QString(), QString()), QStringLiteral("3D model: , ."));
  EXPECT_EQ(en->layerLabel(QString()), QStringLiteral("Layer: "));
  // A text argument is not interpreted: braces and digits in it stay as they are.
  EXPECT_EQ(en->assignmentShareTextLead(QStringLiteral("{0} {1} week 3")),
            QStringLiteral("Assignment in Veltrisa: {0} {1} week 3"));
}

// Goes through the catalog message by message. A text that zh_Hant gives itself is only counted;
// any other has to resolve to the text of zh, or to the English one where zh has none either.
TEST(Catalog, TraditionalChineseFallsBackToSimplifiedThenEnglish) {
  const CatalogRef zh = l10n::createCatalog(QStringLiteral("zh"));
  const CatalogRef hant = l10n::createCatalog(QStringLiteral("zh_Hant"));
  const CatalogRef en = l10n::createCatalog(QStringLiteral("en"));
  EXPECT_EQ(hant->localeName(), QStringLiteral("zh_Hant"));
  int fromZh = 0;
  int own = 0;
  for (const l10n::MessageInfo& m : l10n::kMessages) {
    // resolvedSlot is asked for a single text, so a plural message is represented by its other
    // form. givesOwn is asked about the message as a whole and gets its first slot together with
    // the kind.
    const int slot = m.kind == l10n::Kind::plural ? m.slot + l10n::otherForm : m.slot;
    if (hant->givesOwn(m.slot, m.kind)) {
      ++own;
      continue;
    }
    const char* expected = zh->givesOwn(m.slot, m.kind) ? zh->resolvedSlot(slot) : en->resolvedSlot(slot);
    // Compares the characters and not the addresses, and takes a null pointer on either side
    // without crashing.
    EXPECT_STREQ(hant->resolvedSlot(slot), expected) << m.key;
    if (zh->givesOwn(m.slot, m.kind)) ++fromZh;
  }
  // With no text of its own zh_Hant would pass the loop on fallbacks alone, so at least one is
  // required.
  EXPECT_GT(own, 0);
  EXPECT_GT(fromZh, 0) << "some message must come from zh for this test to mean anything";
  // The atlas view labels: zh_Hant gives its own back label; the front label is shared with zh.
  EXPECT_EQ(hant->atlasPostLabel(), QString::fromUtf8("後"));
  EXPECT_EQ(zh->atlasPostLabel(), QString::fromUtf8("后"));
  EXPECT_EQ(hant->atlasAntLabel(), zh->atlasAntLabel());
}

// English is where the fallback ends in the test above, so a message without an English text could
// leave a locale with nothing to show. The exact texts that follow also hold quotation marks, a
// middle dot and a line break, which have to come through the tables unchanged.
TEST(Catalog, EveryEnglishMessageHasItsText) {
  const CatalogRef en = l10n::createCatalog(QStringLiteral("en"));
  for (const l10n::MessageInfo& m : l10n::kMessages) {
    EXPECT_TRUE(en->givesOwn(m.slot, m.kind)) << m.key;
  }
  EXPECT_EQ(en->atlasSearchTryExamples(), QStringLiteral("Try \"radial nerve\", \"supinates\" or \"scapula\""));
  EXPECT_EQ(en->atlasClickToSelectDragToTurn(), QString::fromUtf8("Click to select · drag to turn"));
  EXPECT_EQ(en->actionCancel(), QStringLiteral("Cancel"));
  EXPECT_EQ(en->todayOpenMuscleHint(), QStringLiteral("Open a muscle from Today, a region or search\nto see its card here."));
  EXPECT_EQ(en->assignmentDueDate(QStringLiteral("3 May")), QStringLiteral("Due 3 May"));
  EXPECT_EQ(en->assignmentDueDateButton(), QStringLiteral("Due date"));
}

struct LocaleCase {
  // Handed to LocaleTag::parse as it stands; the cases use both separators, mixed letter case and
  // an encoding suffix.
  const char* tag;
  const char* localeName;  // empty: unsupported
};

// The quotes keep the empty tag visible in a failure report.
void PrintTo(const LocaleCase& c, std::ostream* os) { *os << '"' << c.tag << '"'; }

class CatalogForLocale : public ::testing::TestWithParam<LocaleCase> {};

// A case with an empty localeName has to be refused by both isSupported and catalogForLocale. For
// the others isSupported, catalogForLocale and load have to agree, so a locale cannot be announced
// as supported and then fail to load.
TEST_P(CatalogForLocale, ChoosesTheImplementation) {
  const LocaleCase& c = GetParam();
  const LocaleTag tag = LocaleTag::parse(QString::fromLatin1(c.tag));
  if (std::string(c.localeName).empty()) {
    EXPECT_FALSE(AppLocalizationsDelegate::isSupported(tag));
    try {
      catalogForLocale(tag);
      // Reached only when nothing was thrown. An exception of another type is not caught below and
      // fails the test by itself.
      ADD_FAILURE() << c.tag << " should be refused";
    } catch (const UnsupportedLocale& e) {
      const std::string what = e.what();
      // rfind with position 0 looks at the beginning only and gives 0 on a match. What follows the
      // opening quotation mark is not compared.
      EXPECT_EQ(what.rfind("AppLocalizations.delegate failed to load unsupported locale \"", 0), 0u) << what;
    }
    return;
  }
  EXPECT_TRUE(AppLocalizationsDelegate::isSupported(tag));
  EXPECT_EQ(catalogForLocale(tag)->localeName(), QString::fromLatin1(c.localeName)) << c.tag;
  QFuture<CatalogRef> loaded = AppLocalizationsDelegate::load(tag);
  // The future has to be finished when load returns, since no event loop runs here; result() on an
  // unfinished one would block the test.
  ASSERT_TRUE(loaded.isFinished());
  EXPECT_EQ(loaded.result()->localeName(), QString::fromLatin1(c.localeName));
}

// in and mo are older codes for Indonesian and Romanian and have to reach the tables of id and ro.
// Traditional Chinese is chosen by the script Hant: zh-Hant-TW gives zh_Hant, while zh-TW names
// only a region and gives zh. A region without a table of its own, as in de-AT, falls back to the
// language.
INSTANTIATE_TEST_SUITE_P(Locales, CatalogForLocale,
                         ::testing::Values(LocaleCase{"de", "de"}, LocaleCase{"de-AT", "de"},
                                           LocaleCase{"pt_PT", "pt"}, LocaleCase{"in-ID", "id"},
                                           LocaleCase{"mo", "ro"}, LocaleCase{"zh-Hant-TW", "zh_Hant"},
                                           LocaleCase{"zh_Hant", "zh_Hant"}, LocaleCase{"zh-TW", "zh"},
                                           LocaleCase{"zh-Hans", "zh"}, LocaleCase{"EN_gb.UTF-8", "en"},
                                           LocaleCase{"xx", ""}, LocaleCase{"he", ""}, LocaleCase{"", ""}));

// Two catalogs for the same locale compare unequal, so code that wants to know whether the
// language has changed must compare localeName() and not the CatalogRef.
TEST(Catalog, EachCallMakesAFreshImplementation) {
  const LocaleTag de = LocaleTag::parse(QStringLiteral("de"));
  EXPECT_NE(catalogForLocale(de), catalogForLocale(de));
}
