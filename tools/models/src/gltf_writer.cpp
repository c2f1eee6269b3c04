// Binary glTF output. The implementation of the glTF library lives in this file alone; the
// tool reads and writes no images, so the image codecs are left out (TINYGLTF_NO_STB_IMAGE
// and its siblings come from the library's compile definitions, for every file that
// includes the header).
#define TINYGLTF_IMPLEMENTATION
#include <tiny_gltf.h>

#include <cstring>

#include "models.h"

namespace veltrisa::models {

namespace {

std::size_t append(std::vector<unsigned char>& buf, const void* data, std::size_t bytes) {
  while (buf.size() % 4) buf.push_back(0);
  std::size_t at = buf.size();
  buf.resize(at + bytes);
  std::memcpy(buf.data() + at, data, bytes);
  return at;
}

int addView(tinygltf::Model& model, std::size_t offset, std::size_t bytes, int target) {
  tinygltf::BufferView v;
  v.buffer = 0;
  v.byteOffset = offset;
  v.byteLength = bytes;
  v.target = target;
  model.bufferViews.push_back(v);
  return int(model.bufferViews.size() - 1);
}

}  // namespace

bool writeGlb(const std::filesystem::path& file, const std::vector<NodeOut>& nodes, std::string* error) {
  tinygltf::Model model;
  model.asset.version = "2.0";
  model.asset.generator = "veltrisa build-models";
  model.buffers.emplace_back();
  auto& buf = model.buffers[0].data;
  std::map<std::pair<std::array<double, 3>, bool>, int> materials;
  tinygltf::Scene scene;

  for (const NodeOut& n : nodes) {
    if (!n.mesh || n.mesh->indices.empty()) continue;
    const Mesh& m = *n.mesh;
    auto mat = materials.find({n.colour, n.doubleSided});
    if (mat == materials.end()) {
      tinygltf::Material g;
      char name[64];
      std::snprintf(name, sizeof name, "colour_%.3f_%.3f_%.3f%s", n.colour[0], n.colour[1], n.colour[2],
                    n.doubleSided ? "_2s" : "");
      g.name = name;
      g.doubleSided = n.doubleSided;
      g.pbrMetallicRoughness.baseColorFactor = {n.colour[0], n.colour[1], n.colour[2], 1.0};
      g.pbrMetallicRoughness.metallicFactor = 0.0;
      g.pbrMetallicRoughness.roughnessFactor = 0.7;
      model.materials.push_back(g);
      mat = materials.emplace(std::make_pair(n.colour, n.doubleSided), int(model.materials.size() - 1)).first;
    }

    tinygltf::Primitive prim;
    prim.mode = TINYGLTF_MODE_TRIANGLES;
    prim.material = mat->second;

    Box b = m.bounds();
    std::size_t off = append(buf, m.positions.data(), m.positions.size() * sizeof(float));
    tinygltf::Accessor pos;
    pos.bufferView = addView(model, off, m.positions.size() * sizeof(float), TINYGLTF_TARGET_ARRAY_BUFFER);
    pos.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
    pos.type = TINYGLTF_TYPE_VEC3;
    pos.count = m.vertexCount();
    pos.minValues = {float(b.min.x), float(b.min.y), float(b.min.z)};
    pos.maxValues = {float(b.max.x), float(b.max.y), float(b.max.z)};
    model.accessors.push_back(pos);
    prim.attributes["POSITION"] = int(model.accessors.size() - 1);

    if (m.normals.size() == m.positions.size()) {
      off = append(buf, m.normals.data(), m.normals.size() * sizeof(float));
      tinygltf::Accessor nrm;
      nrm.bufferView = addView(model, off, m.normals.size() * sizeof(float), TINYGLTF_TARGET_ARRAY_BUFFER);
      nrm.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
      nrm.type = TINYGLTF_TYPE_VEC3;
      nrm.count = m.vertexCount();
      model.accessors.push_back(nrm);
      prim.attributes["NORMAL"] = int(model.accessors.size() - 1);
    }

    tinygltf::Accessor idx;
    idx.type = TINYGLTF_TYPE_SCALAR;
    idx.count = m.indices.size();
    if (m.vertexCount() <= 0xFFFF) {
      std::vector<std::uint16_t> small(m.indices.begin(), m.indices.end());
      off = append(buf, small.data(), small.size() * 2);
      idx.bufferView = addView(model, off, small.size() * 2, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
      idx.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT;
    } else {
      off = append(buf, m.indices.data(), m.indices.size() * 4);
      idx.bufferView = addView(model, off, m.indices.size() * 4, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
      idx.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
    }
    model.accessors.push_back(idx);
    prim.indices = int(model.accessors.size() - 1);

    tinygltf::Mesh mesh;
    mesh.name = n.name;
    mesh.primitives.push_back(prim);
    model.meshes.push_back(mesh);
    tinygltf::Node node;
    node.name = n.name;
    node.mesh = int(model.meshes.size() - 1);
    model.nodes.push_back(node);
    scene.nodes.push_back(int(model.nodes.size() - 1));
  }
  while (buf.size() % 4) buf.push_back(0);
  model.scenes.push_back(scene);
  model.defaultScene = 0;

  tinygltf::TinyGLTF gltf;
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  if (!gltf.WriteGltfSceneToFile(&model, file.string(), false, true, false, true)) {
    if (error) *error = "cannot write " + file.string();
    return false;
  }
  return true;
}

}  // namespace veltrisa::models
