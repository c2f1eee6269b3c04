// The typed-answer rules: the fold table, the filler words, the allowance by length and
// script, the swap-aware distance and the word-order rule.
#include "app/study/answer_matcher.h"

#include <gtest/gtest.h>

#include "l10n/qstring_print.h"

namespace veltrisa {
namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

struct FoldCase {
  const char* in;
  const char* out;
};

TEST(AnswerMatcher, FoldsCaseAndAccentsByTheTable) {
  const FoldCase cases[] = {
      {"Trapèze", "trapeze"},       {"ÀÉÎÕÜ", "aeiou"},   {"Straße", "strasse"},     {"Æ Œ", "ae oe"},
      {"Ləvator", "levator"},        {"ıǐ", "ii"},         {"ŉ", "n"},                {"ΜΥΣ ΔΕΛΤΟΕΙΔΉΣ", "μυσ δελτοειδησ"},
      {"δελτοειδής", "δελτοειδησ"},  {"ΐΰ", "ιυ"},         {"Ёлка", "елка"},          {"şțș", "sts"},          {"ñ", "n"},
      // Not in the table: kept as they are (a decomposed accent stays a mark of its own).
      {"e\xCC\x81", "e\xCC\x81"}, {"三角筋", "三角筋"}, {"العضلة", "العضلة"},
      // A character outside the basic plane is one code point, kept.
      {"\xF0\x90\x90\x80x", "\xF0\x90\x90\xA8x"},
  };
  for (const auto& c : cases) EXPECT_EQ(foldDiacritics(u(c.in)), u(c.out)) << c.in;
}

TEST(AnswerMatcher, NormalisesSeparatorsAndDropsFillerWords) {
  const FoldCase cases[] = {
      {"M. Biceps Brachii", "biceps brachii"},
      {"  the   deltoid muscle ", "deltoid"},
      {"musculus  trapezius, pars descendens", "trapezius pars descendens"},
      {"Os", "os"},                 // only filler words: all kept
      {"the bone of", "the bone of"},
      {"Left-Right", "left right"},
      {"right biceps", "biceps"},
      {"m. (mm.) gluteus+", "gluteus"},
      {"…!?", ""},
      {"三角筋・前部", "三角筋 前部"},
      {"Mm. intercostales", "intercostales"},
  };
  for (const auto& c : cases) EXPECT_EQ(normalizeAnswer(u(c.in)), u(c.out)) << c.in;
}

TEST(AnswerMatcher, OptimalStringAlignmentDistance) {
  struct Case {
    const char* a;
    const char* b;
    int d;
  } cases[] = {
      {"", "", 0},         {"", "abc", 3},        {"abc", "", 3},        {"deltoid", "deltoid", 0},
      {"detloid", "deltoid", 1},                   {"ulan", "ulna", 1},   {"ca", "abc", 3},
      {"abcdef", "badcfe", 3},                     {"kitten", "sitting", 3},
      {"三角筋", "三筋角", 1},                    {"δελτοειδησ", "δελτοειδισ", 1},
      {"\xF0\x9D\x90\x80" "a", "a\xF0\x9D\x90\x80", 1},  // code points, not code units
  };
  for (const auto& c : cases) {
    EXPECT_EQ(editDistance(u(c.a), u(c.b)), c.d) << c.a << " / " << c.b;
    EXPECT_EQ(editDistance(u(c.b), u(c.a)), c.d) << c.b << " / " << c.a;
  }
}

TEST(AnswerMatcher, AllowanceGrowsWithLengthAndScript) {
  struct Case {
    int length;
    bool dense;
    int allowed;
  } cases[] = {
      {1, false, 0},  {4, false, 0},  {5, false, 1},  {11, false, 1}, {12, false, 2}, {17, false, 2},
      {18, false, 3}, {23, false, 3}, {24, false, 4}, {1, true, 0},   {3, true, 0},   {4, true, 1},
      {7, true, 1},   {8, true, 2},   {11, true, 2},  {12, true, 3},
  };
  for (const auto& c : cases) {
    const QString text = QString(c.length, c.dense ? QChar(0x30A2) : QLatin1Char('a'));
    EXPECT_EQ(typingAllowance(text), c.allowed) << c.length << (c.dense ? " dense" : "");
  }
  // One dense character makes the whole answer dense; Thai and Hangul are dense too.
  EXPECT_EQ(typingAllowance(u("abcdefgh三")), 2);
  EXPECT_EQ(typingAllowance(u("กล้ามเนื้อ")), 2);
  EXPECT_EQ(typingAllowance(u("삼각근삼각근삼각근")), 2);
  // Arabic, Cyrillic and Greek count like Latin.
  EXPECT_EQ(typingAllowance(u("دالية")), 1);
  EXPECT_EQ(typingAllowance(u("дельтовидная")), 2);
}

TEST(AnswerMatcher, JudgesTypedAnswers) {
  struct Case {
    const char* typed;
    std::vector<const char*> accepted;
    bool right;
  } cases[] = {
      {"M. Biceps Brachii", {"Biceps brachii"}, true},
      {"biceps brachii", {"Biceps brachii"}, true},
      {"Brachii biceps", {"Biceps brachii"}, true},
      {"Biceps brachxi", {"Biceps brachii"}, true},   // 14 code points, 2 allowed
      {"Bicaps brachxi", {"Biceps brachii"}, true},
      {"Bicaps brachxy", {"Biceps brachii"}, false},
      {"Detloid", {"Deltoid"}, true},                 // a swapped pair in 7 code points
      {"Dletoix", {"Deltoid"}, false},
      {"Ulan", {"Ulna"}, false},                      // 4 code points: nothing allowed
      {"Ulna", {"Ulna"}, true},
      {"Trapèze", {"trapeze"}, true},
      {"trapeze", {"Trapèze"}, true},
      {"Os", {"os"}, true},
      {"  ", {"Deltoid"}, false},
      {"...;", {"..."}, false},
      {"", {""}, false},
      {"deltoid", {"", "  ", "Deltoid"}, true},       // blank entries are skipped
      {"deltoid", {}, false},
      {"Psoas", {"Iliacus", "Psoas major"}, false},
      {"Psoas major", {"Iliacus", "Psoas major"}, true},
      // Other scripts.
      {"三角筋", {"三角筋"}, true},
      {"三角", {"三角筋"}, false},                    // 3 code points: nothing allowed
      {"大腿四頭筋直筋部", {"大腿四頭筋外側広筋"}, false},
      {"大腿四頭笳外側広笳", {"大腿四頭筋外側広筋"}, true},   // 9 code points, 2 allowed
      {"上腕二頭筋", {"上腕二頭筋"}, true},
      {"上腕三頭筋", {"上腕二頭筋"}, true},                   // 5 code points, 1 allowed
      {"肱二头肌", {"肱二头肌"}, true},
      {"肱三头肌", {"肱二头肌"}, true},                       // 4 code points, 1 allowed
      {"العضلة الدالية", {"العضلة الدالية"}, true},
      {"الدالية العضلة", {"العضلة الدالية"}, true},
      {"العضله الداليه", {"العضلة الدالية"}, true},           // 14 code points, 2 allowed
      {"Дельтовидная мышца", {"дельтовидная мышца"}, true},
      {"Дельтавидная", {"Дельтовидная"}, true},
      {"Ёж", {"еж"}, true},
      {"ΔΕΛΤΟΕΙΔΉΣ", {"Δελτοειδής"}, true},
      // A decomposed accent is a code point of its own: one edit.
      {"Trape\xCC\x81ze", {"Trapeze"}, true},
      {"Ulna\xCC\x81", {"Ulna"}, false},
  };
  for (const auto& c : cases) {
    QStringList accepted;
    for (const char* a : c.accepted) accepted << u(a);
    EXPECT_EQ(matchesTypedAnswer(u(c.typed), accepted), c.right) << c.typed;
  }
}

}  // namespace
}  // namespace veltrisa
