#pragma once
// The hooks that connect the rooms: what each lower room asks of the higher ones is handed
// to it here, once, before the first screen.
namespace veltrisa {

// Installs every hook: display names over the catalogs and the content translation, the
// language's content tables, the tab shell's intent source, the screen routes and tab pages.
// Safe to call again (each hook is replaced, not added).
void installAppWiring();

}  // namespace veltrisa
