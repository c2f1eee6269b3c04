// Names, body systems, sides, twins, regions and authored muscle layers of the source parts.
#include <algorithm>
#include <cmath>
#include <regex>
#include <unordered_map>

#include "models.h"

namespace veltrisa::models {

namespace {

std::string lower(std::string s) {
  for (auto& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool hasWord(const std::string& lowerText, const std::string& word) {
  std::size_t at = 0;
  while ((at = lowerText.find(word, at)) != std::string::npos) {
    bool startOk = at == 0 || !std::isalnum(static_cast<unsigned char>(lowerText[at - 1]));
    std::size_t end = at + word.size();
    bool endOk = end >= lowerText.size() || !std::isalnum(static_cast<unsigned char>(lowerText[end]));
    if (startOk && endOk) return true;
    at = end;
  }
  return false;
}

// "Left X" <-> "Right X", whole words, keeping the capital of the first letter.
std::string swapSides(const std::string& name) {
  static const std::regex word("\\b([Ll]eft|[Rr]ight)\\b");
  std::string out;
  auto begin = std::sregex_iterator(name.begin(), name.end(), word);
  std::size_t last = 0;
  for (auto it = begin; it != std::sregex_iterator(); ++it) {
    out += name.substr(last, it->position() - last);
    std::string w = it->str();
    bool cap = std::isupper(static_cast<unsigned char>(w[0]));
    std::string r = lower(w) == "left" ? "right" : "left";
    if (cap) r[0] = char(std::toupper(static_cast<unsigned char>(r[0])));
    out += r;
    last = it->position() + it->length();
  }
  return out + name.substr(last);
}

std::string capitalised(std::string s) {
  if (!s.empty()) s[0] = char(std::toupper(static_cast<unsigned char>(s[0])));
  return s;
}

Vec3 centroidOf(const Mesh& m) {
  Vec3 c;
  std::size_t n = m.vertexCount();
  for (std::size_t i = 0; i < n; ++i) c = c + m.vertex(i);
  return n ? c * (1.0 / double(n)) : c;
}

// The longest word of the table found in the text (whole words), or none.
template <typename T>
std::optional<T> longestWord(const std::vector<std::pair<std::string, T>>& table, const std::string& lowerText) {
  std::optional<T> best;
  std::size_t bestLen = 0;
  for (auto& [w, v] : table)
    if (w.size() > bestLen && hasWord(lowerText, w)) {
      best = v;
      bestLen = w.size();
    }
  return best;
}

// Nearest labelled point in a uniform grid (source millimetres).
class LabelGrid {
 public:
  explicit LabelGrid(double cell) : cell_(cell) {}
  void add(Vec3 p, Region r) { cells_[key(p)].push_back({p, r}); }
  std::optional<Region> nearest(Vec3 p, int maxRing) const {
    auto [cx, cy, cz] = coords(p);
    double best = 1e30;
    std::optional<Region> out;
    for (int ring = 0; ring <= maxRing; ++ring) {
      for (int dx = -ring; dx <= ring; ++dx)
        for (int dy = -ring; dy <= ring; ++dy)
          for (int dz = -ring; dz <= ring; ++dz) {
            if (std::max({std::abs(dx), std::abs(dy), std::abs(dz)}) != ring) continue;
            auto it = cells_.find(pack(cx + dx, cy + dy, cz + dz));
            if (it == cells_.end()) continue;
            for (auto& e : it->second) {
              double d = length(e.p - p);
              if (d < best) best = d, out = e.r;
            }
          }
      // Anything in a later ring lies at least ring * cell away.
      if (out && best <= ring * cell_) break;
    }
    return out;
  }

 private:
  struct Entry {
    Vec3 p;
    Region r;
  };
  std::tuple<long, long, long> coords(Vec3 p) const {
    return {long(std::floor(p.x / cell_)), long(std::floor(p.y / cell_)), long(std::floor(p.z / cell_))};
  }
  static std::int64_t pack(long x, long y, long z) {
    return (std::int64_t(x & 0x1FFFFF) << 42) | (std::int64_t(y & 0x1FFFFF) << 21) | std::int64_t(z & 0x1FFFFF);
  }
  std::int64_t key(Vec3 p) const {
    auto [x, y, z] = coords(p);
    return pack(x, y, z);
  }
  double cell_;
  std::unordered_map<std::int64_t, std::vector<Entry>> cells_;
};

}  // namespace

std::vector<PartInfo> classifyParts(const std::vector<SourceMesh>& meshes, const IsaTables& isa, const Rules& rules) {
  std::vector<PartInfo> parts(meshes.size());
  std::map<System, Colour> defaultColour;
  for (auto& r : rules.systemByConcept)
    if (r.name == "*" && r.system && r.colour) defaultColour[*r.system] = *r.colour;
  static const std::set<std::string> none;

  // Names and systems.
  for (std::size_t i = 0; i < meshes.size(); ++i) {
    const SourceMesh& m = meshes[i];
    PartInfo& p = parts[i];
    p.id = m.id;
    p.conceptId = m.conceptId;
    p.sourceBounds = m.mesh.bounds();
    p.sourceCentroid = centroidOf(m.mesh);
    auto it = isa.ancestorsOf.find(m.id);
    const std::set<std::string>& anc = it == isa.ancestorsOf.end() ? none : it->second;

    p.name = m.name;
    if (p.name.empty() && !m.conceptId.empty()) {
      auto c = isa.conceptName.find(m.conceptId);
      if (c != isa.conceptName.end()) p.name = capitalised(c->second);
    }
    if (p.name.empty()) {
      // The most specific concept the element is filed under: the one with the fewest elements.
      std::string best;
      std::size_t bestCount = ~std::size_t(0);
      for (auto& c : anc) {
        auto n = isa.elementsPerConcept.find(c);
        std::size_t count = n == isa.elementsPerConcept.end() ? 0 : n->second;
        if (count < bestCount || (count == bestCount && c < best)) best = c, bestCount = count;
      }
      p.name = best.empty() ? m.id : capitalised(best);
    }

    const SystemRule* rule = nullptr;
    for (auto& r : rules.systemByConcept)
      if (r.name != "*" && anc.count(r.name)) {
        rule = &r;
        break;
      }
    if (!rule) {
      p.excluded = true;
      p.excludedWhy = "no system rule for its concepts";
      continue;
    }
    if (!rule->system) {
      p.excluded = true;
      p.excludedWhy = "left out by rule '" + rule->name + "'";
      continue;
    }
    p.system = *rule->system;
    if (rule->colour) p.colour = rule->colour;
    else if (auto d = defaultColour.find(p.system); d != defaultColour.end()) p.colour = d->second;
  }

  // A name whose side word contradicts where the part plainly lies (some mirrored copies keep
  // the name of their original) is corrected to the side it lies on.
  for (auto& p : parts) {
    if (p.excluded) continue;
    std::string n = lower(p.name);
    bool r = hasWord(n, "right"), l = hasWord(n, "left");
    if (r == l || std::abs(p.sourceCentroid.x) < 30.0) continue;
    if ((r && p.sourceCentroid.x > 0) || (l && p.sourceCentroid.x < 0)) p.name = swapSides(p.name);
  }

  // Twins: a mirrored copy (id + "M") first, then the same name with the side words swapped,
  // then the same name without side words at the mirrored place; nearest mirrored centroid
  // first.
  std::map<std::string, std::size_t> byId;
  std::multimap<std::string, std::size_t> byName;
  std::vector<bool> unpaired(parts.size(), false);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (parts[i].excluded) continue;
    auto it = isa.ancestorsOf.find(parts[i].id);
    if (it != isa.ancestorsOf.end())
      for (auto& c : it->second)
        if (rules.unpairedConcepts.count(c)) unpaired[i] = true;
    if (unpaired[i]) continue;
    byId[parts[i].id] = i;
    byName.emplace(parts[i].name, i);
  }
  auto mirrored = [](Vec3 v) { return Vec3{-v.x, v.y, v.z}; };
  for (std::size_t i = 0; i < parts.size(); ++i)
    if (!parts[i].excluded && unpaired[i]) byId[parts[i].id] = i;  // looked up, never paired
  for (auto& [id, i] : byId) {
    if (unpaired[i] || (id.size() > 1 && id.back() == 'M')) continue;
    auto j = byId.find(id + "M");
    if (j != byId.end() && !unpaired[j->second] && parts[j->second].system == parts[i].system) {
      parts[i].twin = j->first;
      parts[j->second].twin = id;
    }
  }
  struct Cand {
    double d;
    std::size_t a, b;
  };
  std::vector<Cand> cands;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    PartInfo& p = parts[i];
    if (p.excluded || unpaired[i] || !p.twin.empty() || !hasWord(lower(p.name), "right")) continue;
    auto range = byName.equal_range(swapSides(p.name));
    for (auto it = range.first; it != range.second; ++it) {
      PartInfo& q = parts[it->second];
      if (!q.twin.empty() || q.system != p.system) continue;
      double d = length(mirrored(p.sourceCentroid) - q.sourceCentroid);
      if (d < 80.0) cands.push_back({d, i, it->second});
    }
  }
  auto pairUp = [&] {
    std::sort(cands.begin(), cands.end(), [](const Cand& a, const Cand& b) { return a.d < b.d; });
    for (auto& c : cands) {
      if (!parts[c.a].twin.empty() || !parts[c.b].twin.empty()) continue;
      parts[c.a].twin = parts[c.b].id;
      parts[c.b].twin = parts[c.a].id;
    }
    cands.clear();
  };
  pairUp();
  for (std::size_t i = 0; i < parts.size(); ++i) {
    PartInfo& p = parts[i];
    std::string n = lower(p.name);
    if (p.excluded || unpaired[i] || !p.twin.empty() || hasWord(n, "right") || hasWord(n, "left") ||
        p.sourceCentroid.x > -15.0)
      continue;
    auto range = byName.equal_range(p.name);
    for (auto it = range.first; it != range.second; ++it) {
      PartInfo& q = parts[it->second];
      if (it->second == i || !q.twin.empty() || q.system != p.system || q.sourceCentroid.x < 15.0) continue;
      double d = length(mirrored(p.sourceCentroid) - q.sourceCentroid);
      if (d < 30.0) cands.push_back({d, i, it->second});
    }
  }
  pairUp();

  // Sides: a paired part takes its side from its name or else from where it lies; a part named
  // for a side but without a twin keeps that side only when it belongs to the paired body
  // wall (bone, muscle, ligament); unpaired organs and vessels such as the left ventricle or
  // the left colic artery are midline parts of the viewer.
  for (std::size_t i = 0; i < parts.size(); ++i) {
    PartInfo& p = parts[i];
    if (p.excluded) continue;
    if (unpaired[i]) {
      p.side = Side::mid;
      continue;
    }
    std::string n = lower(p.name);
    bool r = hasWord(n, "right"), l = hasWord(n, "left");
    std::optional<Side> named;
    if (r != l) named = r ? Side::right : Side::left;
    if (!p.twin.empty()) p.side = named ? *named : (p.sourceCentroid.x < 0 ? Side::right : Side::left);
    else if (named && (p.system == System::bone || p.system == System::muscle || p.system == System::ligament))
      p.side = *named;
    else p.side = Side::mid;
    // Display names of unnamed mirrored halves say their side.
    if (!named && !p.twin.empty()) p.name = std::string(p.side == Side::right ? "Right " : "Left ") + lower(p.name.substr(0, 1)) + p.name.substr(1);
  }

  // Regions. Bones by the words of their names; muscles by their IS-A concepts, then words;
  // everything else (vessels, nerves, organs: their names are less reliable guides, a few
  // even name the wrong limb) by the bones its surface lies nearest to (bones of the limb girdles count
  // as trunk there, so that pelvic organs and the great vessels stay in the trunk).
  std::vector<std::optional<Region>> decided(parts.size());
  for (std::size_t i = 0; i < parts.size(); ++i) {
    PartInfo& p = parts[i];
    if (p.excluded) continue;
    std::string n = lower(p.name);
    auto it = isa.ancestorsOf.find(p.id);
    const std::set<std::string>& anc = it == isa.ancestorsOf.end() ? none : it->second;
    if (p.system == System::muscle)
      for (auto& [c, r] : rules.regionByConcept)
        if (anc.count(c)) {
          decided[i] = r;
          break;
        }
    if (!decided[i] && (p.system == System::bone || p.system == System::muscle))
      decided[i] = longestWord(rules.regionByWord, n);
    if (!decided[i] && p.system == System::bone)
      decided[i] = p.sourceCentroid.z > 1400.0 ? Region::headNeck : Region::trunk;
  }
  LabelGrid grid(25.0);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (parts[i].excluded || parts[i].system != System::bone || !decided[i]) continue;
    Region vote = *decided[i];
    std::string n = lower(parts[i].name);
    if (hasWord(n, "hip bone") || hasWord(n, "clavicle") || hasWord(n, "scapula")) vote = Region::trunk;
    const Mesh& m = meshes[i].mesh;
    for (std::size_t v = 0; v < m.vertexCount(); v += 4) grid.add(m.vertex(v), vote);
  }
  for (std::size_t i = 0; i < parts.size(); ++i) {
    PartInfo& p = parts[i];
    if (p.excluded || decided[i]) continue;
    const Mesh& m = meshes[i].mesh;
    std::size_t step = std::max<std::size_t>(1, m.vertexCount() / 64);
    std::array<int, 4> votes{};
    for (std::size_t v = 0; v < m.vertexCount(); v += step)
      if (auto r = grid.nearest(m.vertex(v), 10)) ++votes[std::size_t(*r)];
    decided[i] = Region(std::max_element(votes.begin(), votes.end()) - votes.begin());
  }
  for (std::size_t i = 0; i < parts.size(); ++i)
    if (!parts[i].excluded) parts[i].region = decided[i].value_or(Region::trunk);
  // Twins live in one region: the right one decides.
  for (auto& p : parts) {
    if (p.excluded || p.twin.empty() || p.side != Side::left) continue;
    auto j = byId.find(p.twin);
    if (j != byId.end()) p.region = parts[j->second].region;
  }
  // Nothing in a limb lies on the midline.
  for (auto& p : parts)
    if (!p.excluded && p.side == Side::mid && (p.region == Region::upper || p.region == Region::lower))
      p.side = p.sourceCentroid.x < 0 ? Side::right : Side::left;

  // Layers: bones and everything but muscles on the base layer; muscles by the authored
  // table (0 marks a muscle the geometric rule still has to place).
  for (auto& p : parts) {
    if (p.excluded) continue;
    p.layer = 0;
    if (p.system == System::muscle) p.layer = longestWord(rules.layerByWord, lower(p.name)).value_or(0);
  }
  return parts;
}

}  // namespace veltrisa::models
