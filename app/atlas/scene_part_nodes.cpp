#include "app/atlas/scene_part_nodes.h"

#include "app/content/body_catalog.h"
#include "app/content/structure_catalog.h"

namespace veltrisa {

std::set<QString> scenePartNodes(const QString& partId) {
  const content::BodyCatalog* body = content::BodyCatalog::instance();
  const content::ModelPart* part = body ? body->part(partId) : nullptr;
  if (!part) return {partId};
  std::set<QString> out;
  if (part->muscle) {
    for (const content::ModelPart* p : part->muscle->parts) out.insert(p->id);
  } else if (part->bone) {
    for (const content::ModelPart* p : part->bone->parts) out.insert(p->id);
  } else if (part->structure) {
    for (const content::ModelPart* p : body->partList())
      if (p->structure == part->structure) out.insert(p->id);
  }
  out.insert(partId);
  return out;
}

}  // namespace veltrisa
