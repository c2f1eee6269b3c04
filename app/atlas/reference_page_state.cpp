/*
 * Holds what the reference pages share, along with helpers for translated names and pills. A new
 * id or a language change leads to refresh(), which clears the fields and lets the subclass fill
 * them through rebuild(). Its result decides found(), and the bookmark and report actions do
 * nothing until that is true.
 */
#include "app/atlas/reference_page_state.h"

#include "app/content/condition_catalog.h"
#include "app/shell/content_i18n.h"
#include "app/shell/language_settings.h"
#include "app/userdata/notes_store.h"

namespace veltrisa {

QString termName(const QString& english) { return ContentI18n::instance().translateText(english); }

QVariantMap pillOf(const QString& label, const QString& route, const QString& itemId, const QString& background,
                   const QString& text) {
  return {{QStringLiteral("label"), label},
          {QStringLiteral("route"), route},
          {QStringLiteral("itemId"), itemId},
          {QStringLiteral("background"), background},
          {QStringLiteral("textColor"), text}};
}

QVariantList relatedConditionPills(const QString& muscleId, const QString& boneId, const QString& structureId) {
  const auto* catalog = content::ConditionCatalog::instance();
  if (!catalog) return {};
  std::vector<const content::Condition*> list;
  // Only the first id that is not empty counts, in the order muscle, bone, structure; the others
  // are ignored.
  if (!muscleId.isEmpty()) list = catalog->forMuscle(muscleId);
  else if (!boneId.isEmpty()) list = catalog->forBone(boneId);
  else if (!structureId.isEmpty()) list = catalog->forStructure(structureId);
  QVariantList out;
  for (const content::Condition* c : list)
    out.push_back(pillOf(termName(c->name), QStringLiteral("condition"), c->id, QStringLiteral("#ECE8E0"),
                         QStringLiteral("#15202B")));
  return out;
}

QString currentLocaleName() {
  const CatalogRef c = catalogOf();
  // Falls back to English while no catalog is available.
  return c ? c->localeName() : QStringLiteral("en");
}

// The constructor does not call refresh(), because rebuild() is pure virtual and the subclass does
// not exist yet. A change in the notes store only announces the bookmark and does not rebuild the
// entry.
ReferencePageState::ReferencePageState(QObject* parent) : QObject(parent) {
  connect(&NotesStore::instance(), &NotesStore::changed, this, &ReferencePageState::bookmarkChanged);
  connect(&ContentI18n::instance(), &ContentI18n::changed, this, &ReferencePageState::refresh);
  connect(&LanguageSettings::instance(), &LanguageSettings::changed, this, &ReferencePageState::refresh);
}

void ReferencePageState::setItemId(const QString& id) {
  // The same id is looked up again if it was not found before, so a failed lookup can be repeated.
  if (id == itemId_ && found_) return;
  itemId_ = id;
  refresh();
}

void ReferencePageState::refresh() {
  // Cleared here so that a subclass need only set the fields its entry has, and nothing remains of
  // the previous one.
  overline_.clear();
  title_.clear();
  latin_.clear();
  reviewNote_.clear();
  related_.clear();
  // An empty id never reaches rebuild(). While rebuild() runs, found_ still holds the previous
  // result.
  found_ = !itemId_.isEmpty() && rebuild();
  emit changed();
  emit bookmarkChanged();
}

QString ReferencePageState::reviewed(bool pending) {
  const CatalogRef c = catalogOf();
  return pending ? c->cardNotYetReviewed() : c->cardReviewedByClinicians();
}

bool ReferencePageState::bookmarked() const {
  return found_ && canBookmark() && NotesStore::instance().isBookmarked(itemId_);
}

void ReferencePageState::toggleBookmark() {
  if (found_ && canBookmark()) NotesStore::instance().toggleBookmark(itemId_);
}

void ReferencePageState::reportError() const {
  if (found_) sendContentErrorReport(report());
}

}  // namespace veltrisa
