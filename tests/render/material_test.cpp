// Our material files: the shipped ones read, broken ones are refused with a reason, and
// named parameters reach the instances.
#include <gtest/gtest.h>

#include <QFile>

#include "platform/files/paths.h"
#include "platform/render/material.h"
#include "platform/render/viewer.h"
#include "render/scene_window.h"

namespace veltrisa::render {
namespace {

// Each name must match three things: the file's base name, the name written inside it, and a
// material whose baseColorFactor has four components.
TEST(MaterialFile, TheShippedMaterialsReadWithTheirParameters) {
  for (const char* name : {"highlight", "section", "section_vc"}) {
    QFile f(paths::assetPath(QStringLiteral("materials/%1.filamat").arg(QLatin1String(name))));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    const auto r = parseMaterialFile(f.readAll());
    // This has to stop the test on a parse error, since std::get on the other alternative would
    // throw.
    ASSERT_TRUE(std::holds_alternative<MaterialDescription>(r)) << name;
    const auto& d = std::get<MaterialDescription>(r);
    EXPECT_EQ(d.name, QLatin1String(name));
    EXPECT_EQ(d.param(QStringLiteral("baseColorFactor"))->size, 4);
  }
}

TEST(MaterialFile, EmptyForeignAndBrokenFilesAreErrors) {
  // In order: empty, only whitespace, the start of a binary model, a float2 parameter, a float
  // whose default is not a number, and a header with no fragment section.
  const char* cases[] = {"", "   \n", "glTF\x02\x00", "#veltrisa-material 1\n#name x\n#param float2 a 1 2\n#fragment\nvoid MAIN(){}\n",
                         "#veltrisa-material 1\n#name x\n#param float a z\n#fragment\nvoid MAIN(){}\n",
                         "#veltrisa-material 1\n#name x\n"};
  // QByteArray measures a plain char pointer up to its first zero byte, so the binary case arrives
  // as five bytes, "glTF" and 0x02.
  for (const char* c : cases) EXPECT_TRUE(std::holds_alternative<MaterialFileError>(parseMaterialFile(QByteArray(c)))) << c;
}

TEST(MaterialFile, InstancesTakeParametersByName) {
  testing::SceneWindow win;
  Viewer* v = Viewer::create(win.host(), {}, win.host());
  ASSERT_TRUE(veltrisa::testing::waitUntil([&] { return v->ready(); }));
  QFile f(paths::assetPath(QStringLiteral("materials/highlight.filamat")));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  auto m = v->createMaterial(f.readAll());
  ASSERT_TRUE(std::holds_alternative<std::shared_ptr<Material>>(m));
  MaterialInstance* i = v->createInstance(std::get<std::shared_ptr<Material>>(m));
  ASSERT_NE(i->object(), nullptr);
  i->setFloat(QStringLiteral("rimPower"), 4);
  i->setFloat3(QStringLiteral("rimColor"), 1, 0.5, 0);
  // Read from the QML object itself, which shows the setter reached it; the next check reads back
  // through the instance. 0.5 is exact in a float, so plain equality holds there.
  EXPECT_DOUBLE_EQ(i->object()->property("rimPower").toDouble(), 4);
  EXPECT_EQ(i->param(QStringLiteral("rimColor"))->y(), 0.5f);
  EXPECT_TRUE(std::holds_alternative<QString>(v->createMaterial(QByteArray())));
  MaterialInstance* s = v->createStandardInstance(true);
  // The standard material exposes this parameter as baseColor. The tolerance allows for rounded
  // colour channels: in 8 bits, 0.16 becomes 41/255, about 0.161.
  s->setFloat4(QStringLiteral("baseColorFactor"), 1, 0, 0, 0.16);
  EXPECT_NEAR(s->object()->property("baseColor").value<QColor>().alphaF(), 0.16, 0.01);
}

}  // namespace
}  // namespace veltrisa::render
