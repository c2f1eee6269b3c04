// The human model tool on four small meshes in the source format: a right and a mirrored left
// humerus, a right biceps whose lower end lies on the humerus, and a right radial artery.
#include <gtest/gtest.h>
#include <tiny_gltf.h>

#include <QTemporaryDir>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>

#include "models.h"

using namespace veltrisa::models;
namespace fs = std::filesystem;

namespace {

const fs::path kFixtures = fs::path(VELTRISA_FIXTURES) / "models";

struct Built {
  QTemporaryDir dir;
  BuildResult result;
  fs::path out() const { return fs::path(dir.path().toStdString()); }
  nlohmann::ordered_json description(const std::string& key) const {
    std::ifstream in(out() / (key + ".json"));
    return nlohmann::ordered_json::parse(in);
  }
};

const Built& built() {
  static Built* b = [] {
    auto* x = new Built;
    BuildOptions o;
    o.objDir = kFixtures / "obj";
    o.elementParts = kFixtures / "isa_element_parts.txt";
    o.partsList = kFixtures / "isa_parts_list_e.txt";
    o.dataDir = VELTRISA_MODELS_DATA;
    o.outDir = x->out();
    o.ratio = 1.0;  // keep every triangle: the checks below measure the fixtures exactly
    o.threads = 2;
    o.attribution = "test credit";
    x->result = buildModels(o);
    return x;
  }();
  return *b;
}

tinygltf::Model readGlb(const fs::path& f) {
  tinygltf::Model m;
  tinygltf::TinyGLTF loader;
  std::string err, warn;
  EXPECT_TRUE(loader.LoadBinaryFromFile(&m, &err, &warn, f.string())) << f << ": " << err;
  return m;
}

// Positions of the node of that name, as floats in the file's frame.
std::vector<Vec3> nodePositions(const tinygltf::Model& m, const std::string& name) {
  std::vector<Vec3> out;
  for (auto& n : m.nodes) {
    if (n.name != name || n.mesh < 0) continue;
    for (auto& p : m.meshes[std::size_t(n.mesh)].primitives) {
      const auto& a = m.accessors[std::size_t(p.attributes.at("POSITION"))];
      const auto& v = m.bufferViews[std::size_t(a.bufferView)];
      const float* f = reinterpret_cast<const float*>(m.buffers[0].data.data() + v.byteOffset + a.byteOffset);
      for (std::size_t i = 0; i < a.count; ++i) out.push_back({f[3 * i], f[3 * i + 1], f[3 * i + 2]});
    }
  }
  return out;
}

Box boxOf(const std::vector<Vec3>& ps) {
  Box b;
  for (auto& p : ps) b.add(p);
  return b;
}


TEST(ModelTool, ConvertsMillimetresZUpToMetresYUpFacingPlusZ) {
  // Source: +X the subject's left, -Y the front, Z up. App: +X left, +Z front, Y up.
  struct Case {
    Vec3 in, want;
  } cases[] = {{{-250, -40, 1000}, {-0.25, 1.0, 0.04}}, {{120, 35, -77}, {0.12, -0.077, -0.035}}, {{0, 0, 0}, {0, 0, 0}}};
  for (auto& c : cases) {
    Vec3 got = toAppFrame(c.in);
    EXPECT_NEAR(got.x, c.want.x, 1e-12);
    EXPECT_NEAR(got.y, c.want.y, 1e-12);
    EXPECT_NEAR(got.z, c.want.z, 1e-12);
  }
}

TEST(ModelTool, PlacesTheRightLimbAtTheRegionOriginAndTheBodyByThePlacement) {
  const Built& b = built();
  ASSERT_TRUE(b.result.ok) << b.result.error;
  auto desc = b.description("upper_limb");
  // Body box of the fixtures: x -0.26..0.25, y 1.0..1.4, z 0.02..0.08; centre (0, 1.2, 0.05).
  // The right side (all but the left humerus) spans x -0.26..-0.20: the region origin is
  // (-0.23, 0, 0) in the body frame, so the midline lies at x = 0.23 of the model frame.
  std::vector<double> placement = desc["placement"].get<std::vector<double>>();
  ASSERT_EQ(placement.size(), 16u);
  std::vector<double> want{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -0.23, 0, 0, 1};
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(placement[i], want[i], 1e-6) << i;
  EXPECT_NEAR(desc["midline_x"].get<double>(), 0.23, 1e-6);

  auto glb = readGlb(b.out() / "upper_limb.glb");
  Box right = boxOf(nodePositions(glb, "FJ9001"));
  // Right humerus x -250..-200, y (front) -80..-40, z 1000..1300 mm.
  EXPECT_NEAR(right.min.x, -0.02, 1e-5);
  EXPECT_NEAR(right.max.x, 0.03, 1e-5);
  EXPECT_NEAR(right.min.y, -0.2, 1e-5);
  EXPECT_NEAR(right.max.y, 0.1, 1e-5);
  EXPECT_NEAR(right.min.z, -0.01, 1e-5);
  EXPECT_NEAR(right.max.z, 0.03, 1e-5);
  // The left twin lies around twice the midline x.
  Box left = boxOf(nodePositions(glb, "FJ9001M"));
  EXPECT_NEAR(left.centre().x, 2 * 0.23 - right.centre().x, 1e-5);
}

TEST(ModelTool, TurnsFacesThatAreWoundAgainstTheirNormals) {
  const Built& b = built();
  ASSERT_TRUE(b.result.ok) << b.result.error;
  auto glb = readGlb(b.out() / "upper_limb.glb");
  for (auto& node : glb.nodes) {
    auto ps = nodePositions(glb, node.name);
    Vec3 c = boxOf(ps).centre();
    const auto& prim = glb.meshes[std::size_t(node.mesh)].primitives[0];
    const auto& a = glb.accessors[std::size_t(prim.indices)];
    const auto& v = glb.bufferViews[std::size_t(a.bufferView)];
    const auto* idx = reinterpret_cast<const std::uint16_t*>(glb.buffers[0].data.data() + v.byteOffset);
    ASSERT_EQ(a.componentType, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT);
    for (std::size_t t = 0; t + 2 < a.count; t += 3) {
      Vec3 p0 = ps[idx[t]], p1 = ps[idx[t + 1]], p2 = ps[idx[t + 2]];
      Vec3 mid = (p0 + p1 + p2) * (1.0 / 3.0);
      ASSERT_GT(dot(cross(p1 - p0, p2 - p0), mid - c), 0) << node.name << " triangle " << t / 3;
    }
  }
}

TEST(ModelTool, AssignsSystemSideTwinRegionAndAsset) {
  const Built& b = built();
  ASSERT_TRUE(b.result.ok) << b.result.error;
  struct Want {
    const char *id, *name, *system, *side, *asset;
    nlohmann::ordered_json twin;
    int layer;
  } wants[] = {
      {"FJ9001", "Right humerus", "bone", "right", "upper_limb", "FJ9001M", 0},
      {"FJ9001M", "Left humerus", "bone", "left", "upper_limb", "FJ9001", 0},
      {"FJ9002", "Right biceps brachii", "muscle", "right", "upper_limb", nullptr, 1},
      {"FJ9003", "Right radial artery", "artery", "right", "upper_limb_artery", nullptr, 0},
  };
  auto desc = b.description("upper_limb");
  ASSERT_EQ(desc["parts"].size(), std::size(wants));
  for (auto& w : wants) {
    auto it = std::find_if(desc["parts"].begin(), desc["parts"].end(), [&](auto& p) { return p["id"] == w.id; });
    ASSERT_NE(it, desc["parts"].end()) << w.id;
    EXPECT_EQ((*it)["name"], w.name);
    EXPECT_EQ((*it)["system"], w.system) << w.id;
    EXPECT_EQ((*it)["side"], w.side) << w.id;
    EXPECT_EQ((*it)["asset"], w.asset) << w.id;
    EXPECT_EQ((*it)["twin"], w.twin) << w.id;
    EXPECT_EQ((*it)["layer"], w.layer) << w.id;
    EXPECT_EQ((*it)["context"], false);
  }
  // Nothing of these four belongs to another region.
  for (const char* key : {"lower_limb", "trunk", "head_neck"}) EXPECT_FALSE(fs::exists(b.out() / (std::string(key) + ".json")));
}

TEST(ModelTool, WritesTheDescriptionShapeAndNamesEveryEntityByItsPartId) {
  const Built& b = built();
  ASSERT_TRUE(b.result.ok) << b.result.error;
  auto desc = b.description("upper_limb");
  std::vector<std::string> top;
  for (auto& [k, v] : desc.items()) top.push_back(k);
  EXPECT_EQ(top, (std::vector<std::string>{"attribution", "parts", "placement", "midline_x"}));
  EXPECT_EQ(desc["attribution"], "test credit");
  std::set<std::string> ids;
  for (auto& p : desc["parts"]) {
    std::vector<std::string> keys;
    for (auto& [k, v] : p.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "layer", "system", "side", "asset", "twin", "context",
                                              "colour"}));
    ids.insert(p["id"].get<std::string>());
  }
  static const std::regex idPattern("^[A-Za-z0-9_.:@/\\-]+$");
  std::set<std::string> named;
  for (const char* file : {"upper_limb", "upper_limb_artery"}) {
    auto glb = readGlb(b.out() / (std::string(file) + ".glb"));
    for (auto& n : glb.nodes) {
      EXPECT_TRUE(std::regex_match(n.name, idPattern) && n.name.size() <= 120) << n.name;
      EXPECT_TRUE(ids.count(n.name)) << n.name;
      ASSERT_GE(n.mesh, 0);
      EXPECT_GE(glb.meshes[std::size_t(n.mesh)].primitives[0].material, 0) << n.name;
      named.insert(n.name);
    }
  }
  EXPECT_EQ(named, ids);
}

TEST(ModelTool, DerivesTheAttachmentPatchWhereTheMuscleMeetsTheBone) {
  const Built& b = built();
  ASSERT_TRUE(b.result.ok) << b.result.error;
  auto glb = readGlb(b.out() / "upper_limb_attach.glb");
  std::vector<std::string> names;
  for (auto& n : glb.nodes) names.push_back(n.name);
  // The biceps' lower end lies on the humerus' back face; its upper end reaches past the
  // bone. With the ends side by side the higher one is the origin: the patch is the insertion.
  ASSERT_EQ(names, (std::vector<std::string>{"att|FJ9002|i|FJ9001"}));
  Box patch = boxOf(nodePositions(glb, names[0]));
  // On that face (source y = -40 mm, model z -0.01), lifted a little off it, across the
  // muscle's width (x -245..-205 mm) and only at its lowest 30 % (z 1200..1260 mm), give or
  // take one cell of the bone's grid (6.25 mm across, 37.5 mm along).
  EXPECT_NEAR(patch.min.z, -0.01, 0.001);
  EXPECT_NEAR(patch.max.z, -0.01, 0.001);
  EXPECT_GE(patch.min.x, -0.245 + 0.23 - 0.0066);
  EXPECT_LE(patch.max.x, -0.205 + 0.23 + 0.0066);
  EXPECT_GE(patch.min.y, 0.0 - 0.0376);
  EXPECT_LE(patch.max.y, 0.06 + 0.0376);
  EXPECT_GT(patch.max.y - patch.min.y, 0.03);
  EXPECT_EQ(patchNodeName({"M1", AttachEnd::origin, "B2", {}}), "att|M1|o|B2");
}

// A further set of meshes (not closed, with its own tables and credit note) joins the
// models without moving what the main set placed.
TEST(ModelTool, AnExtraSetAddsItsPartsTwoSidedWithItsNoteAndMovesNothing) {
  const Built& plain = built();
  ASSERT_TRUE(plain.result.ok) << plain.result.error;
  Built withExtra;
  BuildOptions o;
  o.objDir = kFixtures / "obj";
  o.elementParts = kFixtures / "isa_element_parts.txt";
  o.partsList = kFixtures / "isa_parts_list_e.txt";
  o.extras.push_back({kFixtures / "extra" / "obj", kFixtures / "extra" / "isa_element_parts.txt",
                      kFixtures / "extra" / "isa_parts_list_e.txt", "extra note"});
  o.dataDir = VELTRISA_MODELS_DATA;
  o.outDir = withExtra.out();
  o.ratio = 1.0;
  o.threads = 2;
  o.attribution = "test credit";
  withExtra.result = buildModels(o);
  ASSERT_TRUE(withExtra.result.ok) << withExtra.result.error;

  auto desc = withExtra.description("upper_limb");
  EXPECT_EQ(desc["attribution"], "test credit");
  EXPECT_EQ(desc["attribution_notes"], nlohmann::ordered_json::array({"extra note"}));
  // The extra muscle lies 150 mm further out, yet the region stays where the main set put it.
  EXPECT_EQ(desc["placement"], plain.description("upper_limb")["placement"]);
  EXPECT_EQ(desc["midline_x"], plain.description("upper_limb")["midline_x"]);
  bool found = false;
  for (auto& p : desc["parts"])
    if (p["id"] == "FJX9004") {
      found = true;
      EXPECT_EQ(p["system"], "muscle");
      EXPECT_EQ(p["side"], "right");
    }
  EXPECT_TRUE(found);
  // Its material shows both faces; the main set's do not.
  auto glb = readGlb(withExtra.out() / "upper_limb.glb");
  for (auto& n : glb.nodes) {
    ASSERT_GE(n.mesh, 0);
    const int m = glb.meshes[std::size_t(n.mesh)].primitives[0].material;
    ASSERT_GE(m, 0);
    EXPECT_EQ(glb.materials[std::size_t(m)].doubleSided, n.name == "FJX9004") << n.name;
  }
  EXPECT_EQ(boxOf(nodePositions(glb, "FJ9001")).min.x,
            boxOf(nodePositions(readGlb(plain.out() / "upper_limb.glb"), "FJ9001")).min.x);
}

TEST(ModelTool, RefusesBadInputWithAMessage) {
  QTemporaryDir dir;
  fs::path root(dir.path().toStdString());
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 4\n", "bad face corner 4"},
      {"v 0 0 0\nv 1 0 0\nf 1 2\n", "fewer than 3 corners"},
      {"v 0 0 zero\n", "bad vertex"},
      {"# English name : Nothing\nv 0 0 0\n", "no faces"},
  };
  for (auto& c : cases) {
    fs::path f = root / "FJ1.obj";
    std::ofstream(f) << c.text;
    std::string error;
    EXPECT_FALSE(readObj(f, &error).has_value()) << c.text;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
  // A run over a folder without readable meshes fails and says why.
  fs::create_directories(root / "empty");
  BuildOptions o;
  o.objDir = root / "empty";
  o.elementParts = kFixtures / "isa_element_parts.txt";
  o.partsList = kFixtures / "isa_parts_list_e.txt";
  o.dataDir = VELTRISA_MODELS_DATA;
  o.outDir = root / "out";
  BuildResult r = buildModels(o);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("no OBJ file"), std::string::npos) << r.error;
}

TEST(ModelToolCloseUp, WritesTheListedPartsCentredWithNodesNamedByPartId) {
  QTemporaryDir dir;
  CloseUpOptions o;
  o.objDir = kFixtures / "obj";
  o.elementParts = kFixtures / "isa_element_parts.txt";
  o.partsList = kFixtures / "isa_parts_list_e.txt";
  o.dataDir = VELTRISA_MODELS_DATA;
  o.outFile = fs::path(dir.path().toStdString()) / "detail.glb";
  o.ratio = 1.0;
  o.partIds = {"FJ9001", "FJ9002"};
  CloseUpResult r = buildCloseUp(o);
  ASSERT_TRUE(r.ok) << r.error;
  auto glb = readGlb(o.outFile);
  std::set<std::string> names;
  for (auto& n : glb.nodes) names.insert(n.name);
  EXPECT_EQ(names, (std::set<std::string>{"FJ9001", "FJ9002"}));
  Box all;
  for (auto& n : names) all.add(boxOf(nodePositions(glb, n)));
  EXPECT_NEAR(all.centre().x, 0.0, 1e-4);
  EXPECT_NEAR(all.centre().y, 0.0, 1e-4);
  EXPECT_NEAR(all.centre().z, 0.0, 1e-4);

  o.partIds = {"FJ9001", "FJ0000"};
  EXPECT_FALSE(buildCloseUp(o).ok);
}

}  // namespace
