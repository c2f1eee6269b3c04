// Small maths, names, the frame conversion and the readers of the source data and rule tables.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "models.h"

namespace veltrisa::models {

double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double length(Vec3 a) { return std::sqrt(dot(a, a)); }

void Box::add(Vec3 p) {
  min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
  max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
}
void Box::add(const Box& b) {
  if (b.empty()) return;
  add(b.min);
  add(b.max);
}
bool Box::overlaps(const Box& b, double m) const {
  return min.x - m <= b.max.x && b.min.x <= max.x + m && min.y - m <= b.max.y && b.min.y <= max.y + m &&
         min.z - m <= b.max.z && b.min.z <= max.z + m;
}
Box Mesh::bounds() const {
  Box b;
  for (std::size_t i = 0; i < vertexCount(); ++i) b.add(vertex(i));
  return b;
}

const char* systemName(System s) {
  switch (s) {
    case System::bone: return "bone";
    case System::muscle: return "muscle";
    case System::organ: return "organ";
    case System::artery: return "artery";
    case System::vein: return "vein";
    case System::nerve: return "nerve";
    case System::ligament: return "ligament";
    case System::lymphatic: return "lymphatic";
    case System::fat: return "fat";
  }
  return "organ";
}
const char* sideName(Side s) {
  switch (s) {
    case Side::right: return "right";
    case Side::left: return "left";
    case Side::mid: return "mid";
  }
  return "mid";
}
const char* regionKey(Region r) {
  switch (r) {
    case Region::upper: return "upper_limb";
    case Region::lower: return "lower_limb";
    case Region::trunk: return "trunk";
    case Region::headNeck: return "head_neck";
  }
  return "trunk";
}
std::optional<System> systemNamed(const std::string& n) {
  for (System s : {System::bone, System::muscle, System::organ, System::artery, System::vein, System::nerve,
                   System::ligament, System::lymphatic, System::fat})
    if (n == systemName(s)) return s;
  return std::nullopt;
}
std::optional<Region> regionNamed(const std::string& k) {
  for (Region r : {Region::upper, Region::lower, Region::trunk, Region::headNeck})
    if (k == regionKey(r)) return r;
  return std::nullopt;
}

Vec3 toAppFrame(Vec3 p) { return {p.x / 1000.0, p.z / 1000.0, -p.y / 1000.0}; }

void meshToAppFrame(Mesh& m, Vec3 off) {
  for (std::size_t i = 0; i < m.vertexCount(); ++i) {
    Vec3 q = toAppFrame(m.vertex(i)) - off;
    m.positions[3 * i] = float(q.x);
    m.positions[3 * i + 1] = float(q.y);
    m.positions[3 * i + 2] = float(q.z);
  }
  // A rotation: normals turn the same way and keep their length.
  for (std::size_t i = 0; i + 2 < m.normals.size(); i += 3) {
    float x = m.normals[i], y = m.normals[i + 1], z = m.normals[i + 2];
    m.normals[i] = x;
    m.normals[i + 1] = z;
    m.normals[i + 2] = -y;
  }
}

namespace {

std::string trim(std::string s) {
  auto notSpace = [](unsigned char c) { return !std::isspace(c); };
  s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
  s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
  return s;
}

// "# Key : value" header lines.
bool headerField(const std::string& line, const char* key, std::string* value) {
  std::string k = std::string("# ") + key;
  if (line.rfind(k, 0) != 0) return false;
  auto colon = line.find(':', k.size());
  if (colon == std::string::npos) return false;
  *value = trim(line.substr(colon + 1));
  return true;
}

// Parses the position and normal index of one face corner: "v", "v/t", "v//n" or "v/t/n";
// negative indices count from the end. Returns false on anything else.
bool parseCorner(const std::string& tok, long vcount, long ncount, long* v, long* n) {
  const char* s = tok.c_str();
  char* end = nullptr;
  long a = std::strtol(s, &end, 10);
  if (end == s) return false;
  *v = a > 0 ? a - 1 : vcount + a;
  *n = -1;
  if (*end == '/') {
    const char* t = end + 1;
    if (*t != '/') std::strtol(t, &end, 10), t = end;  // texture index, unused
    if (*t == '/') {
      ++t;
      long b = std::strtol(t, &end, 10);
      if (end != t) *n = b > 0 ? b - 1 : ncount + b;
    }
  }
  return true;
}

}  // namespace

std::optional<SourceMesh> readObj(const std::filesystem::path& file, std::string* error) {
  std::ifstream in(file);
  if (!in) {
    if (error) *error = "cannot open " + file.string();
    return std::nullopt;
  }
  SourceMesh out;
  out.id = file.stem().string();
  std::vector<float> normals;
  std::vector<float> accum;  // normal sums per position
  std::string line, tok;
  std::vector<long> vs, ns;
  long lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    if (line.empty()) continue;
    if (line[0] == '#') {
      std::string v;
      if (headerField(line, "File ID", &v) && !v.empty()) out.id = v;
      else if (headerField(line, "Concept ID", &v)) out.conceptId = v;
      else if (headerField(line, "English name", &v)) out.name = v;
      continue;
    }
    std::istringstream ls(line);
    ls >> tok;
    if (tok == "v") {
      double x, y, z;
      if (!(ls >> x >> y >> z)) {
        if (error) *error = file.string() + ":" + std::to_string(lineNo) + ": bad vertex";
        return std::nullopt;
      }
      out.mesh.positions.insert(out.mesh.positions.end(), {float(x), float(y), float(z)});
      accum.insert(accum.end(), {0.f, 0.f, 0.f});
    } else if (tok == "vn") {
      double x, y, z;
      if (!(ls >> x >> y >> z)) {
        if (error) *error = file.string() + ":" + std::to_string(lineNo) + ": bad normal";
        return std::nullopt;
      }
      normals.insert(normals.end(), {float(x), float(y), float(z)});
    } else if (tok == "f") {
      vs.clear();
      ns.clear();
      long vcount = long(out.mesh.positions.size() / 3), ncount = long(normals.size() / 3);
      while (ls >> tok) {
        long v, n;
        if (!parseCorner(tok, vcount, ncount, &v, &n) || v < 0 || v >= vcount || n >= ncount) {
          if (error) *error = file.string() + ":" + std::to_string(lineNo) + ": bad face corner " + tok;
          return std::nullopt;
        }
        vs.push_back(v);
        ns.push_back(n);
      }
      if (vs.size() < 3) {
        if (error) *error = file.string() + ":" + std::to_string(lineNo) + ": face with fewer than 3 corners";
        return std::nullopt;
      }
      for (std::size_t i = 0; i < vs.size(); ++i)
        if (ns[i] >= 0)
          for (int k = 0; k < 3; ++k) accum[3 * vs[i] + k] += normals[3 * ns[i] + k];
      for (std::size_t i = 1; i + 1 < vs.size(); ++i)
        out.mesh.indices.insert(out.mesh.indices.end(),
                                {std::uint32_t(vs[0]), std::uint32_t(vs[i]), std::uint32_t(vs[i + 1])});
    }
  }
  for (std::size_t i = 0; i < accum.size(); i += 3) {
    double l = std::sqrt(double(accum[i]) * accum[i] + double(accum[i + 1]) * accum[i + 1] +
                         double(accum[i + 2]) * accum[i + 2]);
    if (l > 0)
      for (int k = 0; k < 3; ++k) accum[i + k] = float(accum[i + k] / l);
  }
  out.mesh.normals = std::move(accum);
  if (out.mesh.indices.empty()) {
    if (error) *error = file.string() + ": no faces";
    return std::nullopt;
  }
  return out;
}

bool readIsaTables(const std::filesystem::path& elementParts, const std::filesystem::path& partsList,
                   IsaTables* out, std::string* error) {
  std::ifstream a(elementParts);
  if (!a) {
    if (error) *error = "cannot open " + elementParts.string();
    return false;
  }
  std::string line;
  std::getline(a, line);  // header
  while (std::getline(a, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    auto t1 = line.find('\t'), t2 = t1 == std::string::npos ? t1 : line.find('\t', t1 + 1);
    if (t2 == std::string::npos) continue;
    std::string name = line.substr(t1 + 1, t2 - t1 - 1), file = trim(line.substr(t2 + 1));
    if (out->ancestorsOf[file].insert(name).second) ++out->elementsPerConcept[name];
  }
  std::ifstream b(partsList);
  if (!b) {
    if (error) *error = "cannot open " + partsList.string();
    return false;
  }
  std::getline(b, line);
  while (std::getline(b, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    auto t1 = line.find('\t'), t2 = t1 == std::string::npos ? t1 : line.find('\t', t1 + 1);
    if (t2 == std::string::npos) continue;
    out->conceptName[line.substr(0, t1)] = line.substr(t2 + 1);
  }
  return true;
}

namespace {

// Reads a tab-separated table, skipping blank lines and lines starting with '#'.
bool readTable(const std::filesystem::path& f, std::vector<std::vector<std::string>>* rows, std::string* error) {
  std::ifstream in(f);
  if (!in) {
    if (error) *error = "cannot open " + f.string();
    return false;
  }
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (trim(line).empty() || line[0] == '#') continue;
    std::vector<std::string> cells;
    std::size_t start = 0;
    while (true) {
      auto tab = line.find('\t', start);
      cells.push_back(trim(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start)));
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    cells.erase(std::remove(cells.begin(), cells.end(), std::string()), cells.end());
    rows->push_back(std::move(cells));
  }
  return true;
}

std::optional<Colour> parseColour(const std::string& s) {
  std::istringstream is(s);
  Colour c;
  if (is >> c[0] >> c[1] >> c[2]) return c;
  return std::nullopt;
}

}  // namespace

bool readRules(const std::filesystem::path& dir, Rules* out, std::string* error) {
  std::vector<std::vector<std::string>> rows;
  auto bad = [&](const std::string& file, const std::vector<std::string>& row) {
    std::string joined;
    for (auto& c : row) joined += (joined.empty() ? "" : " | ") + c;
    if (error) *error = file + ": bad row: " + joined;
    return false;
  };
  if (!readTable(dir / "systems.tsv", &rows, error)) return false;
  for (auto& r : rows) {
    if (r.size() < 2) return bad("systems.tsv", r);
    SystemRule rule{r[0], systemNamed(r[1]), std::nullopt};
    if (!rule.system && r[1] != "exclude") return bad("systems.tsv", r);
    if (r.size() > 2 && !(rule.colour = parseColour(r[2]))) return bad("systems.tsv", r);
    out->systemByConcept.push_back(rule);
  }
  rows.clear();
  if (!readTable(dir / "regions.tsv", &rows, error)) return false;
  for (auto& r : rows) {
    if (r.size() != 3) return bad("regions.tsv", r);
    auto region = regionNamed(r[2]);
    if (!region) return bad("regions.tsv", r);
    if (r[0] == "concept") out->regionByConcept.emplace_back(r[1], *region);
    else if (r[0] == "word") out->regionByWord.emplace_back(r[1], *region);
    else return bad("regions.tsv", r);
  }
  rows.clear();
  if (!readTable(dir / "muscle_layers.tsv", &rows, error)) return false;
  for (auto& r : rows) {
    if (r.size() != 2) return bad("muscle_layers.tsv", r);
    int layer = std::atoi(r[1].c_str());
    if (layer < 1 || layer > 3) return bad("muscle_layers.tsv", r);
    out->layerByWord.emplace_back(r[0], layer);
  }
  rows.clear();
  if (!readTable(dir / "unpaired.tsv", &rows, error)) return false;
  for (auto& r : rows) {
    if (r.size() != 1) return bad("unpaired.tsv", r);
    out->unpairedConcepts.insert(r[0]);
  }
  return true;
}

}  // namespace veltrisa::models
