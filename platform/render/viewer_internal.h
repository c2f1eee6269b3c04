#pragma once
// Helpers shared by the viewer's source files (not part of the renderer's interface).
#include <QObject>
#include <QString>

namespace veltrisa::render::detail {

// A local path from a path or a file:// URI.
QString localPathOf(const QString& pathOrUri);
// A number as QML source text.
QString num(double v);
// Sets an enumeration property by its key name ("Blend", "SkyBoxCubeMap").
void setEnum(QObject* o, const char* prop, const char* key);

}  // namespace veltrisa::render::detail
