#pragma once
// The scene parts that stand for a selected part: all the model parts of its muscle, else of
// its bone, else of its structure record; the part alone when it belongs to none (or the
// body catalog has not loaded).
#include <QString>
#include <set>

namespace veltrisa {

std::set<QString> scenePartNodes(const QString& partId);

}  // namespace veltrisa
