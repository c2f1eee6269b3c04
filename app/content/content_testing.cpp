#include "app/content/content_testing.h"

#include "app/content/body_catalog.h"
#include "app/content/condition_catalog.h"
#include "app/content/content_json.h"
#include "app/content/course_catalog.h"
#include "app/content/detail_catalog.h"
#include "app/content/landmark_catalog.h"
#include "app/content/structure_catalog.h"

namespace veltrisa::content {
void resetAnimalContent();  // animal_content.cpp
}

namespace veltrisa::content::testing {

void resetContent() {
  BodyCatalog::publish(nullptr);
  StructureCatalog::publish(nullptr);
  LandmarkCatalog::publish(nullptr);
  ConditionCatalog::publish(nullptr);
  DetailCatalog::publish(nullptr);
  CourseCatalog::publish(nullptr);
  resetAnimalContent();
  clearAssetTextCache();
}

}  // namespace veltrisa::content::testing
