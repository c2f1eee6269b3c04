#pragma once
// How the lists of the app open what they list: by route name through the screen table,
// and a muscle beside the list in a wide window.
#include <QString>
#include <QVariantMap>
#include <functional>

#include "app/atlas/search_index.h"

namespace veltrisa {

// A window at least this wide splits a list page into the list and a detail pane.
inline constexpr double kWideLayoutWidth = 900;
inline bool isWideLayout(double width) { return width >= kWideLayoutWidth; }

// The route of an entry's page ("muscle", "bone", "structure", "condition",
// "detail-structure", "animal-structure").
QString entryRoute(SearchCategory category);

// Opens the entry's page. A muscle in a wide window is handed to `onSelect` (the list shows
// it beside itself); everything else is pushed as a page with the entry's id as "itemId".
void openEntryPage(SearchCategory category, const QString& id, bool wide,
                   const std::function<void(const QString&)>& onSelect = {});

// Pushes a route of the screen table; a route the table lacks is refused with a log line.
void pushNamedRoute(const QString& route, const QVariantMap& arguments = {});

}  // namespace veltrisa
