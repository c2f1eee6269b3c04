/*
 * Pins down the JSON form of a shared atlas view in both directions. The first cases cover the
 * small guards that bound single values, the next ones the reader, which falls back key by key
 * instead of rejecting a document, and the last ones the writer with its fixed key order. Reading
 * cases pass through read(), which hands the parsed text to SharedView::fromJson together with
 * known(), so a part id survives only if that predicate accepts it. Camera, pin and cut numbers
 * travel as whole thousandths: 1000 reads as 1.0, and 0.5 is written as 500.
 */
#include "app/atlas/shared_view.h"

#include <gtest/gtest.h>

using namespace veltrisa;

namespace {

// Stands in for the lookup of existing parts. Ids such as "unknown" and "unknown_part" must stay
// out of this list, because the rejection cases below depend on them.
bool known(const QString& id) { return id == u"biceps_R" || id == u"femur_L" || id == u"F_uterus"; }

SharedView read(const char* json) { return SharedView::fromJson(ojson::parse(json), known); }

QString repeat(QChar c, int n) { return QString(n, c); }

// --- guards ---

TEST(CleanText, RemovesControlAndBidiCharactersTrimsAndCuts) {
  struct Case {
    QString in;
    int max;
    QString out;
  };
  // The limit counts UTF-16 units, so this one emoji uses two: 38 letters plus the pair make
  // exactly 40 and fit, while 39 plus the pair make 41.
  const QChar high(0xD83D), low(0xDE00);  // one emoji: a surrogate pair
  const Case cases[] = {
      {QStringLiteral("  a\u0001b\u007f\u202Ec\u2066d  "), 50, QStringLiteral("abcd")},
      {QStringLiteral("a\tb\nc\rd"), 50, QStringLiteral("a\tb\nc\rd")},
      {QStringLiteral("\t \n"), 50, QString()},
      {repeat('x', 41), 40, repeat('x', 40)},
      {repeat('x', 39) + high + low, 40, repeat('x', 39)},  // the pair would be split: cut before it
      {repeat('x', 38) + high + low, 40, repeat('x', 38) + high + low},
      {QStringLiteral("abc"), 0, QString()},
  };
  for (const Case& c : cases) EXPECT_EQ(cleanText(c.in, c.max), c.out) << c.in.toStdString();
}

TEST(JsonGuards, ReadValuesWithinTheirBounds) {
  const ojson m = ojson::parse(R"({"f":2.9,"neg":-1,"big":9,"txt":"2","huge":1e300,"s":" hi ","n":5,
                                   "arr":[1,2,3,4],"obj":{}})");
  // The fraction is cut off, not rounded: 2.9 gives 2. The third argument is the upper bound and
  // zero the lower one, so -1 becomes 0 and 9 becomes 3.
  EXPECT_EQ(jsonInt(m, "f", 3), 2);
  EXPECT_EQ(jsonInt(m, "neg", 3), 0);
  EXPECT_EQ(jsonInt(m, "big", 3), 3);
  // A number written as text is not converted. It counts as absent, just like a missing key.
  EXPECT_EQ(jsonInt(m, "txt", 3), std::nullopt);
  EXPECT_EQ(jsonInt(m, "missing"), std::nullopt);
  // Casting a double this large straight to an integer is undefined in C++, so the value has to be
  // bounded before the conversion.
  EXPECT_EQ(jsonInt(m, "huge"), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(jsonString(m, "s", 10), QStringLiteral("hi"));
  EXPECT_EQ(jsonString(m, "n", 10), std::nullopt);
  EXPECT_EQ(jsonList(m, "arr", 2), ojson::parse("[1,2]"));
  // A value of the wrong type gives an empty array, so callers can loop over the result without
  // checking it first.
  EXPECT_EQ(jsonList(m, "obj"), ojson::array());
  EXPECT_EQ(jsonList(ojson::parse("[1]"), "arr"), ojson::array());  // not a map at all
}

TEST(JsonGuards, CheckedIdAndItemKeys) {
  EXPECT_EQ(checkedId(ojson("a.b:c@d/e-f_9")), QStringLiteral("a.b:c@d/e-f_9"));
  // The length limit is inclusive: 120 characters pass and 121 give no id. An overlong id is
  // refused, not shortened, since a cut id could name something else.
  EXPECT_EQ(checkedId(ojson(std::string(120, 'a'))), QString(120, 'a'));
  for (const char* bad : {"", "a b", "é", "a\"b"}) EXPECT_EQ(checkedId(ojson(bad)), std::nullopt) << bad;
  EXPECT_EQ(checkedId(ojson(std::string(121, 'a'))), std::nullopt);
  EXPECT_EQ(checkedId(ojson(5)), std::nullopt);

  EXPECT_EQ(parseItemKey(ojson("muscle:biceps")), QStringLiteral("muscle:biceps"));
  // Only the first colon separates kind and id; later ones belong to the id. The kind must be one
  // of the accepted words in exact case, and neither side may be empty.
  EXPECT_EQ(parseItemKey(ojson("movement:a:b")), QStringLiteral("movement:a:b"));
  for (const char* bad : {"muscle:", ":biceps", "organ:heart", "muscle", "Muscle:x"})
    EXPECT_EQ(parseItemKey(ojson(bad)), std::nullopt) << bad;
}

// --- reading ---

TEST(SharedViewRead, EveryBadOrMissingKeyFallsBackToItsDefault) {
  // The second document holds each key with a value of the wrong type or an unaccepted one, and
  // must read exactly like the empty document.
  for (const char* json : {"{}", R"({"s":5,"f":"1","y":"bone","p":"2","d":7,"sel":3,"c":{},"pins":{},"m":1,
                                     "x":"1","cut":"coronal"})"}) {
    const SharedView v = read(json);
    EXPECT_EQ(v.limb, std::nullopt) << json;
    EXPECT_FALSE(v.female);
    EXPECT_EQ(v.systems, (std::set<BodySystem>{BodySystem::bone, BodySystem::muscle}));
    EXPECT_EQ(v.peel, 0);
    EXPECT_EQ(v.side, SideFilter::both);
    EXPECT_EQ(v.selection, std::nullopt);
    EXPECT_EQ(v.focus, std::nullopt);
    EXPECT_TRUE(v.pins.empty());
    EXPECT_TRUE(v.message.isEmpty());
    EXPECT_FALSE(v.focusMode);
    EXPECT_EQ(v.cut, std::nullopt);
  }
  // A root that is no object reads as an empty one and does not fail.
  EXPECT_EQ(SharedView::fromJson(ojson::parse("[1,2]"), known), SharedView::fromJson(ojson::object(), known));
}

TEST(SharedViewRead, ScalarKeys) {
  EXPECT_EQ(read(R"({"s":"head_neck"})").limb, Limb::headNeck);
  EXPECT_EQ(read(R"({"s":"whole"})").limb, std::nullopt);
  for (const char* f : {"true", "1", "1.0"}) EXPECT_TRUE(read((std::string(R"({"f":)") + f + "}").c_str()).female) << f;
  EXPECT_FALSE(read(R"({"f":2})").female);
  EXPECT_EQ(read(R"({"p":2.9})").peel, 2);
  EXPECT_EQ(read(R"({"p":-1})").peel, 0);
  EXPECT_EQ(read(R"({"p":9})").peel, 3);
  EXPECT_EQ(read(R"({"d":"r"})").side, SideFilter::right);
  EXPECT_EQ(read(R"({"d":"l"})").side, SideFilter::left);
  EXPECT_EQ(read(R"({"d":"left"})").side, SideFilter::both);
  // Unaccepted names and values that are not text are dropped one by one, and the good ones around
  // them stay.
  EXPECT_EQ(read(R"({"y":["nerve","skin","bone",3]})").systems,
            (std::set<BodySystem>{BodySystem::bone, BodySystem::nerve}));
  // Only the first 20 names are looked at.
  ojson y = ojson::array();
  for (int i = 0; i < 20; ++i) y.push_back("skin");
  y.push_back("fat");
  // The twenty unaccepted names use up the limit, so "fat" is not reached. With no valid name
  // left, the default pair applies instead of an empty set.
  EXPECT_EQ(SharedView::fromJson(ojson{{"y", y}}, known).systems,
            (std::set<BodySystem>{BodySystem::bone, BodySystem::muscle}));
  EXPECT_EQ(read(R"({"sel":"biceps_R"})").selection, QStringLiteral("biceps_R"));
  // The first id is well formed but refused by known(); the second already fails the character
  // check because of its space.
  for (const char* sel : {R"({"sel":"unknown_part"})", R"({"sel":"biceps R"})"})
    EXPECT_EQ(read(sel).selection, std::nullopt) << sel;
  // In this raw string the escape reaches the JSON parser, which turns it into the real bidi
  // character that cleaning then removes.
  EXPECT_TRUE(read(R"({"m":"hi \u202Ethere"})").message == QStringLiteral("hi there"));
  EXPECT_TRUE(read(R"({"x":1})").focusMode);
}

TEST(SharedViewRead, Camera) {
  struct Case {
    const char* c;
    std::optional<Vec3d> focus, offset;
  };
  // Six numbers are needed, focus first and then eye offset; further ones are ignored. An offset
  // of length 5 (0.005) is too short and drops the whole camera, while 10 (0.01) is accepted.
  // Large values are clamped: 5000 becomes a focus of 3.0 and 20000 an offset of 10.0.
  const Case cases[] = {
      {"[1,2,3,4,5]", std::nullopt, std::nullopt},
      {"[1,2,3,400,0,0,99]", Vec3d{0.001, 0.002, 0.003}, Vec3d{0.4, 0, 0}},
      {"[0,0,0,0,0,5]", std::nullopt, std::nullopt},
      {"[0,0,0,0,0,-10]", Vec3d{0, 0, 0}, Vec3d{0, 0, -0.01}},
      {"[5000,0,0,0,0,20000]", Vec3d{3.0, 0, 0}, Vec3d{0, 0, 10.0}},
      {R"([0,0,0,0,"1",500])", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const SharedView v = read((std::string(R"({"c":)") + c.c + "}").c_str());
    EXPECT_EQ(v.focus, c.focus) << c.c;
    EXPECT_EQ(v.eyeOffset, c.offset) << c.c;
  }
}

TEST(SharedViewRead, PinsAreBoundedCheckedAndCleaned) {
  const SharedView v = read(R"({"pins":[
      ["biceps_R",1000,2000,3000],
      ["femur_L",0,0,9000,"  label ","note",99],
      ["unknown",0,0,0],
      ["biceps_R",0,"1",0],
      ["biceps_R",0,0],
      "biceps_R",
      ["biceps_R",0,0,0,5,6]]})");
  // Of seven items three survive. The others have an unknown id, a coordinate given as text, too
  // few numbers, or are no list.
  ASSERT_EQ(v.pins.size(), 3u);
  EXPECT_EQ(v.pins[0], (SharedPin{QStringLiteral("biceps_R"), 1.0, 2.0, 3.0, {}, {}}));
  EXPECT_EQ(v.pins[1], (SharedPin{QStringLiteral("femur_L"), 0, 0, 3.0, QStringLiteral("label"), QStringLiteral("note")}));
  // Label and note of the wrong type are left empty; they do not cost the pin, unlike a bad
  // coordinate.
  EXPECT_EQ(v.pins[2], (SharedPin{QStringLiteral("biceps_R"), 0, 0, 0, {}, {}}));

  // The cut to 20 happens before any item is looked at: a good 21st pin is never read.
  ojson list = ojson::array();
  for (int i = 0; i < 20; ++i) list.push_back(ojson::array({"unknown", 0, 0, 0}));
  list.push_back(ojson::array({"biceps_R", 0, 0, 0}));
  EXPECT_TRUE(SharedView::fromJson(ojson{{"pins", list}}, known).pins.empty());
}

TEST(SharedViewRead, SectionCut) {
  EXPECT_EQ(read(R"({"cut":["coronal",500]})").cut, (SectionCut{SectionAxis::coronal, 0.5}));
  EXPECT_EQ(read(R"({"cut":["axial",1500]})").cut, (SectionCut{SectionAxis::axial, 1.0}));
  EXPECT_EQ(read(R"({"cut":["sagittal",-3]})").cut, (SectionCut{SectionAxis::sagittal, 0.0}));
  // An unaccepted axis or a position that is missing or text drops the cut, whereas a numeric
  // position out of range is clamped to 0 to 1.
  for (const char* bad : {R"({"cut":["oblique",500]})", R"({"cut":["axial"]})", R"({"cut":["axial","500"]})"})
    EXPECT_EQ(read(bad).cut, std::nullopt) << bad;
}

// --- writing ---

TEST(SharedViewWrite, KeysInOrderEachOnlyUnderItsCondition) {
  SharedView plain;
  // These three keys are written even for an untouched view; the rest appear only when they have
  // something to say.
  EXPECT_EQ(plain.toJson().dump(), R"({"s":"whole","y":[],"d":"b"})");

  SharedView full;
  full.limb = Limb::upper;
  full.female = true;
  full.systems = {BodySystem::fat, BodySystem::bone, BodySystem::nerve};
  full.peel = 2;
  full.side = SideFilter::left;
  full.selection = QStringLiteral("biceps_R");
  // Halves round away from zero: 12.5 thousandths become 13 and -0.5 becomes -1.
  full.focus = Vec3d{0.0125, -0.0005, 1};
  full.eyeOffset = Vec3d{0, 0.5, -2.25};
  full.pins = {SharedPin{QStringLiteral("biceps_R"), 0.1, 0.2, 0.3, QStringLiteral(" l "), QStringLiteral("n")}};
  full.message = QStringLiteral(" hello ");
  full.focusMode = true;
  full.cut = SectionCut{SectionAxis::sagittal, 0.4445};
  EXPECT_EQ(full.toJson().dump(),
            R"({"s":"upper_limb","f":1,"y":["bone","nerve","fat"],"p":2,"d":"l","sel":"biceps_R",)"
            R"("c":[13,-1,1000,0,500,-2250],"pins":[["biceps_R",100,200,300,"l","n"]],"m":"hello","x":1,)"
            R"("cut":["sagittal",445]})");

  SharedView spaces;
  spaces.message = QStringLiteral("   \n ");
  EXPECT_FALSE(spaces.toJson().contains("m"));
}

TEST(SharedViewWrite, ViewWithoutSystemsReadsBackWithBoneAndMuscle) {
  // The one place where a round trip changes the view: the empty "y" list that is written reads
  // back as the default pair.
  const SharedView back = SharedView::fromJson(SharedView{}.toJson(), known);
  EXPECT_EQ(back.systems, (std::set<BodySystem>{BodySystem::bone, BodySystem::muscle}));
}

TEST(SharedViewWrite, OddNumbersStillWriteIntegers) {
  SharedView v;
  // JSON has no form for NaN, so it must become 0, and the huge values must still end up as
  // integers.
  v.focus = Vec3d{std::nan(""), 1e300, -1e300};
  v.eyeOffset = Vec3d{0, 0, 1};
  const ojson c = v.toJson()["c"];
  ASSERT_EQ(c.size(), 6u);
  for (const ojson& n : c) EXPECT_TRUE(n.is_number_integer());
  EXPECT_EQ(c[0], 0);
}

}  // namespace
