// The openers of the link router, one per kind of link that this build can open.
#include <QString>

#include "app/assignments/assignment_rules.h"
#include "app/atlas/shared_view.h"
#include "app/content/body_catalog.h"
#include "app/shell/link_router.h"
#include "app/shell/root_navigator.h"
#include "app/userdata/body_sex_store.h"

namespace veltrisa {

// A shared view opens a full-screen atlas on it, with what school mode hides taken out.
QString openSharedViewLink(const ojson& object) {
  const KnownPartTest known = [](const QString& id) {
    const auto* body = content::BodyCatalog::instance();
    return body && body->isKnownPart(id);
  };
  SharedView view = SharedView::fromJson(object, known);
  const SchoolModeStore& school = SchoolModeStore::instance();
  if (school.enabled()) view = schoolFilterView(view, [&school](const QString& id) { return school.hidesScenePart(id); });
  RootNavigator::instance().pushRoute(QStringLiteral("shared-view"),
                                      {{QStringLiteral("sharedView"), QString::fromStdString(view.toJson().dump())}});
  return QStringLiteral("view");
}

void installLinkOpeners() {
  setLinkKindOpener(LinkKind::view, &openSharedViewLink);
  setLinkKindOpener(LinkKind::assignment, &openAssignmentLinkObject);
  setLinkKindOpener(LinkKind::results, &openResultsLinkObject);
}

}  // namespace veltrisa
