#pragma once
// One line per event, "Component: message", the way every part of the app logs.
#include <QString>
#include <functional>

namespace veltrisa::log {

// Writes "<component>: <message>" as one debug line.
void line(const QString& component, const QString& message);
// Writes the text as it stands (for messages that carry their own prefix).
void raw(const QString& text);

// Tests capture what is logged; an empty sink restores the default output.
using Sink = std::function<void(const QString&)>;
void setSink(Sink sink);

}  // namespace veltrisa::log
