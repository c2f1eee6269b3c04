// The whole run: read, classify, convert, simplify, derive layers and attachment patches,
// write the region model files, their descriptions, the parts index and the report.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "models.h"

namespace veltrisa::models {

namespace {

using nlohmann::ordered_json;

constexpr Region kRegions[] = {Region::upper, Region::lower, Region::trunk, Region::headNeck};
constexpr System kSystems[] = {System::bone,   System::muscle,   System::organ,     System::artery, System::vein,
                               System::nerve,  System::ligament, System::lymphatic, System::fat};

void parallelFor(std::size_t n, unsigned threads, const std::function<void(std::size_t)>& fn) {
  if (threads <= 1 || n < 2) {
    for (std::size_t i = 0; i < n; ++i) fn(i);
    return;
  }
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < std::min<std::size_t>(threads, n); ++t)
    pool.emplace_back([&] {
      for (std::size_t i; (i = next.fetch_add(1)) < n;) fn(i);
    });
  for (auto& t : pool) t.join();
}

double round6(double v) { return std::round(v * 1e6) / 1e6; }

Colour defaultColour(System s) {
  if (s == System::bone) return {0.82, 0.78, 0.68};
  return {0.7, 0.23, 0.2};
}

std::string mib(std::uintmax_t bytes) {
  char b[32];
  std::snprintf(b, sizeof b, "%.2f MiB", double(bytes) / (1024.0 * 1024.0));
  return b;
}

// Muscle layers the table does not give: how much of a muscle's outer surface other muscles
// of its region cover. Each sample point looks outwards along its normal for up to 30 mm.
void geometricLayers(std::vector<PartInfo>& parts, const std::vector<Mesh>& meshes, Region region, unsigned threads) {
  std::vector<std::size_t> ms;
  Box box;
  for (std::size_t i = 0; i < parts.size(); ++i)
    if (!parts[i].excluded && parts[i].system == System::muscle && parts[i].region == region) {
      ms.push_back(i);
      box.add(meshes[i].bounds());
    }
  if (ms.empty()) return;
  const double cell = 0.004, margin = 0.035;
  box.min = box.min - Vec3{margin, margin, margin};
  box.max = box.max + Vec3{margin, margin, margin};
  long nx = long((box.max.x - box.min.x) / cell) + 1, ny = long((box.max.y - box.min.y) / cell) + 1,
       nz = long((box.max.z - box.min.z) / cell) + 1;
  std::vector<std::array<int, 2>> occ(std::size_t(nx * ny * nz), {-1, -1});
  auto at = [&](Vec3 p) -> long {
    long x = long((p.x - box.min.x) / cell), y = long((p.y - box.min.y) / cell), z = long((p.z - box.min.z) / cell);
    if (x < 0 || y < 0 || z < 0 || x >= nx || y >= ny || z >= nz) return -1;
    return (z * ny + y) * nx + x;
  };
  for (std::size_t k = 0; k < ms.size(); ++k) {
    const Mesh& m = meshes[ms[k]];
    auto mark = [&](Vec3 p) {
      long v = at(p);
      if (v < 0) return;
      auto& o = occ[std::size_t(v)];
      if (o[0] == int(k) || o[1] == int(k)) return;
      if (o[0] < 0) o[0] = int(k);
      else if (o[1] < 0) o[1] = int(k);
    };
    for (std::size_t t = 0; t < m.triangleCount(); ++t) {
      Vec3 a = m.vertex(m.indices[3 * t]), b = m.vertex(m.indices[3 * t + 1]), c = m.vertex(m.indices[3 * t + 2]);
      mark(a);
      mark((a + b + c) * (1.0 / 3.0));
    }
  }
  parallelFor(ms.size(), threads, [&](std::size_t k) {
    PartInfo& p = parts[ms[k]];
    if (p.layer != 0) return;
    const Mesh& m = meshes[ms[k]];
    std::size_t step = std::max<std::size_t>(1, m.vertexCount() / 600), samples = 0, covered = 0;
    for (std::size_t v = 0; v < m.vertexCount(); v += step) {
      Vec3 o = m.vertex(v), n{m.normals[3 * v], m.normals[3 * v + 1], m.normals[3 * v + 2]};
      ++samples;
      for (double s = 0.003; s <= 0.030; s += 0.003) {
        long c = at(o + n * s);
        if (c < 0) break;
        auto& e = occ[std::size_t(c)];
        if ((e[0] >= 0 && e[0] != int(k)) || (e[1] >= 0 && e[1] != int(k))) {
          ++covered;
          break;
        }
      }
    }
    double f = samples ? double(covered) / double(samples) : 0.0;
    p.layer = f < 0.3 ? 1 : (f < 0.65 ? 2 : 3);
  });
}

}  // namespace

BuildResult buildModels(const BuildOptions& opt) {
  BuildResult res;
  unsigned threads = opt.threads ? opt.threads : std::max(1u, std::thread::hardware_concurrency());
  std::ostringstream log;

  IsaTables isa;
  Rules rules;
  if (!readIsaTables(opt.elementParts, opt.partsList, &isa, &res.error)) return res;
  for (const ExtraSource& x : opt.extras)
    if (!readIsaTables(x.elementParts, x.partsList, &isa, &res.error)) return res;
  if (!readRules(opt.dataDir, &rules, &res.error)) return res;

  // Read every OBJ file: the main set first, then each further set (its files are not closed).
  std::vector<std::filesystem::path> files;
  std::set<std::filesystem::path> openFiles;
  std::error_code ec;
  auto list = [&](const std::filesystem::path& dir, bool open) {
    std::vector<std::filesystem::path> found;
    for (auto& e : std::filesystem::directory_iterator(dir, ec))
      if (e.path().extension() == ".obj") found.push_back(e.path());
    if (ec) {
      res.error = "cannot list " + dir.string() + ": " + ec.message();
      return false;
    }
    std::sort(found.begin(), found.end());
    for (auto& f : found) {
      if (open) openFiles.insert(f);
      files.push_back(f);
    }
    return true;
  };
  if (!list(opt.objDir, false)) return res;
  for (const ExtraSource& x : opt.extras)
    if (!list(x.objDir, true)) return res;
  std::vector<std::optional<SourceMesh>> read(files.size());
  std::vector<std::string> readErrors(files.size());
  parallelFor(files.size(), threads, [&](std::size_t i) { read[i] = readObj(files[i], &readErrors[i]); });
  std::vector<SourceMesh> meshes;
  std::set<std::string> openIds;
  std::vector<std::string> skipped;
  std::set<std::string> seen;
  std::size_t sourceTriangles = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!read[i]) {
      skipped.push_back(files[i].filename().string() + ": " + readErrors[i]);
      continue;
    }
    // The same structure filed twice (same name, same bounds, same size) is kept once.
    Box b = read[i]->mesh.bounds();
    char key[256];
    std::snprintf(key, sizeof key, "%.2f %.2f %.2f %.2f %.2f %.2f %zu", b.min.x, b.min.y, b.min.z, b.max.x, b.max.y,
                  b.max.z, read[i]->mesh.vertexCount());
    if (!seen.insert(read[i]->name + "|" + key).second) {
      skipped.push_back(read[i]->id + " (" + read[i]->name + "): a copy of an element already read");
      continue;
    }
    sourceTriangles += read[i]->mesh.triangleCount();
    if (openFiles.count(files[i])) openIds.insert(read[i]->id);
    meshes.push_back(std::move(*read[i]));
  }
  read.clear();
  if (meshes.empty()) {
    res.error = "no OBJ file could be read in " + opt.objDir.string();
    return res;
  }

  std::vector<PartInfo> parts = classifyParts(meshes, isa, rules);
  for (auto& p : parts) p.open = openIds.count(p.id) > 0;

  // The body frame: the app's axes, centred on the middle of everything kept, midline at x = 0.
  Box body;
  for (auto& p : parts)
    if (!p.excluded && !p.open) {
      body.add(toAppFrame(p.sourceBounds.min));
      body.add(toAppFrame(p.sourceBounds.max));
    }
  Vec3 centre = body.centre();
  centre.x = 0;

  // Geometry in the body frame: full resolution (for layers and attachments) and simplified.
  std::vector<Mesh> full(meshes.size()), kept(meshes.size());
  parallelFor(meshes.size(), threads, [&](std::size_t i) {
    if (parts[i].excluded) return;
    Mesh m = std::move(meshes[i].mesh);
    orientAndSmooth(m);
    meshToAppFrame(m, centre);
    kept[i] = simplify(m, opt.ratio, opt.maxError, 60);
    if (parts[i].system == System::muscle) full[i] = std::move(m);
  });
  meshes.clear();

  // Region frames: the trunk and the head and neck keep the midline at x = 0; a limb model
  // is centred on the right limb, the left one lying around twice the midline x. Only the
  // main set places them, so that adding a further set moves nothing already placed (the
  // landmarks and pins are stored in region coordinates).
  std::map<Region, Vec3> origin;
  for (Region r : kRegions) {
    Box all, right;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      if (parts[i].excluded || parts[i].region != r || parts[i].open) continue;
      Box b = kept[i].bounds();
      all.add(b);
      if (parts[i].side != Side::left) right.add(b);
    }
    if (all.empty()) continue;
    Vec3 o = all.centre();
    if (r == Region::upper || r == Region::lower) o = right.empty() ? o : right.centre();
    else o.x = 0;
    origin[r] = {round6(o.x), round6(o.y), round6(o.z)};
  }

  for (Region r : kRegions) geometricLayers(parts, kept, r, threads);
  // Twins share their layer: the right one decides.
  std::map<std::string, std::size_t> byId;
  for (std::size_t i = 0; i < parts.size(); ++i)
    if (!parts[i].excluded) byId[parts[i].id] = i;
  for (auto& p : parts)
    if (!p.excluded && p.system == System::muscle && p.side == Side::left && !p.twin.empty())
      if (auto j = byId.find(p.twin); j != byId.end()) p.layer = parts[j->second].layer;

  // Attachment patches, in the body frame.
  std::vector<std::vector<Patch>> patches(parts.size());
  if (opt.attachments) {
    std::vector<std::pair<std::string, const Mesh*>> bones;
    for (std::size_t i = 0; i < parts.size(); ++i)
      if (!parts[i].excluded && parts[i].system == System::bone) bones.emplace_back(parts[i].id, &kept[i]);
    AttachParams ap;
    ap.headLevel = toAppFrame({0, 0, 1430.0}).y - centre.y;  // about the level of the mandible's angle
    parallelFor(parts.size(), threads, [&](std::size_t i) {
      if (parts[i].excluded || parts[i].system != System::muscle) return;
      patches[i] = musclePatches(parts[i].id, full[i], parts[i].region, bones, ap);
    });
  }
  full.clear();

  // Output.
  std::filesystem::create_directories(opt.outDir, ec);
  const char* attribution = opt.attribution.c_str();
  std::map<Region, std::map<std::string, std::uintmax_t>> fileSizes;
  std::map<Region, std::map<System, std::pair<std::size_t, std::size_t>>> counts;  // parts, triangles
  std::map<Region, std::size_t> patchCount, patchTriangles;
  std::uintmax_t totalBytes = 0;
  std::size_t keptTriangles = 0;
  ordered_json index = ordered_json::array();

  for (Region r : kRegions) {
    if (!origin.count(r)) continue;
    Vec3 o = origin[r];
    std::string key = regionKey(r);
    std::vector<std::size_t> ids;
    for (std::size_t i = 0; i < parts.size(); ++i)
      if (!parts[i].excluded && parts[i].region == r) ids.push_back(i);
    std::stable_sort(ids.begin(), ids.end(), [&](std::size_t a, std::size_t b) {
      if (parts[a].system != parts[b].system) return parts[a].system < parts[b].system;
      return parts[a].id < parts[b].id;
    });

    // Region-local copies of the meshes.
    std::map<std::size_t, Mesh> local;
    for (auto i : ids) {
      Mesh m = kept[i];
      for (std::size_t v = 0; v < m.vertexCount(); ++v) {
        m.positions[3 * v] -= float(o.x);
        m.positions[3 * v + 1] -= float(o.y);
        m.positions[3 * v + 2] -= float(o.z);
      }
      local[i] = std::move(m);
    }
    std::set<System> present;
    ordered_json partList = ordered_json::array();
    for (auto i : ids) {
      const PartInfo& p = parts[i];
      present.insert(p.system);
      auto& c = counts[r][p.system];
      ++c.first;
      c.second += local[i].triangleCount();
      keptTriangles += local[i].triangleCount();
      std::string asset = (p.system == System::bone || p.system == System::muscle)
                              ? key
                              : key + "_" + systemName(p.system);
      ordered_json e;
      e["id"] = p.id;
      e["name"] = p.name;
      e["layer"] = p.layer;
      e["system"] = systemName(p.system);
      e["side"] = sideName(p.side);
      e["asset"] = asset;
      e["twin"] = p.twin.empty() ? ordered_json(nullptr) : ordered_json(p.twin);
      e["context"] = false;
      if (p.colour) e["colour"] = {round6((*p.colour)[0]), round6((*p.colour)[1]), round6((*p.colour)[2])};
      else e["colour"] = nullptr;
      partList.push_back(e);
      ordered_json x;
      x["id"] = p.id;
      x["name"] = p.name;
      x["region"] = key;
      x["system"] = systemName(p.system);
      x["side"] = sideName(p.side);
      x["twin"] = e["twin"];
      x["layer"] = p.layer;
      x["concept"] = p.conceptId.empty() ? ordered_json(nullptr) : ordered_json(p.conceptId);
      index.push_back(x);
    }

    auto writeFile = [&](const std::string& name, const std::vector<NodeOut>& nodes) {
      std::filesystem::path f = opt.outDir / (name + ".glb");
      if (!writeGlb(f, nodes, &res.error)) return false;
      auto size = std::filesystem::file_size(f, ec);
      fileSizes[r][name] = size;
      totalBytes += size;
      return true;
    };
    std::vector<NodeOut> base;
    std::map<System, std::vector<NodeOut>> bySystem;
    for (auto i : ids) {
      const PartInfo& p = parts[i];
      NodeOut n{p.id, &local[i], p.colour.value_or(defaultColour(p.system)), p.open};
      if (p.system == System::bone || p.system == System::muscle) base.push_back(n);
      else bySystem[p.system].push_back(n);
    }
    if (!writeFile(key, base)) return res;
    for (auto& [s, nodes] : bySystem)
      if (!writeFile(key + "_" + systemName(s), nodes)) return res;

    if (opt.attachments) {
      std::vector<Mesh> patchMeshes;
      std::vector<std::pair<std::string, AttachEnd>> names;
      for (auto i : ids)
        for (auto& p : patches[i]) {
          Mesh m = p.mesh;
          for (std::size_t v = 0; v < m.vertexCount(); ++v) {
            m.positions[3 * v] -= float(o.x);
            m.positions[3 * v + 1] -= float(o.y);
            m.positions[3 * v + 2] -= float(o.z);
          }
          patchTriangles[r] += m.triangleCount();
          patchMeshes.push_back(std::move(m));
          names.emplace_back(patchNodeName(p), p.end);
        }
      std::vector<NodeOut> nodes;
      for (std::size_t k = 0; k < patchMeshes.size(); ++k)
        nodes.push_back({names[k].first, &patchMeshes[k],
                         names[k].second == AttachEnd::origin ? Colour{0.86, 0.22, 0.18} : Colour{0.2, 0.42, 0.86}});
      patchCount[r] = nodes.size();
      if (!writeFile(key + "_attach", nodes)) return res;
    }

    ordered_json desc;
    desc["attribution"] = attribution;
    // The credit notes of the further sets whose meshes this region holds.
    ordered_json notes = ordered_json::array();
    for (const ExtraSource& x : opt.extras) {
      if (x.note.empty()) continue;
      const bool used = std::any_of(ids.begin(), ids.end(), [&](std::size_t i) {
        return parts[i].open && openFiles.count(x.objDir / (parts[i].id + ".obj"));
      });
      if (used) notes.push_back(x.note);
    }
    if (!notes.empty()) desc["attribution_notes"] = notes;
    desc["parts"] = partList;
    desc["placement"] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, o.x, o.y, o.z, 1};
    desc["midline_x"] = round6(-o.x) + 0.0;  // no "-0.0" for a midline at 0
    std::ofstream out(opt.outDir / (key + ".json"));
    out << desc.dump(1) << "\n";
    if (!out) {
      res.error = "cannot write " + (opt.outDir / (key + ".json")).string();
      return res;
    }
  }

  {
    ordered_json idx;
    idx["attribution"] = attribution;
    ordered_json notes = ordered_json::array();
    for (const ExtraSource& x : opt.extras)
      if (!x.note.empty()) notes.push_back(x.note);
    if (!notes.empty()) idx["attribution_notes"] = notes;
    idx["parts"] = index;
    std::ofstream out(opt.outDir / "parts_index.json");
    out << idx.dump(1) << "\n";
  }

  // The report.
  std::ostringstream rep;
  rep << "# Human model files\n\n"
      << "Made by `tools/build-models` from the BodyParts3D 4.0 meshes (" << files.size() << " OBJ files, "
      << sourceTriangles << " triangles read). Frame: metres, +Y up, the front towards +Z, the subject's left "
      << "towards +X; the whole body spans " << round6(body.max.y - body.min.y) << " m.\n\n";
  rep << "| region | system | parts | triangles |\n|---|---|---|---|\n";
  for (Region r : kRegions)
    for (System s : kSystems)
      if (counts[r].count(s))
        rep << "| " << regionKey(r) << " | " << systemName(s) << " | " << counts[r][s].first << " | "
            << counts[r][s].second << " |\n";
  rep << "\nKept " << keptTriangles << " triangles of " << sourceTriangles << ".\n\n";
  rep << "| file | size |\n|---|---|\n";
  for (Region r : kRegions)
    for (auto& [name, size] : fileSizes[r]) rep << "| " << name << ".glb | " << mib(size) << " |\n";
  rep << "\nAll model files: " << mib(totalBytes) << ".\n\n";
  if (opt.attachments) {
    rep << "Attachment patches: ";
    bool first = true;
    for (Region r : kRegions) {
      rep << (first ? "" : ", ") << regionKey(r) << " " << patchCount[r] << " (" << patchTriangles[r]
          << " triangles)";
      first = false;
    }
    rep << ".\n\n";
  }
  std::size_t excluded = 0;
  std::ostringstream ex;
  for (auto& p : parts)
    if (p.excluded) {
      ++excluded;
      ex << "- " << p.id << " " << p.name << ": " << p.excludedWhy << "\n";
    }
  rep << "Left out (" << excluded + skipped.size() << "):\n\n" << ex.str();
  for (auto& s : skipped) rep << "- " << s << "\n";
  res.report = rep.str();
  {
    std::ofstream out(opt.outDir / "report.md");
    out << res.report;
  }
  res.parts = std::move(parts);
  res.ok = true;
  return res;
}

}  // namespace veltrisa::models
