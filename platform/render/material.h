#pragma once
// Materials of the renderer. A compiled material comes from one of our material files (a
// small text description: parameters with defaults, blending, culling and the shader
// sources); an instance of it, or of the standard lit material, is what a renderable
// draws with. Parameters are set by name with one, three or four numbers.
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVector4D>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace veltrisa::render {

struct MaterialParam {
  QString name;
  int size = 1;  // 1, 3 or 4 numbers
  QVector4D value;
};

// A parsed material file; immutable.
struct MaterialDescription {
  QString name;
  bool blended = false;
  bool twoSided = false;
  std::vector<MaterialParam> params;
  QString vertexShader;    // may be empty
  QString fragmentShader;  // never empty
  const MaterialParam* param(const QString& n) const;
};

struct MaterialFileError {
  QString message;
};

// Reads a material file's bytes. An empty file, a file that is not one of ours or one
// without a fragment shader is an error.
std::variant<MaterialDescription, MaterialFileError> parseMaterialFile(const QByteArray& bytes);

// A compiled material of one viewer (its shaders written where the renderer reads them).
class Material {
 public:
  const MaterialDescription& description() const { return desc_; }
  const QString& qmlSource() const { return qml_; }
  bool destroyed() const { return destroyed_; }

 private:
  friend class Viewer;
  MaterialDescription desc_;
  QString qml_;
  bool destroyed_ = false;
};

// One material instance: the renderer's material object and its parameter values.
class MaterialInstance {
 public:
  enum class Kind { standard, custom };
  Kind kind() const { return kind_; }
  bool blended() const { return blended_; }
  void setFloat(const QString& name, double v);
  void setFloat3(const QString& name, double x, double y, double z);
  void setFloat4(const QString& name, double x, double y, double z, double w);
  // The last value set (or the default) of a parameter; none for an unknown name.
  std::optional<QVector4D> param(const QString& name) const;
  QObject* object() const { return object_; }
  const Material* material() const { return material_; }
  // Whether every parameter still has the value it was made with.
  bool pristine() const { return values_ == pristine_; }

 private:
  friend class Viewer;
  void apply(const QString& name, int size, const QVector4D& v);
  Kind kind_ = Kind::standard;
  bool blended_ = false;
  QPointer<QObject> object_;
  const Material* material_ = nullptr;
  QHash<QString, QVector4D> values_;
  QHash<QString, QVector4D> pristine_;
  std::function<void()> changed_;  // after a parameter is set
};

}  // namespace veltrisa::render
