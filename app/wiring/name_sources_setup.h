#pragma once

namespace veltrisa {
// Connects the display-name helpers to the current catalog and the content translations.
void installAppNameSources();
}  // namespace veltrisa
