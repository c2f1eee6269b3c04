/*
 * Checks the merge and conversion of maps whose entries are a value "v" with a time "t", where a
 * null value is a tombstone for something deleted. The later time wins, and ties are settled by
 * the values alone, so devices that merge in different orders reach the same result. The merge
 * works on raw JSON, while stampedMapFromJson builds a typed map and leaves out entries it cannot
 * read. Both read damaged or huge times in defined ways, which the later tests pin down.
 */
#include "app/userdata/stamped.h"

#include <gtest/gtest.h>

using veltrisa::ojson;

namespace {

struct MergeCase {
  const char* name;
  const char* local;
  const char* remote;
  const char* expected;
};

// GoogleTest finds this overload when it prints the parameter; without it the struct would be
// shown as raw bytes, here mere pointer values.
void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.name; }

class StampedMerge : public ::testing::TestWithParam<MergeCase> {};

// The expected text is parsed and dumped again, so its spacing does not matter, but the order of
// keys does.
TEST_P(StampedMerge, MergesEntryByEntry) {
  const MergeCase& c = GetParam();
  const ojson local = ojson::parse(c.local), remote = ojson::parse(c.remote);
  const ojson merged = veltrisa::mergeStampedMaps(local, remote);
  EXPECT_EQ(merged.dump(), ojson::parse(c.expected).dump()) << c.name;
  EXPECT_EQ(local, ojson::parse(c.local)) << "the local map must not change";
}

// The results at equal time fit a comparison of the values as JSON text: null beats "a" because
// the letter n sorts after a quotation mark, and {"x":1} beats null because a brace sorts after n.
// A missing time and an entry that is no object both count as time 0, so a received time of 1
// replaces them.
INSTANTIATE_TEST_SUITE_P(
    Cases, StampedMerge,
    ::testing::Values(
        MergeCase{"equal time, greater text wins", R"({"k":{"v":"a","t":5}})", R"({"k":{"v":"b","t":5}})",
                  R"({"k":{"v":"b","t":5}})"},
        MergeCase{"equal time, held greater text stays", R"({"k":{"v":"b","t":5}})", R"({"k":{"v":"a","t":5}})",
                  R"({"k":{"v":"b","t":5}})"},
        MergeCase{"later tombstone replaces value", R"({"k":{"v":"a","t":5}})", R"({"k":{"v":null,"t":9}})",
                  R"({"k":{"v":null,"t":9}})"},
        MergeCase{"later value survives older tombstone", R"({"k":{"v":"a","t":9}})", R"({"k":{"v":null,"t":5}})",
                  R"({"k":{"v":"a","t":9}})"},
        MergeCase{"tombstone beats text at equal time", R"({"k":{"v":"a","t":5}})", R"({"k":{"v":null,"t":5}})",
                  R"({"k":{"v":null,"t":5}})"},
        MergeCase{"object beats tombstone at equal time", R"({"k":{"v":null,"t":5}})", R"({"k":{"v":{"x":1},"t":5}})",
                  R"({"k":{"v":{"x":1},"t":5}})"},
        MergeCase{"missing t loses to a stamped entry", R"({"k":{"v":"z"}})", R"({"k":{"v":"a","t":1}})",
                  R"({"k":{"v":"a","t":1}})"},
        MergeCase{"remote-only key is added, local-only stays", R"({"a":{"v":1,"t":1}})", R"({"b":{"v":2,"t":1}})",
                  R"({"a":{"v":1,"t":1},"b":{"v":2,"t":1}})"},
        MergeCase{"non-object local entry counts as time 0", R"({"k":7})", R"({"k":{"v":"a","t":1}})",
                  R"({"k":{"v":"a","t":1}})"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// Both keys are tied, at 5 and at 3, so only a rule that ignores which side is local can pass. One
// that preferred the local side would leave two devices swapping values forever.
TEST(Stamped, MergeIsTheSameInBothDirections) {
  const ojson a = ojson::parse(R"({"k":{"v":"a","t":5},"j":{"v":null,"t":3}})");
  const ojson b = ojson::parse(R"({"k":{"v":"b","t":5},"j":{"v":true,"t":3}})");
  EXPECT_TRUE(veltrisa::sameJson(veltrisa::mergeStampedMaps(a, b), veltrisa::mergeStampedMaps(b, a)));
}

TEST(Stamped, IdenticalMapsMergeToNoChange) {
  const ojson a = ojson::parse(R"({"k":{"v":"a","t":5}})");
  EXPECT_TRUE(veltrisa::sameJson(veltrisa::mergeStampedMaps(a, a), a));
}

// Text as a time throws even if it holds digits, whereas an entry that is no object gives 0.
// Fractions are cut off, so 7.9 becomes 7.
TEST(Stamped, NonNumericTimeIsATypeFailure) {
  const ojson bad = ojson::parse(R"({"v":"a","t":"5"})");
  EXPECT_THROW(veltrisa::stampTime(bad), std::exception);
  EXPECT_EQ(veltrisa::stampTime(ojson(3)), 0);
  EXPECT_EQ(veltrisa::stampTime(ojson::parse(R"({"v":1,"t":7.9})")), 7);
}

TEST(Stamped, ReadingSkipsMalformedEntriesAndKeepsOrder) {
  const ojson stored = ojson::parse(
      R"({"b":{"v":"x","t":2},"bad":5,"wrongType":{"v":3,"t":1},"badTime":{"v":"y","t":"no"},"a":{"v":null,"t":4},"c":{"v":"z"}})");
  // The decoder returns nothing for a value of the wrong type, which drops the entry. It would
  // refuse null too, yet "a" is kept, so tombstones do not depend on it.
  auto map = veltrisa::stampedMapFromJson<QString>(stored, [](const ojson& j) -> std::optional<QString> {
    if (!j.is_string()) return std::nullopt;
    return QString::fromStdString(j.get<std::string>());
  });
  // Left are b, a and c in stored order. Here a time that is text only drops its entry, where
  // stampTime would throw, and the missing time of c becomes 0 and is written out.
  ASSERT_EQ(map.size(), 3u);
  EXPECT_EQ(map.entries()[0].first, "b");
  EXPECT_TRUE(map.entries()[1].second.isTombstone());
  EXPECT_EQ(map.entries()[2].second.t, 0);
  const ojson back = veltrisa::stampedMapToJson<QString>(map, [](const QString& s) { return ojson(s.toStdString()); });
  EXPECT_EQ(back.dump(), R"({"b":{"v":"x","t":2},"a":{"v":null,"t":4},"c":{"v":"z","t":0}})");
}

// A time outside the 64-bit range (a damaged or hostile document) must not overflow the
// conversion: it reads as 0 everywhere, so every device merges it the same way.
TEST(Stamped, TimesOutOfRangeReadAsZero) {
  // The values cover several ways of leaving the range: floating-point numbers on both sides, the
  // largest unsigned 64-bit number, and 9223372036854775808, just one above the signed maximum.
  for (const char* t : {"1e300", "-1e300", "1e19", "-9.3e18", "18446744073709551615", "9223372036854775808"}) {
    // Building the entry as text lets the parser choose the number type, as it would for a
    // received document.
    const ojson entry = ojson::parse(std::string(R"({"v":"b","t":)") + t + "}");
    EXPECT_EQ(veltrisa::stampTime(entry), 0) << t;
    const auto map = veltrisa::stampedMapFromJson<ojson>(ojson{{"k", entry}},
                                                         [](const ojson& j) { return std::optional<ojson>(j); });
    ASSERT_EQ(map.size(), 1u) << t;
    EXPECT_EQ(map.entries()[0].second.t, 0) << t;
    // It loses to any entry stamped later, in both directions.
    const ojson local = ojson::parse(R"({"k":{"v":"a","t":5}})");
    EXPECT_EQ(veltrisa::mergeStampedMaps(local, ojson{{"k", entry}})["k"]["v"], "a") << t;
    EXPECT_EQ(veltrisa::mergeStampedMaps(ojson{{"k", entry}}, local)["k"]["v"], "a") << t;
  }
  // The largest valid time must come through exactly. Read as a double it would round up to 2^63,
  // fall out of range and become 0.
  EXPECT_EQ(veltrisa::stampTime(ojson::parse(R"({"t":9223372036854775807})")), INT64_MAX);
  // Negative times are allowed and are cut towards zero.
  EXPECT_EQ(veltrisa::stampTime(ojson::parse(R"({"t":-5.5})")), -5);
}

}  // namespace
