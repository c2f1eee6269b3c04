// The rules behind the reference pages: the branch tree and its highlights, the condition
// highlight's regions, the report mail link, the inline markup, the landmark muscles, the
// note field's merge and the spoken names.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/atlas/branch_tree.h"
#include "app/atlas/content_error_mail.h"
#include "app/atlas/entry_page_states.h"
#include "app/atlas/inline_markup.h"
#include "app/atlas/note_field_state.h"
#include "app/atlas/relation_highlight.h"
#include "app/content/body_catalog.h"
#include "app/content/condition_catalog.h"
#include "app/content/landmark_catalog.h"
#include "app/content/structure_catalog.h"
#include "app/onboarding/speaking_names.h"
#include "app/shell/async.h"
#include "app/userdata/notes_store.h"
#include "platform/prefs/preference_store.h"
#include "platform/speech/speech_engine.h"
#include "support/qt_wait.h"

using namespace veltrisa;

namespace {

void loadBundle() {
  ASSERT_FALSE(async::errorOf(content::loadStructureCatalog()));
  ASSERT_FALSE(async::errorOf(content::loadConditionCatalog()));
  ASSERT_FALSE(async::errorOf(content::loadBodyCatalog()));
}

std::unique_ptr<BranchTree> treeOf(const char* json) { return BranchTree::read(content::Json::parse(json)); }

// ---------------------------------------------------------------- branch tree

TEST(BranchTree, IndexesSidesChildrenAndChains) {
  auto tree = treeOf(R"({"nodes":[
    {"id":"a","name":"aorta","system":"artery","side":"m","parents":[],"parts":["p1"]},
    {"id":"b","name":"Brachial","system":"artery","side":"R","parents":["a"],"parts":["p2"]},
    {"id":"c","name":"brachial","system":"artery","side":"r","parents":["a","b"],"parts":["p2"]},
    {"id":"d","name":"Deep","system":"artery","side":"l","parents":["zz"],"parts":[]}]})");
  EXPECT_EQ(tree->node("b")->side, BodySide::mid) << "only lower-case r and l pick a side";
  EXPECT_EQ(tree->node("c")->side, BodySide::right);
  EXPECT_EQ(tree->nodeOfPart("p2")->id, "c") << "a shared part belongs to the later node";
  const auto kids = tree->children("a");
  ASSERT_EQ(kids.size(), 2u);
  EXPECT_EQ(kids[0]->id, "b") << "upper case sorts first, by code units";
  EXPECT_EQ(tree->children("b").size(), 1u);
  EXPECT_TRUE(tree->primaryChildren("b").empty()) << "a second parent gets no primary child";
  EXPECT_TRUE(tree->primaryChain("a").empty());
  EXPECT_TRUE(tree->primaryChain("d").empty()) << "an unknown first parent ends the chain";
  EXPECT_EQ(tree->descendants("a").size(), 2u);
  EXPECT_TRUE(tree->descendants("nope").empty());
  EXPECT_THROW(tree->ancestors("nope"), std::out_of_range);
}

TEST(BranchTree, ParentCyclesEnd) {
  auto tree = treeOf(R"({"nodes":[
    {"id":"A","name":"A","system":"vein","side":"m","parents":["B"],"parts":[]},
    {"id":"B","name":"B","system":"vein","side":"m","parents":["A"],"parts":[]}]})");
  const auto up = tree->ancestors("A");
  EXPECT_EQ(up.size(), 2u);
  EXPECT_TRUE(up.count(tree->node("A"))) << "a cycle leads back to the start";
  EXPECT_EQ(tree->primaryChain("A").size(), 2u);
}

TEST(BranchTree, BadFilesFailToLoad) {
  EXPECT_THROW(treeOf(R"({"nodes":[{"id":"a","name":"x","system":"artery","side":"m","parents":[]}]})"), content::ContentError);
  EXPECT_THROW(treeOf(R"({"nodes":[{"id":"a","name":"x","system":"blood","side":"m","parents":[],"parts":[]}]})"), content::ContentError);
  EXPECT_THROW(treeOf(R"({"nodez":[]})"), content::ContentError);
}

TEST(BranchTree, NodeForCardPrefersRightTopAndDrawnNodes) {
  auto tree = treeOf(R"({"nodes":[
    {"id":"root","name":"root","system":"artery","side":"m","parents":[],"parts":["x"]},
    {"id":"left","name":"L","system":"artery","side":"l","parents":["root"],"card":"cardA","parts":["l"]},
    {"id":"right","name":"R","system":"artery","side":"r","parents":["root"],"card":"cardA","parts":["r"]},
    {"id":"top","name":"T","system":"artery","side":"r","parents":["root"],"card":"cardB","parts":["t"]},
    {"id":"below","name":"U","system":"artery","side":"r","parents":["top"],"card":"cardB","parts":["u"]},
    {"id":"m1","name":"M1","system":"nerve","side":"m","parents":[],"card":"cardC","parts":["m1"]},
    {"id":"m2","name":"M2","system":"nerve","side":"m","parents":[],"card":"cardC","parts":["m2"]},
    {"id":"m2k","name":"K","system":"nerve","side":"m","parents":["m2"],"parts":["k"]},
    {"id":"bare","name":"Bare","system":"nerve","side":"r","parents":[],"card":"cardD","parts":[]},
    {"id":"drawn","name":"Drawn","system":"nerve","side":"m","parents":[],"card":"cardD","parts":["d"]}]})");
  EXPECT_EQ(tree->nodeForCard("cardA")->id, "right") << "right before left";
  EXPECT_EQ(tree->nodeForCard("cardB")->id, "top") << "the top of a chain of the same card";
  EXPECT_EQ(tree->nodeForCard("cardC")->id, "m2") << "equal scores: more descendants first";
  EXPECT_EQ(tree->nodeForCard("cardD")->id, "bare") << "right (0) + undrawn (1) still beats mid (1), load order";
  EXPECT_EQ(tree->nodeForCard("none"), nullptr);
}

TEST(BranchTree, TheBundledTreeLoads) {
  resetBranchTree();
  const BranchTree* tree = loadBranchTree();
  ASSERT_NE(tree, nullptr);
  EXPECT_GT(tree->nodes().size(), 10u);
  EXPECT_EQ(loadBranchTree(), tree) << "read once";
}

TEST(MusclePageContent, EveryBundledMuscleHasPalpationAndAClinicalNote) {
  loadBundle();
  QStringList missing;
  for (const auto& m : content::BodyCatalog::instance()->muscles()) {
    if (!m->palpation || m->palpation->trimmed().isEmpty()) missing << m->id + " palpation";
    if (!m->clinical || m->clinical->trimmed().isEmpty()) missing << m->id + " clinical";
  }
  EXPECT_TRUE(missing.isEmpty()) << "the Clinical tab would say the notes are coming for: "
                                 << missing.join(", ").toStdString();
}

TEST(BranchTree, EveryBundledVesselAndNerveHasADrawnNodeToTraceFrom) {
  loadBundle();
  resetBranchTree();
  const BranchTree* tree = loadBranchTree();
  ASSERT_NE(tree, nullptr);
  const auto* body = content::BodyCatalog::instance();
  QStringList untraced, undrawn;
  for (const auto& s : content::StructureCatalog::instance()->structures()) {
    if (s->system != "artery" && s->system != "vein" && s->system != "nerve") continue;
    if (!tree->nodeForCard(s->id)) untraced << s->id;
  }
  for (const BranchNode* n : tree->nodes()) {
    if (n->parts.isEmpty()) undrawn << n->id + " (no parts)";
    for (const QString& part : n->parts)
      if (!body->part(part)) undrawn << n->id + " " + part;
  }
  EXPECT_TRUE(untraced.isEmpty()) << "the trace button only tells the name of: " << untraced.join(", ").toStdString();
  EXPECT_TRUE(undrawn.isEmpty()) << undrawn.join("\n").toStdString();
}

// ---------------------------------------------------------------- highlights

TEST(RelationHighlight, BranchColoursRegionAndSide) {
  loadBundle();
  const auto* body = content::BodyCatalog::instance();
  std::vector<QString> lower, trunk;
  for (const content::ModelPart* p : body->partList()) {
    if (p->limb == Limb::lower && lower.size() < 9) lower.push_back(p->id);
    if (p->limb == Limb::trunk && trunk.size() < 3) trunk.push_back(p->id);
  }
  ASSERT_EQ(lower.size(), 9u);
  ASSERT_EQ(trunk.size(), 3u);
  const auto json = [&](int nLower, int nTrunk) {
    QStringList own, kid;
    for (int i = 0; i < nLower; ++i) (i < 5 ? own : kid) << "\"" + lower[std::size_t(i)] + "\"";
    for (int i = 0; i < nTrunk; ++i) kid << "\"" + trunk[std::size_t(i)] + "\"";
    const QString text = QString(R"({"nodes":[
      {"id":"up","name":"Up","system":"artery","side":"m","parents":[],"parts":["%1","%2"]},
      {"id":"n","name":"Node","system":"artery","side":"l","parents":["up"],"parts":[%3]},
      {"id":"k","name":"Kid","system":"artery","side":"l","parents":["n"],"parts":[%4,"unknown_part"]}]})")
                             .arg(trunk[0], lower[0], own.join(','), kid.join(','));
    return BranchTree::read(content::Json::parse(text.toStdString()));
  };
  // 9 lower and 1 trunk part: the lower limb alone.
  auto t1 = json(9, 1);
  auto h = branchHighlight(*t1, *t1->node("n"), {BodySystem::bone});
  EXPECT_EQ(h.limbs, std::set<Limb>{Limb::lower});
  EXPECT_EQ(h.sideFilter, SideFilter::left);
  EXPECT_EQ(h.systems, (std::set<BodySystem>{BodySystem::bone, BodySystem::artery}));
  const auto colourOf = [&](const QString& part) {
    for (const auto& [p, c] : h.colours)
      if (p == part) return c;
    return HighlightRgba{};
  };
  EXPECT_EQ(colourOf(lower[0]), kRelationNode) << "the node's own part wins over its ancestor's";
  EXPECT_EQ(colourOf(trunk[0]), kRelationDownstream) << "a part of ancestor and descendant is downstream";
  EXPECT_EQ(colourOf(lower[6]), kRelationDownstream);
  for (const auto& [p, c] : h.colours) EXPECT_NE(p, "unknown_part");
  // 7 and 3: the whole body; 8 of 10 (exactly 80 %) too.
  auto t2 = json(7, 3);
  EXPECT_EQ(branchHighlight(*t2, *t2->node("n"), {}).limbs, kAllLimbs);
  auto t3 = json(8, 2);
  EXPECT_EQ(branchHighlight(*t3, *t3->node("n"), {}).limbs, kAllLimbs);
  // Nothing known: no colours, the whole body.
  auto t4 = treeOf(R"({"nodes":[{"id":"x","name":"X","system":"nerve","side":"r","parents":[],"parts":["zz"]}]})");
  const auto h4 = branchHighlight(*t4, *t4->node("x"), {});
  EXPECT_TRUE(h4.colours.empty());
  EXPECT_EQ(h4.limbs, kAllLimbs);
  EXPECT_EQ(h4.sideFilter, SideFilter::right);
}

content::ModelPart part(Limb limb, BodySide side, bool context = false) {
  content::ModelPart p;
  p.limb = limb;
  p.side = side;
  p.context = context;
  return p;
}

TEST(RelationHighlight, ConditionRegionRuleAndFallback) {
  using content::ModelPart;
  const ModelPart upR = part(Limb::upper, BodySide::right), upL = part(Limb::upper, BodySide::left);
  const ModelPart trR = part(Limb::trunk, BodySide::right), lowR = part(Limb::lower, BodySide::right);
  struct Case {
    const char* what;
    std::vector<const ModelPart*> focus, structures;
    std::set<Limb> expected;
  };
  std::vector<const ModelPart*> seventy, sixtyNine;
  for (int i = 0; i < 70; ++i) seventy.push_back(&upR);
  for (int i = 0; i < 30; ++i) seventy.push_back(&trR);
  for (int i = 0; i < 69; ++i) sixtyNine.push_back(&upR);
  for (int i = 0; i < 31; ++i) sixtyNine.push_back(&trR);
  const std::vector<Case> cases{
      {"one limb, no structures", {&upR, &upR}, {}, {Limb::upper}},
      {"70 % of the structures agree", {&upR}, seventy, {Limb::upper}},
      {"69 % do not", {&upR}, sixtyNine, kAllLimbs},
      {"left parts never decide", {&upL}, {}, kAllLimbs},
      {"left structures do not count", {&upR}, {&trR, &upL, &upL, &upL}, kAllLimbs},
      {"structures alone, agreeing", {}, {&lowR, &lowR, &upL}, {Limb::lower}},
      {"structures alone, apart", {}, {&lowR, &trR}, kAllLimbs},
      {"two focus limbs", {&upR, &lowR}, {}, kAllLimbs},
      {"nothing", {}, {}, kAllLimbs},
  };
  for (const Case& c : cases) EXPECT_EQ(highlightRegions(c.focus, c.structures), c.expected) << c.what;
}

TEST(RelationHighlight, ConditionOfTheBundle) {
  loadBundle();
  const auto* conditions = content::ConditionCatalog::instance();
  const content::Condition* c = conditions->byId("rotator_cuff_tendinopathy");
  ASSERT_NE(c, nullptr);
  const RelationHighlight h = conditionHighlight(*c);
  EXPECT_EQ(h.kind, HighlightKind::condition);
  EXPECT_EQ(h.sideFilter, SideFilter::right);
  EXPECT_EQ(h.view, c->view);
  EXPECT_FALSE(h.colours.empty());
  EXPECT_TRUE(h.systems.count(BodySystem::bone) && h.systems.count(BodySystem::muscle));
  const auto* deltoid = content::BodyCatalog::instance()->muscleById("deltoid");
  ASSERT_TRUE(deltoid && !deltoid->parts.empty());
  for (const auto& [p, colour] : h.colours)
    if (p == deltoid->parts.front()->id) {
      EXPECT_EQ(colour, kRelationNode) << "muscles are amber";
    }
  content::Condition none;
  none.name = "Nothing";
  none.muscles = {"no_such_muscle"};
  const RelationHighlight empty = conditionHighlight(none);
  EXPECT_TRUE(empty.colours.empty());
  EXPECT_EQ(empty.limbs, kAllLimbs);
  EXPECT_EQ(empty.systems, (std::set<BodySystem>{BodySystem::bone, BodySystem::muscle}));
}

// ---------------------------------------------------------------- mail link

TEST(ContentErrorMail, EncodesEveryFieldAsOneUriComponent) {
  const struct {
    QString in, out;
  } table[]{
      {"Femur", "Femur"},
      {"a b", "a%20b"},
      {"Biceps (long head)", "Biceps%20(long%20head)"},
      {"Dorsal interossei's", "Dorsal%20interossei's"},
      {"A&B?c=d#e", "A%26B%3Fc%3Dd%23e"},
      {"Müller", "M%C3%BCller"},
      {"line\nfeed", "line%0Afeed"},
      {"-_.!~*", "-_.!~*"},
      {"+/", "%2B%2F"},
      {"足", "%E8%B6%B3"},
  };
  for (const auto& row : table) EXPECT_EQ(encodeUriComponent(row.in), row.out) << row.in.toStdString();
}

TEST(ContentErrorMail, LinkHasTwoParametersAndTheLocale) {
  ContentErrorReport r{"Ab & Co?", "Bone: Ab & Co?", "ab_co", "de", true};
  EXPECT_EQ(r.body(), "Bone: Ab & Co? (ab_co, de)\nWhat looks wrong:\n\nWhat it should say (and a source if you have one):\n");
  const QString link = r.mailLinkText();
  EXPECT_TRUE(link.startsWith("mailto:" + supportEmail() + "?subject=Content%20error%3A%20Ab%20%26%20Co%3F&body=Bone%3A%20"));
  EXPECT_EQ(link.count('&'), 1) << "the name cannot add a parameter";
  EXPECT_EQ(link.count('?'), 1);
  EXPECT_TRUE(r.mailLink().isValid());
  ContentErrorReport animal{"Dog Femur", "", "dog_femur", "en", false};
  EXPECT_EQ(animal.body(), "dog_femur (en)\nWhat looks wrong:\n\n");

  QUrl opened;
  setUrlOpener([&](const QUrl& u) {
    opened = u;
    return false;
  });
  sendContentErrorReport(r);
  setUrlOpener({});
  EXPECT_EQ(opened.scheme(), "mailto");
  EXPECT_EQ(opened.toString(QUrl::FullyEncoded), link);
}

// ---------------------------------------------------------------- markup

TEST(InlineMarkup, RunsAndBlocks) {
  using S = MarkupStyle;
  const struct {
    QString in;
    std::vector<MarkupRun> out;
  } table[]{
      {"plain", {{S::plain, "plain"}}},
      {"**bold** and *it*", {{S::bold, "bold"}, {S::plain, " and "}, {S::italic, "it"}}},
      {"***both***!", {{S::boldItalic, "both"}, {S::plain, "!"}}},
      {"a * b", {{S::plain, "a * b"}}},
      {"*not\nacross*", {{S::plain, "*not\nacross*"}}},
      {"", {}},
  };
  for (const auto& row : table) EXPECT_EQ(parseInlineMarkup(row.in), row.out) << row.in.toStdString();
  EXPECT_EQ(inlineMarkupHtml("**<b>**"), "<b>&lt;b&gt;</b>") << "content never becomes tags";
  EXPECT_EQ(articleBlockOf("# Head").kind, ArticleBlockKind::heading);
  EXPECT_EQ(articleBlockOf("#Head").kind, ArticleBlockKind::paragraph);
  EXPECT_EQ(articleBlockOf("- item").text, "item");
}

// ---------------------------------------------------------------- landmarks

TEST(LandmarkMuscles, SearchWordsWithCapitalsMatchAndListedMusclesFollowOnce) {
  loadBundle();
  const auto* body = content::BodyCatalog::instance();
  const content::Bone* humerus = body->boneById("humerus");
  ASSERT_NE(humerus, nullptr);
  content::LandmarkBone l;
  l.bone = humerus;
  l.name = "Greater tubercle";
  l.words = {"Greater Tubercle"};
  const auto matched = landmarkMuscles(l);
  ASSERT_FALSE(matched.empty()) << "capitals in the search words still match";
  l.muscles = {matched.front()->id, "no_such", "deltoid"};
  const auto withListed = landmarkMuscles(l);
  EXPECT_EQ(std::count(withListed.begin(), withListed.end(), matched.front()), 1);
  EXPECT_EQ(withListed.front(), matched.front()) << "a matched muscle keeps its place";
}

// ---------------------------------------------------------------- note field

class NoteField : public ::testing::Test {
 protected:
  void SetUp() override {
    store = new NotesStore(std::make_shared<prefs::MemoryPreferenceStore>());
    NotesStore::install(store);
    now = 1000;
    NotesStore::stampClock = [this] { return now; };
  }
  void TearDown() override { NotesStore::stampClock = systemStampClock; }
  void remoteNote(const QString& text, std::int64_t t) {
    ojson doc = store->exportDoc();
    doc["notes"]["deltoid"] = {{"v", text.toStdString()}, {"t", t}};
    ASSERT_TRUE(store->importDoc(doc));
  }
  NotesStore* store = nullptr;
  std::int64_t now = 0;
};

TEST_F(NoteField, ANoteThatArrivesIsShownAndAnEditIsMergedNotLost) {
  NoteFieldState field;
  field.setNoteKey("deltoid");
  EXPECT_EQ(field.text(), "");
  remoteNote("From my tablet", 2000);
  EXPECT_EQ(field.text(), "From my tablet") << "no unsaved edit: the field follows the store";

  now = 3000;
  field.edit("From my tablet, and more");
  EXPECT_TRUE(field.dirty());
  remoteNote("Phone note", 4000);
  EXPECT_EQ(field.text(), "Phone note\n\nFrom my tablet, and more") << "both kept, the later first";
  EXPECT_FALSE(field.dirty());
  EXPECT_EQ(store->noteFor("deltoid"), field.text());

  now = 5000;
  field.edit("typed");
  field.flush();
  EXPECT_EQ(store->noteFor("deltoid"), "typed");
  field.edit("   ");
  field.flush();
  EXPECT_EQ(store->noteFor("deltoid"), "") << "blanks delete the note";
}

// ---------------------------------------------------------------- speech

class FakeEngine : public speech::Engine {
 public:
  bool available() const override { return true; }
  void setRate(double r) override { calls << QString("rate %1").arg(r); }
  void setAwaitCompletion(bool w) override { calls << QString("await %1").arg(w); }
  bool isLanguageAvailable(const QString& tag) const override {
    const_cast<FakeEngine*>(this)->calls << "ask " + tag;
    return voices.contains(tag);
  }
  bool setLanguage(const QString& tag) override {
    calls << "set " + tag;
    return !failSet;
  }
  void stop() override { calls << "stop"; }
  void speak(const QString& text) override { calls << "speak " + text; }
  speech::EngineState state() const override { return speech::EngineState::ready; }
  QStringList calls;
  QStringList voices{"de-DE", "es-ES", "en-GB"};
  bool failSet = false;
};

TEST(SpeakingNames, PaceOnceLanguageOnceAndFallback) {
  FakeEngine* fake = nullptr;
  speech::setEngineFactory([&] {
    auto e = std::make_unique<FakeEngine>();
    fake = e.get();
    return e;
  });
  QString tag = "de-DE";
  SpeakingNames::setLanguageTagSource([&] { return tag; });
  SpeakingNames& s = SpeakingNames::instance();
  s.reset();
  s.speakText("Deltamuskel");
  s.speakText("Bizeps");
  ASSERT_NE(fake, nullptr);
  EXPECT_EQ(fake->calls, (QStringList{"rate 0.42", "await 0", "ask de-DE", "set de-DE", "stop", "speak Deltamuskel", "stop",
                                      "speak Bizeps"}));
  fake->calls.clear();
  tag = "hi-IN";
  s.speakText("a");
  s.speakText("b");
  EXPECT_EQ(fake->calls, (QStringList{"ask hi-IN", "set en-GB", "stop", "speak a", "stop", "speak b"}));
  fake->calls.clear();
  tag = "es-ES";
  fake->failSet = true;
  s.speakText("c");
  fake->failSet = false;
  s.speakText("d");
  EXPECT_EQ(fake->calls, (QStringList{"ask es-ES", "set es-ES", "stop", "speak c", "ask es-ES", "set es-ES", "stop", "speak d"}))
      << "a language that failed to set is tried again";
  SpeakingNames::setLanguageTagSource({});
  speech::setEngineFactory({});
  s.reset();
}

TEST(SpeakingNames, TheDesktopEngineSpeaksAndComesBackToReady) {
  auto engine = speech::makeDesktopEngine(QStringLiteral("flite"));
  if (!engine->available()) GTEST_SKIP() << "no flite voice on this machine";
  QSignalSpy states(engine.get(), &speech::Engine::stateChanged);
  engine->setRate(SpeakingNames::kRate);
  EXPECT_TRUE(engine->setLanguage("en-GB") || !engine->isLanguageAvailable("en-GB"));
  engine->speak("Deltoid");
  // Without a sound device the engine reports an error instead of speaking.
  veltrisa::testing::waitUntil([&] { return engine->state() != speech::EngineState::ready; }, 10000);
  if (engine->state() != speech::EngineState::speaking) GTEST_SKIP() << "the engine cannot play sound here";
  ASSERT_TRUE(veltrisa::testing::waitUntil([&] { return engine->state() == speech::EngineState::ready; }, 20000));
  EXPECT_GE(states.count(), 2);
}

}  // namespace
