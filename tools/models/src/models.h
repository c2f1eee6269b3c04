// The human model pipeline: open anatomy meshes (one OBJ per named structure, millimetres,
// Z up) in, region model files and their descriptions out. Everything here is plain data and
// free functions so that the tests can run each step on a handful of small meshes.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace veltrisa::models {

struct Vec3 {
  double x = 0, y = 0, z = 0;
};
inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double dot(Vec3 a, Vec3 b);
Vec3 cross(Vec3 a, Vec3 b);
double length(Vec3 a);

struct Box {
  Vec3 min{1e30, 1e30, 1e30};
  Vec3 max{-1e30, -1e30, -1e30};
  void add(Vec3 p);
  void add(const Box& b);
  bool empty() const { return min.x > max.x; }
  Vec3 centre() const { return (min + max) * 0.5; }
  bool overlaps(const Box& b, double margin) const;
};

// One triangle mesh. Positions and normals are xyz triples; indices three per triangle.
struct Mesh {
  std::vector<float> positions;
  std::vector<float> normals;
  std::vector<std::uint32_t> indices;
  std::size_t vertexCount() const { return positions.size() / 3; }
  std::size_t triangleCount() const { return indices.size() / 3; }
  Vec3 vertex(std::size_t i) const { return {positions[3 * i], positions[3 * i + 1], positions[3 * i + 2]}; }
  Box bounds() const;
};

// ---- reading the source data -------------------------------------------------------------

// One source mesh as its OBJ file gives it: header fields and geometry in the source frame
// (millimetres, Z up, +X the subject's left, -Y anterior).
struct SourceMesh {
  std::string id;       // file id, e.g. FJ3368 or FJ1394M
  std::string conceptId;  // concept id from the header, may be empty
  std::string name;     // English name from the header, may be empty
  Mesh mesh;            // welded; normals are the file's normals averaged per position
};

// Reads one OBJ file. Faces with more than three corners are split into a fan; corners that
// name a position out of range make the read fail with a message in *error.
std::optional<SourceMesh> readObj(const std::filesystem::path& file, std::string* error);

// The IS-A table: element file id -> names of the element's concept and all its ancestors,
// and the concept list: concept id -> English name.
struct IsaTables {
  std::map<std::string, std::set<std::string>> ancestorsOf;
  std::map<std::string, std::size_t> elementsPerConcept;  // by concept name
  std::map<std::string, std::string> conceptName;         // by concept id
};
bool readIsaTables(const std::filesystem::path& elementParts, const std::filesystem::path& partsList,
                   IsaTables* out, std::string* error);

// ---- authored rules ----------------------------------------------------------------------

enum class System { bone, muscle, organ, artery, vein, nerve, ligament, lymphatic, fat };
enum class Side { right, left, mid };
enum class Region { upper, lower, trunk, headNeck };

const char* systemName(System s);
const char* sideName(Side s);
const char* regionKey(Region r);
std::optional<System> systemNamed(const std::string& name);
std::optional<Region> regionNamed(const std::string& key);

// Rules read from the tool's tables (tools/models/data/*.tsv):
//  - systems: IS-A concept name -> system, or "exclude"; the first rule (file order) that
//    names one of an element's concepts decides;
//  - bone regions: word of a bone's name -> region, longest word wins;
//  - muscle regions: IS-A concept name -> region for muscles;
//  - muscle layers: word of a muscle's name -> layer 1..3, longest word wins.
using Colour = std::array<double, 3>;
struct SystemRule {
  std::string name;  // concept name, or "*" for a system's default colour
  std::optional<System> system;  // none: the element is left out
  std::optional<Colour> colour;  // none: the system's default colour
};
struct Rules {
  std::vector<SystemRule> systemByConcept;
  std::vector<std::pair<std::string, Region>> regionByConcept;
  std::vector<std::pair<std::string, Region>> regionByWord;
  std::vector<std::pair<std::string, int>> layerByWord;
  std::set<std::string> unpairedConcepts;  // parts of single organs, whatever their names say
};
bool readRules(const std::filesystem::path& dataDir, Rules* out, std::string* error);

// ---- classification -----------------------------------------------------------------------

struct PartInfo {
  std::string id;
  std::string conceptId;
  std::string name;  // display name (English)
  System system = System::organ;
  Side side = Side::mid;
  Region region = Region::trunk;
  std::string twin;  // empty when none
  int layer = 0;
  std::optional<Colour> colour;
  Box sourceBounds;  // source frame, millimetres
  Vec3 sourceCentroid;
  bool excluded = false;
  std::string excludedWhy;
  bool open = false;  // from a set whose meshes are not closed: drawn from both sides
};

// Source frame (mm, Z up, -Y front) to the app's frame (m, +Y up, front towards +Z, the
// subject's left towards +X): (x, y, z) -> (x, z, -y) / 1000.
Vec3 toAppFrame(Vec3 sourceMillimetres);
void meshToAppFrame(Mesh& mesh, Vec3 offsetMetres);  // also subtracts the offset

// Everything about each part that does not need its geometry beyond bounds and centroid.
std::vector<PartInfo> classifyParts(const std::vector<SourceMesh>& meshes, const IsaTables& isa,
                                    const Rules& rules);

// ---- geometry ------------------------------------------------------------------------------

// Turns every triangle so that its face normal agrees with the file's normals, drops
// degenerate triangles and recomputes smooth (area-weighted) vertex normals.
void orientAndSmooth(Mesh& mesh);
void computeNormals(Mesh& mesh);
// Simplifies to about `ratio` of the triangles, never past `maxError` (relative to the mesh
// extent), keeps at least `minTriangles`, then reorders for the vertex cache and compacts.
Mesh simplify(const Mesh& mesh, double ratio, double maxError, std::size_t minTriangles);

// ---- attachment patches --------------------------------------------------------------------

enum class AttachEnd { origin, insertion };
struct Patch {
  std::string muscleId;
  AttachEnd end = AttachEnd::origin;
  std::string boneId;
  Mesh mesh;  // triangles of the bone surface, lifted a little off it
};
std::string patchNodeName(const Patch& p);  // att|<muscle>|o|<bone> or att|<muscle>|i|<bone>

// The patches of one muscle on the given bones: the bone triangles lying within `reach`
// of the muscle's surface, split by which end of the muscle they touch; which end is the
// origin follows the region (see firstEndIsOrigin in attach.cpp).
struct AttachParams {
  double reach = 0.0025;         // metres
  double endShare = 0.3;         // share of the muscle's length at each end that can attach
  double lift = 0.0004;          // metres along the bone normal
  std::size_t minTriangles = 3;
  double headLevel = 1e9;        // muscles wholly above this height are head muscles
};
std::vector<Patch> musclePatches(const std::string& muscleId, const Mesh& muscle, Region region,
                                 const std::vector<std::pair<std::string, const Mesh*>>& bones,
                                 const AttachParams& params);

// ---- writing -------------------------------------------------------------------------------

struct NodeOut {
  std::string name;
  const Mesh* mesh = nullptr;
  std::array<double, 3> colour{0.8, 0.8, 0.8};
  bool doubleSided = false;  // a mesh that is not closed shows both faces
};
// Writes a binary glTF: one node per entry, named by the entry, with a mesh of the same name.
bool writeGlb(const std::filesystem::path& file, const std::vector<NodeOut>& nodes, std::string* error);

// ---- the whole run -------------------------------------------------------------------------

// A further set of meshes in the same body frame, with its own IS-A tables (read together
// with the main ones) and the credit note that goes with it.
struct ExtraSource {
  std::filesystem::path objDir;
  std::filesystem::path elementParts;
  std::filesystem::path partsList;
  std::string note;
};

struct BuildOptions {
  std::filesystem::path objDir;
  std::filesystem::path elementParts;
  std::filesystem::path partsList;
  std::vector<ExtraSource> extras;
  std::filesystem::path dataDir;
  std::filesystem::path outDir;
  double ratio = 0.35;
  double maxError = 0.0015;
  unsigned threads = 0;  // 0: all cores
  bool attachments = true;
  std::string attribution;
};
struct BuildResult {
  bool ok = false;
  std::string error;
  std::vector<PartInfo> parts;
  std::string report;  // markdown
};
BuildResult buildModels(const BuildOptions& options);

// A close-up model of the listed parts (read as <objDir>/<id>.obj): converted to the app's
// axes, centred on the parts' bounds, simplified less than the region models, written as one
// binary glTF whose nodes are named by part id.
struct CloseUpOptions {
  std::filesystem::path objDir;
  std::filesystem::path elementParts;
  std::filesystem::path partsList;
  std::filesystem::path dataDir;
  std::filesystem::path outFile;
  std::vector<std::string> partIds;
  double ratio = 0.6;
  double maxError = 0.0008;
};
struct CloseUpResult {
  bool ok = false;
  std::string error;
  Box bounds;  // of the written meshes, metres
  std::size_t triangles = 0;
};
CloseUpResult buildCloseUp(const CloseUpOptions& options);

}  // namespace veltrisa::models
