#include "app/atlas/entry_routes.h"

#include "app/shell/root_navigator.h"

namespace veltrisa {

QString entryRoute(SearchCategory category) {
  switch (category) {
    case SearchCategory::condition: return QStringLiteral("condition");
    case SearchCategory::muscle: return QStringLiteral("muscle");
    case SearchCategory::bone: return QStringLiteral("bone");
    case SearchCategory::structure: return QStringLiteral("structure");
    case SearchCategory::detail: return QStringLiteral("detail-structure");
    case SearchCategory::animal: return QStringLiteral("animal-structure");
  }
  return {};
}

void openEntryPage(SearchCategory category, const QString& id, bool wide,
                   const std::function<void(const QString&)>& onSelect) {
  if (category == SearchCategory::muscle && wide && onSelect) {
    onSelect(id);
    return;
  }
  pushNamedRoute(entryRoute(category), {{QStringLiteral("itemId"), id}});
}

void pushNamedRoute(const QString& route, const QVariantMap& arguments) {
  // The navigator logs a route it has no screen for and answers false.
  RootNavigator::instance().push(route, arguments);
}

}  // namespace veltrisa
