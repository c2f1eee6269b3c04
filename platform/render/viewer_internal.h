#pragma once
// Helpers shared by the viewer's source files (not part of the renderer's interface).
#include <QObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <functional>

namespace veltrisa::render::detail {

// A local path from a path or a file:// URI.
QString localPathOf(const QString& pathOrUri);
// A number as QML source text.
QString num(double v);
// Sets an enumeration property by its key name ("Blend", "SkyBoxCubeMap").
void setEnum(QObject* o, const char* prop, const char* key);
// Empties an object property (a texture, a material): a null of the property's own type,
// since a null QObject* is refused by a property typed as a subclass pointer.
void clearObjectProperty(QObject* o, const char* prop);
// Calls `done` on the UI thread once the window has synchronised and drawn a frame that
// began after this call (or has gone); never if `context` has gone by then.
void afterNextFrame(QQuickWindow* window, QObject* context, std::function<void()> done);
// Takes a viewer's view out of its window and deletes it once no frame of that window can
// still be drawing it.
void retireView(QQuickItem* root, QQuickWindow* window);

}  // namespace veltrisa::render::detail
