/*
 * Reads material descriptions from text and carries parameter changes to the renderer's object.
 * parseMaterialFile goes through the lines once, filling the description from the header lines
 * until a section marker, then collecting shader source. The setters pad their numbers to four and
 * all go through apply, which stores the value, calls the change callback and then sets the
 * object's property. MaterialInstance::param answers from the stored values, so it does not need
 * the object.
 */
#include "platform/render/material.h"

#include <QColor>
#include <QStringList>
#include <QVector3D>
#include <cmath>

#include "platform/render/viewer.h"

namespace veltrisa::render {

// With duplicate names the first one wins. The pointer leads into params, so it is valid only
// while that vector is unchanged.
const MaterialParam* MaterialDescription::param(const QString& n) const {
  for (const auto& p : params)
    if (p.name == n) return &p;
  return nullptr;
}

// A material file is text:
//   #veltrisa-material 1
//   #name highlight
//   #blend opaque|blended
//   #cull back|none
//   #param float4 baseColorFactor 1 1 1 1
//   #vertex            (optional; the lines up to the next section are its source)
//   #fragment          (required)
std::variant<MaterialDescription, MaterialFileError> parseMaterialFile(const QByteArray& bytes) {
  if (bytes.trimmed().isEmpty()) return MaterialFileError{QStringLiteral("the material file is empty")};
  const QString text = QString::fromUtf8(bytes);
  QStringList lines = text.split(QLatin1Char('\n'));
  if (lines.isEmpty() || lines.front().trimmed() != QLatin1String("#veltrisa-material 1"))
    return MaterialFileError{QStringLiteral("not a material file of this app")};
  MaterialDescription d;
  // Null while header lines are read. Once a marker has set it, it does not go back to null, so
  // parameters have to come before the first section.
  QString* section = nullptr;
  for (int i = 1; i < lines.size(); ++i) {
    const QString& raw = lines[i];
    const QString line = raw.trimmed();
    if (line == QLatin1String("#vertex")) {
      section = &d.vertexShader;
      continue;
    }
    if (line == QLatin1String("#fragment")) {
      section = &d.fragmentShader;
      continue;
    }
    // Source lines are kept untrimmed and unchecked, so shader directives that start with # pass
    // through. Only the two markers above are still recognised here.
    if (section) {
      *section += raw + QLatin1Char('\n');
      continue;
    }
    if (line.isEmpty()) continue;
    // The line is not empty, so there is a first word. A known keyword with the wrong number of
    // words matches no branch below and ends as an unknown line.
    const QStringList w = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (w[0] == QLatin1String("#name") && w.size() == 2) d.name = w[1];
    else if (w[0] == QLatin1String("#blend") && w.size() == 2) d.blended = w[1] == QLatin1String("blended");
    else if (w[0] == QLatin1String("#cull") && w.size() == 2) d.twoSided = w[1] == QLatin1String("none");
    else if (w[0] == QLatin1String("#param") && w.size() >= 3) {
      MaterialParam p;
      p.name = w[2];
      if (w[1] == QLatin1String("float")) p.size = 1;
      else if (w[1] == QLatin1String("float3")) p.size = 3;
      else if (w[1] == QLatin1String("float4")) p.size = 4;
      else return MaterialFileError{QStringLiteral("unknown parameter type ") + w[1]};
      // Either no default at all, which leaves zeros, or exactly as many numbers as the type has:
      // "#param float3 tint 1 0 0" is 3 + 3 words.
      if (w.size() != 3 && w.size() != 3 + p.size)
        return MaterialFileError{QStringLiteral("bad default of parameter ") + p.name};
      float v[4] = {0, 0, 0, 0};
      for (int k = 0; k + 3 < w.size(); ++k) {
        bool ok = false;
        v[k] = w[3 + k].toFloat(&ok);
        if (!ok) return MaterialFileError{QStringLiteral("bad default of parameter ") + p.name};
      }
      p.value = QVector4D(v[0], v[1], v[2], v[3]);
      d.params.push_back(p);
    } else {
      return MaterialFileError{QStringLiteral("unknown line in the material file: ") + line};
    }
  }
  // Checked only after the loop because the sections and header lines have no fixed order among
  // themselves that would show earlier what is absent.
  if (d.fragmentShader.trimmed().isEmpty()) return MaterialFileError{QStringLiteral("the material has no fragment shader")};
  if (d.name.isEmpty()) return MaterialFileError{QStringLiteral("the material has no name")};
  return d;
}

void MaterialInstance::setFloat(const QString& name, double v) { apply(name, 1, QVector4D(float(v), 0, 0, 0)); }
void MaterialInstance::setFloat3(const QString& name, double x, double y, double z) {
  apply(name, 3, QVector4D(float(x), float(y), float(z), 0));
}
void MaterialInstance::setFloat4(const QString& name, double x, double y, double z, double w) {
  apply(name, 4, QVector4D(float(x), float(y), float(z), float(w)));
}

std::optional<QVector4D> MaterialInstance::param(const QString& name) const {
  if (auto it = values_.find(name); it != values_.end()) return *it;
  return std::nullopt;
}

void MaterialInstance::apply(const QString& name, int size, const QVector4D& v) {
  // Stored before anything else, so the callback sees the new value through param, and the value
  // is kept even without an object.
  values_[name] = v;
  if (changed_) changed_();
  // Tested after the callback because the guarded pointer turns null when the object is destroyed,
  // which could happen during that call.
  if (!object_) return;
  if (kind_ == Kind::standard) {
    if (name == QLatin1String("baseColorFactor")) {
      // The factors are linear but a QColor here is sRGB, so the three colour channels are
      // converted. Alpha is not a colour and is only clamped; three numbers mean fully opaque.
      QColor c = QColor::fromRgbF(float(linearToSrgb(v.x())), float(linearToSrgb(v.y())), float(linearToSrgb(v.z())),
                                  size == 4 ? std::clamp(v.w(), 0.0f, 1.0f) : 1.0f);
      object_->setProperty("baseColor", c);
      if (blended_) object_->setProperty("opacity", 1.0);
    } else if (name == QLatin1String("roughnessFactor")) {
      object_->setProperty("roughness", v.x());
    } else if (name == QLatin1String("metallicFactor")) {
      object_->setProperty("metalness", v.x());
    } else if (name == QLatin1String("emissive")) {
      // This property takes linear numbers, so there is no conversion as for the base colour.
      object_->setProperty("emissiveFactor", QVector3D(v.x(), v.y(), v.z()));
    }
    return;
  }
  const QByteArray prop = name.toUtf8();
  // Without this test, setProperty would add a dynamic property to the object under the unknown
  // name.
  if (object_->metaObject()->indexOfProperty(prop.constData()) < 0) return;  // not a uniform of this material
  if (size == 1) object_->setProperty(prop.constData(), double(v.x()));
  else if (size == 3) object_->setProperty(prop.constData(), QVector3D(v.x(), v.y(), v.z()));
  else object_->setProperty(prop.constData(), v);
}

}  // namespace veltrisa::render
