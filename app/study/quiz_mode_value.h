#pragma once
// A quiz mode handed to a quiz page from QML or a route: its name ("name", "find", "type")
// or its number. Nothing for any other value.
#include <QVariant>
#include <optional>

#include "app/shell/enums.h"

namespace veltrisa {

inline std::optional<int> quizModeValueOf(const QVariant& mode) {
  if (mode.typeId() == QMetaType::QString) {
    if (const auto m = parseEnum<QuizMode>(mode.toString())) return int(*m);
    return std::nullopt;
  }
  bool ok = false;
  const int v = mode.toInt(&ok);
  return ok ? std::optional<int>(v) : std::nullopt;
}

}  // namespace veltrisa
