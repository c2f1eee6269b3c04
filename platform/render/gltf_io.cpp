/*
 * Converts between binary glTF and the renderer's MeshFile. Reading lets tinygltf parse the
 * container, then rebuilds each node with its local matrix, its parent index and interleaved
 * triangle vertices, taking every number through a bounds-checked AccessorView. The helpers report
 * bad data by throwing Fail, which parseGlb turns into a GltfError, so callers get either a whole
 * file or a message. Writing goes the other way: it splits the vertices into separate float arrays
 * in a single buffer and turns parent indices back into child lists.
 */
#include "platform/render/gltf_io.h"

#include <QFile>
#include <cstring>
#include <sstream>

#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>

namespace veltrisa::render {
namespace {

// Our model files carry no textures; images are accepted and ignored.
bool ignoreImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) {
  // Reporting success lets a file that does contain images load; a false here would make the whole
  // parse fail.
  return true;
}

// Thrown by the helpers below and caught in parseGlb; a new caller of those helpers has to catch
// it as well.
struct Fail {
  QString message;
};

// The bytes of element i of an accessor, bounds-checked against its buffer.
class AccessorView {
 public:
  // Walks accessor, buffer view and buffer in turn, checking each index before it is used, and
  // leaves base_ at the first element. The view keeps pointers into the model, so the model must
  // outlive it and its buffers must not change meanwhile.
  AccessorView(const tinygltf::Model& m, int index) {
    if (index < 0 || index >= int(m.accessors.size())) throw Fail{QStringLiteral("accessor %1 is missing").arg(index)};
    acc_ = &m.accessors[index];
    if (acc_->sparse.isSparse) throw Fail{QStringLiteral("sparse accessors are not supported")};
    if (acc_->bufferView < 0 || acc_->bufferView >= int(m.bufferViews.size()))
      throw Fail{QStringLiteral("accessor %1 has no buffer view").arg(index)};
    const auto& view = m.bufferViews[acc_->bufferView];
    if (view.buffer < 0 || view.buffer >= int(m.buffers.size()))
      throw Fail{QStringLiteral("buffer view %1 has no buffer").arg(acc_->bufferView)};
    const auto& buffer = m.buffers[view.buffer].data;
    components_ = tinygltf::GetNumComponentsInType(acc_->type);
    componentSize_ = tinygltf::GetComponentSizeInBytes(acc_->componentType);
    if (components_ <= 0 || componentSize_ <= 0) throw Fail{QStringLiteral("accessor %1 has a bad type").arg(index)};
    const size_t elem = size_t(components_) * size_t(componentSize_);
    // A stride of zero means tightly packed elements, so the element size takes its place.
    stride_ = view.byteStride ? view.byteStride : elem;
    const size_t start = view.byteOffset + acc_->byteOffset;
    // The last element needs no padding after it: three float 3-vectors at stride 16 need 16 * 2 +
    // 12 = 44 bytes, not 48. An empty accessor needs none, and its own case keeps count - 1 from
    // wrapping around.
    const size_t need = acc_->count == 0 ? 0 : stride_ * (acc_->count - 1) + elem;
    if (view.byteOffset + view.byteLength > buffer.size() || acc_->byteOffset + need > view.byteLength)
      throw Fail{QStringLiteral("accessor %1 reaches past its buffer").arg(index)};
    base_ = buffer.data() + start;
  }
  size_t count() const { return acc_->count; }
  int components() const { return components_; }
  // Component c of element i as a float (normalised integers scaled to 0..1).
  float get(size_t i, int c) const {
    // The address may not be aligned for the component type, so the wider types below are copied
    // out with memcpy rather than read through a cast pointer.
    const unsigned char* p = base_ + i * stride_ + size_t(c) * size_t(componentSize_);
    switch (acc_->componentType) {
      case TINYGLTF_COMPONENT_TYPE_FLOAT: {
        float v;
        std::memcpy(&v, p, 4);
        return v;
      }
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return acc_->normalized ? *p / 255.0f : float(*p);
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
        quint16 v;
        std::memcpy(&v, p, 2);
        return acc_->normalized ? v / 65535.0f : float(v);
      }
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
        quint32 v;
        std::memcpy(&v, p, 4);
        return float(v);
      }
      default: throw Fail{QStringLiteral("unsupported component type %1").arg(acc_->componentType)};
    }
  }
  // Kept apart from get because a float holds whole numbers exactly only up to 16777216; a larger
  // vertex index would come back rounded. Types other than the three unsigned ones throw.
  quint32 index(size_t i) const {
    const unsigned char* p = base_ + i * stride_;
    switch (acc_->componentType) {
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return *p;
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
        quint16 v;
        std::memcpy(&v, p, 2);
        return v;
      }
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
        quint32 v;
        std::memcpy(&v, p, 4);
        return v;
      }
      default: throw Fail{QStringLiteral("index accessor of type %1").arg(acc_->componentType)};
    }
  }

 private:
  const tinygltf::Accessor* acc_ = nullptr;
  const unsigned char* base_ = nullptr;
  size_t stride_ = 0;
  int components_ = 0, componentSize_ = 0;
};

MaterialDesc materialOf(const tinygltf::Model& m, int index) {
  MaterialDesc d;
  // A primitive without a material has a negative index and gets the default description instead
  // of an error.
  if (index < 0 || index >= int(m.materials.size())) return d;
  const auto& mat = m.materials[index];
  const auto& pbr = mat.pbrMetallicRoughness;
  for (int i = 0; i < 4 && i < int(pbr.baseColorFactor.size()); ++i) d.baseColor[i] = pbr.baseColorFactor[i];
  d.metallic = pbr.metallicFactor;
  d.roughness = pbr.roughnessFactor;
  for (int i = 0; i < 3 && i < int(mat.emissiveFactor.size()); ++i) d.emissive[i] = mat.emissiveFactor[i];
  // Other alpha modes, "MASK" among them, leave blend false.
  d.blend = mat.alphaMode == "BLEND";
  d.doubleSided = mat.doubleSided;
  return d;
}

// Builds one interleaved primitive: position in floats 0 to 2, normal in 3 to 5 and, when the file
// has colours, RGBA in 6 to 9. Positions are required; missing indices, normals and alpha are
// filled in. Any mismatch throws Fail.
MeshPrimitive primitiveOf(const tinygltf::Model& m, const tinygltf::Primitive& prim) {
  const auto pos = prim.attributes.find("POSITION");
  if (pos == prim.attributes.end()) throw Fail{QStringLiteral("a primitive has no positions")};
  AccessorView positions(m, pos->second);
  if (positions.components() != 3) throw Fail{QStringLiteral("positions are not 3-vectors")};
  const size_t n = positions.count();
  // Optional because AccessorView can only be built on an existing accessor; an empty one later
  // selects the fallback for that attribute.
  std::optional<AccessorView> normals, colors;
  if (auto it = prim.attributes.find("NORMAL"); it != prim.attributes.end()) {
    normals.emplace(m, it->second);
    if (normals->components() != 3 || normals->count() != n) throw Fail{QStringLiteral("normals do not match positions")};
  }
  if (auto it = prim.attributes.find("COLOR_0"); it != prim.attributes.end()) {
    colors.emplace(m, it->second);
    if (colors->components() < 3 || colors->count() != n) throw Fail{QStringLiteral("colours do not match positions")};
  }
  MeshPrimitive out;
  // Must be set before floatsPerVertex is asked for below, since colours make each vertex longer.
  out.hasColor = colors.has_value();
  out.material = materialOf(m, prim.material);
  if (prim.indices >= 0) {
    AccessorView idx(m, prim.indices);
    out.indices.resize(idx.count());
    for (size_t i = 0; i < idx.count(); ++i) {
      out.indices[i] = idx.index(i);
      // The normal computation below uses these indices to address vertices directly, so an index
      // of n or more has to be refused here.
      if (out.indices[i] >= n) throw Fail{QStringLiteral("an index points past the vertices")};
    }
  } else {
    out.indices.resize(n);
    for (size_t i = 0; i < n; ++i) out.indices[i] = quint32(i);
  }
  // Drops an incomplete last triangle: 8 indices become 6.
  out.indices.resize(out.indices.size() - out.indices.size() % 3);
  const int fpv = out.floatsPerVertex();
  // The zeros matter when normals are missing, because face normals are then added onto them.
  out.vertices.assign(n * size_t(fpv), 0.0f);
  Vec3 lo{1e300, 1e300, 1e300}, hi{-1e300, -1e300, -1e300};
  for (size_t i = 0; i < n; ++i) {
    float* v = &out.vertices[i * size_t(fpv)];
    for (int c = 0; c < 3; ++c) {
      v[c] = positions.get(i, c);
      // A NaN compares false with everything, so the min and max below would pass over it and
      // leave bounds that look valid.
      if (!std::isfinite(v[c])) throw Fail{QStringLiteral("a position is not finite")};
    }
    lo = {std::min(lo.x, double(v[0])), std::min(lo.y, double(v[1])), std::min(lo.z, double(v[2]))};
    hi = {std::max(hi.x, double(v[0])), std::max(hi.y, double(v[1])), std::max(hi.z, double(v[2]))};
    if (normals)
      for (int c = 0; c < 3; ++c) v[3 + c] = normals->get(i, c);
    if (colors) {
      for (int c = 0; c < 3; ++c) v[6 + c] = colors->get(i, c);
      v[9] = colors->components() == 4 ? colors->get(i, 3) : 1.0f;
    }
  }
  // Without vertices the bounds would stay at their inverted start values of 1e300 and -1e300.
  if (n == 0) lo = hi = {};
  out.boundsMin = lo;
  out.boundsMax = hi;
  if (!normals) {  // smooth normals from the faces
    for (size_t t = 0; t + 2 < out.indices.size(); t += 3) {
      const float* a = &out.vertices[out.indices[t] * size_t(fpv)];
      const float* b = &out.vertices[out.indices[t + 1] * size_t(fpv)];
      const float* c = &out.vertices[out.indices[t + 2] * size_t(fpv)];
      const Vec3 e1{b[0] - a[0], b[1] - a[1], b[2] - a[2]}, e2{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
      // Left unnormalised on purpose of weighting: its length is twice the triangle's area, so
      // large faces pull a shared vertex's normal more than small ones, and a triangle of no area
      // adds nothing.
      const Vec3 f = e1.cross(e2);
      for (quint32 k : {out.indices[t], out.indices[t + 1], out.indices[t + 2]}) {
        float* v = &out.vertices[k * size_t(fpv)];
        v[3] += float(f.x), v[4] += float(f.y), v[5] += float(f.z);
      }
    }
    for (size_t i = 0; i < n; ++i) {
      float* v = &out.vertices[i * size_t(fpv)];
      const Vec3 nn = Vec3{v[3], v[4], v[5]}.normalized();
      v[3] = float(nn.x), v[4] = float(nn.y), v[5] = float(nn.z);
    }
  }
  return out;
}

// A full matrix takes precedence over separate translation, rotation and scale. Any of those three
// that the node omits stays a default Mat4 in the product.
Mat4 localOf(const tinygltf::Node& node) {
  if (node.matrix.size() == 16) return Mat4::fromColumnMajor(node.matrix.data());
  Mat4 t, r, s;
  if (node.translation.size() == 3) t = Mat4::translate({node.translation[0], node.translation[1], node.translation[2]});
  if (node.rotation.size() == 4) {
    const auto& q = node.rotation;
    const double len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    // The quaternion is scaled to unit length first, and one of zero length is passed over to
    // avoid dividing by zero.
    if (len > 0) r = Mat4::rotation(q[0] / len, q[1] / len, q[2] / len, q[3] / len);
  }
  if (node.scale.size() == 3) s = Mat4::scale({node.scale[0], node.scale[1], node.scale[2]});
  // Scale applies first and translation last: with scale 2 and translation 5, x = 1 lands at 7,
  // not at 12.
  return t * r * s;
}

}  // namespace

GltfResult parseGlb(const QByteArray& bytes) {
  // The header takes 12 bytes and the first chunk's header 8, so anything shorter than 20 cannot
  // be a glTF binary.
  if (bytes.size() < 20 || !bytes.startsWith("glTF")) return GltfError{QStringLiteral("not a glTF binary")};
  tinygltf::TinyGLTF loader;
  loader.SetImageLoader(&ignoreImage, nullptr);
  tinygltf::Model model;
  std::string err, warn;
  const bool ok = loader.LoadBinaryFromMemory(&model, &err, &warn, reinterpret_cast<const unsigned char*>(bytes.constData()),
                                              unsigned(bytes.size()));
  if (!ok) return GltfError{QStringLiteral("unreadable glTF binary: ") + QString::fromStdString(err).trimmed()};
  try {
    auto file = std::make_shared<MeshFile>();
    // Sized up front because a node may list children that come later in the array, and their
    // parent is written before their own turn.
    file->nodes.resize(model.nodes.size());
    for (size_t i = 0; i < model.nodes.size(); ++i) {
      const auto& node = model.nodes[i];
      MeshNode& out = file->nodes[i];
      out.name = QString::fromStdString(node.name);
      out.local = localOf(node);
      for (int child : node.children) {
        if (child < 0 || child >= int(model.nodes.size()) || size_t(child) == i)
          return GltfError{QStringLiteral("node %1 has a bad child").arg(i)};
        // Also catches a child listed twice by the same node, since the first listing has already
        // set its parent.
        if (file->nodes[child].parent != -1) return GltfError{QStringLiteral("node %1 has two parents").arg(child)};
        file->nodes[child].parent = int(i);
      }
      if (node.mesh >= 0) {
        if (node.mesh >= int(model.meshes.size())) return GltfError{QStringLiteral("node %1 names a missing mesh").arg(i)};
        for (const auto& prim : model.meshes[node.mesh].primitives) {
          // Points, lines, strips and fans are skipped without an error; an unset mode of -1
          // counts as triangles. A mesh named by several nodes is converted again for each of
          // them.
          if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1) continue;
          out.primitives.push_back(primitiveOf(model, prim));
        }
      }
    }
    // A cycle would make some node its own ancestor.
    for (size_t i = 0; i < file->nodes.size(); ++i) {
      int p = file->nodes[i].parent;
      for (size_t steps = 0; p != -1; ++steps) {
        // A path without a cycle has fewer links than there are nodes, so a longer walk must be
        // going round. With three nodes in a ring, the walk ends when steps reaches 4.
        if (steps > file->nodes.size()) return GltfError{QStringLiteral("the node tree has a cycle")};
        p = file->nodes[p].parent;
      }
    }
    return std::shared_ptr<const MeshFile>(std::move(file));
  } catch (const Fail& f) {
    return GltfError{f.message};
  }
}

GltfResult readGlbFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return GltfError{QStringLiteral("cannot open ") + path};
  // If reading fails after the open, readAll gives an empty array, which parseGlb reports as not
  // being a glTF binary.
  return parseGlb(f.readAll());
}

QByteArray writeGlb(const MeshFile& file) {
  tinygltf::Model model;
  model.asset.version = "2.0";
  model.asset.generator = "Veltrisa";
  tinygltf::Buffer buffer;
  // Appends a block to the shared buffer and returns the index of its new view. The offset is
  // taken after the padding, so each view starts on a multiple of 4 as its 4-byte components need.
  auto addView = [&](const void* data, size_t bytes, int target) {
    while (buffer.data.size() % 4) buffer.data.push_back(0);
    tinygltf::BufferView v;
    v.buffer = 0;
    v.byteOffset = buffer.data.size();
    v.byteLength = bytes;
    v.target = target;
    const auto* p = static_cast<const unsigned char*>(data);
    buffer.data.insert(buffer.data.end(), p, p + bytes);
    model.bufferViews.push_back(v);
    return int(model.bufferViews.size() - 1);
  };
  tinygltf::Scene scene;
  for (size_t i = 0; i < file.nodes.size(); ++i) {
    const MeshNode& n = file.nodes[i];
    tinygltf::Node node;
    node.name = n.name.toStdString();
    // An exact comparison; an identity matrix is left out of the file, and localOf then finds no
    // matrix when reading it back.
    const bool identity = n.local.m == Mat4::identity().m;
    if (!identity) node.matrix.assign(n.local.m.begin(), n.local.m.end());
    if (!n.primitives.empty()) {
      tinygltf::Mesh mesh;
      for (const MeshPrimitive& p : n.primitives) {
        const int count = p.vertexCount();
        const int fpv = p.floatsPerVertex();
        std::vector<float> pos, nrm, col;
        for (int v = 0; v < count; ++v) {
          const float* s = &p.vertices[size_t(v) * size_t(fpv)];
          pos.insert(pos.end(), s, s + 3);
          nrm.insert(nrm.end(), s + 3, s + 6);
          if (p.hasColor) col.insert(col.end(), s + 6, s + 10);
        }
        tinygltf::Primitive prim;
        prim.mode = TINYGLTF_MODE_TRIANGLES;
        // Count is the number of vertices, not of floats, so data must hold exactly count elements
        // of the given type. Bounds are asked for with positions alone, where glTF requires them.
        auto addAccessor = [&](const std::vector<float>& data, int type, bool bounds) {
          tinygltf::Accessor a;
          a.bufferView = addView(data.data(), data.size() * 4, TINYGLTF_TARGET_ARRAY_BUFFER);
          a.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
          a.count = size_t(count);
          a.type = type;
          if (bounds) {
            a.minValues = {p.boundsMin.x, p.boundsMin.y, p.boundsMin.z};
            a.maxValues = {p.boundsMax.x, p.boundsMax.y, p.boundsMax.z};
          }
          model.accessors.push_back(a);
          return int(model.accessors.size() - 1);
        };
        prim.attributes["POSITION"] = addAccessor(pos, TINYGLTF_TYPE_VEC3, true);
        prim.attributes["NORMAL"] = addAccessor(nrm, TINYGLTF_TYPE_VEC3, false);
        // Colours are written with four components even if they were read with three; the alpha
        // filled in as 1 becomes part of the file.
        if (p.hasColor) prim.attributes["COLOR_0"] = addAccessor(col, TINYGLTF_TYPE_VEC4, false);
        tinygltf::Accessor ia;
        ia.bufferView = addView(p.indices.data(), p.indices.size() * 4, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
        ia.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
        ia.count = p.indices.size();
        ia.type = TINYGLTF_TYPE_SCALAR;
        model.accessors.push_back(ia);
        prim.indices = int(model.accessors.size() - 1);
        tinygltf::Material mat;
        mat.pbrMetallicRoughness.baseColorFactor.assign(p.material.baseColor.begin(), p.material.baseColor.end());
        mat.pbrMetallicRoughness.metallicFactor = p.material.metallic;
        mat.pbrMetallicRoughness.roughnessFactor = p.material.roughness;
        mat.emissiveFactor.assign(p.material.emissive.begin(), p.material.emissive.end());
        mat.alphaMode = p.material.blend ? "BLEND" : "OPAQUE";
        mat.doubleSided = p.material.doubleSided;
        // Each primitive gets a material entry of its own, even when several are equal, so the
        // index is simply that of the last one.
        model.materials.push_back(mat);
        prim.material = int(model.materials.size() - 1);
        mesh.primitives.push_back(prim);
      }
      model.meshes.push_back(mesh);
      node.mesh = int(model.meshes.size() - 1);
    }
    model.nodes.push_back(node);
  }
  // A second pass, because a parent may come after its child and must already be in model.nodes.
  // Parents -1, 0, 0 give node 0 the children 1 and 2 and leave it as the scene's only root.
  for (size_t i = 0; i < file.nodes.size(); ++i) {
    const int parent = file.nodes[i].parent;
    if (parent >= 0) model.nodes[parent].children.push_back(int(i));
    else scene.nodes.push_back(int(i));
  }
  model.scenes.push_back(scene);
  model.defaultScene = 0;
  // The views have named buffer 0 all along; it is added only now because this stores a copy,
  // which must contain the finished data.
  model.buffers.push_back(buffer);
  tinygltf::TinyGLTF writer;
  std::ostringstream out;
  // The last two arguments turn pretty printing off and choose the binary container.
  writer.WriteGltfSceneToStream(&model, out, false, true);
  const std::string s = out.str();
  // The length is passed explicitly because binary data can contain zero bytes, at which a plain C
  // string would end.
  return QByteArray(s.data(), qsizetype(s.size()));
}

}  // namespace veltrisa::render
