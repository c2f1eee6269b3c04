#pragma once
// For tests only: forgets every published content catalog and cached bundle text, so that
// a test can load another bundle. The old catalogs are left alive (readers may still hold
// them), as catalogs are never freed.
namespace veltrisa::content::testing {

void resetContent();

}  // namespace veltrisa::content::testing
