// model-preview: renders region model files the way the tool wrote them and saves a PNG.
//   model-preview --model DIR --region KEY[,KEY...] [--systems bone,muscle,...] [--side right|left|both]
//                 [--view front|back|right|left] [--out FILE.png] [--size WxH] [--zoom F]
// With more than one region the regions are placed by their descriptions' placements (the
// whole body); with one region it is shown in its own frame.
#include <tiny_gltf.h>

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickWindow>
#include <QTimer>
#include <QVector3D>
#include <QtQuick3D/QQuick3DGeometry>
#include <cstring>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <set>

namespace {

struct Options {
  QString modelDir, out = "preview.png", view = "front", side = "both";
  QStringList regions, systems{"bone", "muscle"};
  int width = 900, height = 1200;
  double zoom = 1.0;
};

// All parts of the chosen files in one vertex-coloured mesh.
class PreviewGeometry : public QQuick3DGeometry {
 public:
  bool load(const Options& o, QString* error) {
    std::vector<float> verts;  // x y z nx ny nz r g b a
    std::vector<quint32> idx;
    QVector3D lo(1e9, 1e9, 1e9), hi(-1e9, -1e9, -1e9);
    for (const QString& region : o.regions) {
      std::ifstream in((o.modelDir + "/" + region + ".json").toStdString());
      if (!in) return fail(error, "no description for " + region);
      nlohmann::json desc = nlohmann::json::parse(in, nullptr, false);
      if (desc.is_discarded()) return fail(error, "unreadable description of " + region);
      QVector3D shift;
      if (o.regions.size() > 1 && desc["placement"].is_array())
        shift = QVector3D(desc["placement"][12].get<float>(), desc["placement"][13].get<float>(),
                          desc["placement"][14].get<float>());
      std::map<std::string, std::string> sideOf;
      std::set<std::string> assets;
      for (auto& p : desc["parts"]) {
        if (!o.systems.contains(QString::fromStdString(p["system"].get<std::string>()))) continue;
        sideOf[p["id"].get<std::string>()] = p["side"].get<std::string>();
        assets.insert(p["asset"].get<std::string>());
      }
      if (o.systems.contains("attach")) assets.insert(region.toStdString() + "_attach");
      for (const std::string& asset : assets) {
        tinygltf::Model model;
        tinygltf::TinyGLTF loader;
        std::string err, warn;
        std::string file = (o.modelDir + "/").toStdString() + asset + ".glb";
        if (!loader.LoadBinaryFromFile(&model, &err, &warn, file)) return fail(error, QString::fromStdString(err));
        for (auto& node : model.nodes) {
          if (node.mesh < 0) continue;
          std::string part = node.name;
          if (part.rfind("att|", 0) == 0) part = part.substr(part.rfind('|') + 1);  // a patch: its bone
          auto side = sideOf.find(part);
          if (side == sideOf.end()) continue;
          if (o.side != "both" && side->second != "mid" && QString::fromStdString(side->second) != o.side) continue;
          for (auto& prim : model.meshes[std::size_t(node.mesh)].primitives) {
            const auto& pa = model.accessors[std::size_t(prim.attributes.at("POSITION"))];
            const auto& na = model.accessors[std::size_t(prim.attributes.at("NORMAL"))];
            const auto& ia = model.accessors[std::size_t(prim.indices)];
            auto data = [&](const tinygltf::Accessor& a) {
              const auto& v = model.bufferViews[std::size_t(a.bufferView)];
              return model.buffers[std::size_t(v.buffer)].data.data() + v.byteOffset + a.byteOffset;
            };
            const float* p = reinterpret_cast<const float*>(data(pa));
            const float* n = reinterpret_cast<const float*>(data(na));
            std::vector<double> c{0.8, 0.8, 0.8, 1.0};
            if (prim.material >= 0) c = model.materials[std::size_t(prim.material)].pbrMetallicRoughness.baseColorFactor;
            quint32 base = quint32(verts.size() / 10);
            for (std::size_t i = 0; i < pa.count; ++i) {
              QVector3D q(p[3 * i] + shift.x(), p[3 * i + 1] + shift.y(), p[3 * i + 2] + shift.z());
              lo = QVector3D(std::min(lo.x(), q.x()), std::min(lo.y(), q.y()), std::min(lo.z(), q.z()));
              hi = QVector3D(std::max(hi.x(), q.x()), std::max(hi.y(), q.y()), std::max(hi.z(), q.z()));
              verts.insert(verts.end(), {q.x(), q.y(), q.z(), n[3 * i], n[3 * i + 1], n[3 * i + 2], float(c[0]),
                                         float(c[1]), float(c[2]), 1.f});
            }
            const unsigned char* ib = data(ia);
            for (std::size_t i = 0; i < ia.count; ++i) {
              quint32 v = ia.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT
                              ? reinterpret_cast<const quint16*>(ib)[i]
                              : reinterpret_cast<const quint32*>(ib)[i];
              idx.push_back(base + v);
            }
          }
        }
      }
    }
    if (idx.empty()) return fail(error, "nothing to show");
    setVertexData(QByteArray(reinterpret_cast<const char*>(verts.data()), qsizetype(verts.size() * 4)));
    setIndexData(QByteArray(reinterpret_cast<const char*>(idx.data()), qsizetype(idx.size() * 4)));
    setStride(10 * 4);
    setPrimitiveType(PrimitiveType::Triangles);
    addAttribute(Attribute::PositionSemantic, 0, Attribute::F32Type);
    addAttribute(Attribute::NormalSemantic, 12, Attribute::F32Type);
    addAttribute(Attribute::ColorSemantic, 24, Attribute::F32Type);
    addAttribute(Attribute::IndexSemantic, 0, Attribute::U32Type);
    setBounds(lo, hi);
    lo_ = lo, hi_ = hi;
    update();
    return true;
  }
  QVector3D lo_, hi_;

 private:
  static bool fail(QString* e, const QString& m) {
    *e = m;
    return false;
  }
};

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  Options o;
  QStringList a = app.arguments();
  for (int i = 1; i + 1 < a.size(); i += 2) {
    if (a[i] == "--model") o.modelDir = a[i + 1];
    else if (a[i] == "--region") o.regions = a[i + 1].split(',');
    else if (a[i] == "--systems") o.systems = a[i + 1].split(',');
    else if (a[i] == "--side") o.side = a[i + 1];
    else if (a[i] == "--view") o.view = a[i + 1];
    else if (a[i] == "--out") o.out = a[i + 1];
    else if (a[i] == "--zoom") o.zoom = a[i + 1].toDouble();
    else if (a[i] == "--size") {
      auto wh = a[i + 1].split('x');
      o.width = wh.value(0).toInt(), o.height = wh.value(1).toInt();
    }
  }
  if (o.modelDir.isEmpty() || o.regions.isEmpty()) {
    std::cerr << "usage: model-preview --model DIR --region KEY[,KEY...] [--systems ...] [--side ...] "
                 "[--view ...] [--out FILE] [--size WxH] [--zoom F]\n";
    return 2;
  }
  auto* geometry = new PreviewGeometry;
  QString error;
  if (!geometry->load(o, &error)) {
    std::cerr << "model-preview: " << error.toStdString() << "\n";
    return 1;
  }
  QVector3D c = (geometry->lo_ + geometry->hi_) / 2, ext = geometry->hi_ - geometry->lo_;
  double fit = std::max(double(ext.y()), double(std::max(ext.x(), ext.z())) * o.height / o.width);
  double dist = fit / 2 / std::tan(15.0 * M_PI / 180.0) * 1.08 / o.zoom;
  QVector3D dir(0, 0, 1);
  if (o.view == "back") dir = QVector3D(0, 0, -1);
  else if (o.view == "right") dir = QVector3D(-1, 0, 0);
  else if (o.view == "left") dir = QVector3D(1, 0, 0);
  QQmlApplicationEngine engine;
  engine.rootContext()->setContextProperty("previewGeometry", geometry);
  engine.rootContext()->setContextProperty("cameraPos", c + dir * float(dist));
  engine.rootContext()->setContextProperty("cameraTarget", c);
  engine.rootContext()->setContextProperty("viewWidth", o.width);
  engine.rootContext()->setContextProperty("viewHeight", o.height);
  engine.load(QUrl("qrc:/preview/Preview.qml"));
  if (engine.rootObjects().isEmpty()) return 1;
  auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
  QTimer::singleShot(2500, [&] {
    QImage img = window->grabWindow();
    bool ok = img.save(o.out);
    std::cout << (ok ? "wrote " : "cannot write ") << o.out.toStdString() << "\n";
    app.exit(ok ? 0 : 1);
  });
  return app.exec();
}
