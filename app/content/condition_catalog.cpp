/*
 * Reads the conditions document into Condition records, indexes them by id and publishes the
 * finished catalog through one process-wide pointer. ConditionCatalog::read calls readCondition
 * for each entry of the list, and the loader gets the result through builtCatalog. Bad content
 * throws with the path of the value at fault, and the loader turns that into a failed future. The
 * lookups by muscle, bone or structure scan the records in file order and return borrowed
 * pointers.
 */
#include "app/content/condition_catalog.h"

#include "app/content/catalog_builds.h"
#include "app/shell/async.h"

namespace veltrisa::content {
namespace {
const ConditionCatalog*& slot() {
  static const ConditionCatalog* published = nullptr;
  return published;
}

template <typename Pick>
std::vector<const Condition*> where(const std::vector<std::shared_ptr<const Condition>>& all, Pick pick) {
  std::vector<const Condition*> out;
  for (const auto& c : all)
    if (pick(*c)) out.push_back(c.get());
  return out;
}
}  // namespace

const ConditionCatalog* ConditionCatalog::instance() { return slot(); }
void ConditionCatalog::publish(const ConditionCatalog* catalog) { slot() = catalog; }

Condition readCondition(const Json& o, const Where& w) {
  if (!o.is_object()) w.fail(QStringLiteral("expected a condition object"));
  Condition c;
  c.id = text(o, "id", w);
  c.name = text(o, "name", w);
  c.synonyms = texts(o, "synonyms", w);
  c.area = text(o, "area", w);
  // The view is optional: when absent or null the record keeps its anterior default, while an
  // unknown word is an error reported at a path such as conditions[2].view.
  if (auto view = optText(o, "view", w)) {
    auto v = parseEnum<ViewDir>(*view);
    if (!v) w.key("view").fail(QStringLiteral("unknown view \"") + *view + '"');
    c.view = *v;
  }
  c.summary = text(o, "summary", w);
  c.muscles = texts(o, "muscles", w);
  c.bones = texts(o, "bones", w);
  c.structures = texts(o, "structures", w);
  const Json& landmarks = list(o, "landmarks", w);
  for (std::size_t i = 0; i < landmarks.size(); ++i) {
    const Where lw = w.key("landmarks").index(i);
    c.landmarks.emplace_back(text(landmarks[i], "bone", lw), text(landmarks[i], "name", lw));
  }
  c.symptoms = texts(o, "symptoms", w);
  c.causes = texts(o, "causes", w);
  c.assessment = texts(o, "assessment", w);
  c.management = texts(o, "management", w);
  c.stretch = texts(o, "stretch", w);
  c.strengthen = texts(o, "strengthen", w);
  c.redFlags = texts(o, "redFlags", w);
  c.pending = isReviewValue(o, "pending");
  return c;
}

ConditionCatalog ConditionCatalog::read(const Json& doc, const QString& file) {
  Where root(file);
  ConditionCatalog cat;
  const Json& items = list(doc, "conditions", root);
  for (std::size_t i = 0; i < items.size(); ++i)
    cat.conditions_.push_back(std::make_shared<const Condition>(readCondition(items[i], root.key("conditions").index(i))));
  // The area list is read on its own; a condition's area is not checked against it.
  cat.areas_ = texts(doc, "areas", root);
  checkStatus(doc, root);
  // The index holds bare pointers to heap records, so it stays right when cat is moved out to the
  // caller. With a repeated id the later record wins here, while conditions_ keeps both.
  for (const auto& c : cat.conditions_) cat.byId_.insert(c->id, c.get());
  return cat;
}

std::vector<const Condition*> ConditionCatalog::forMuscle(const QString& id) const {
  return where(conditions_, [&](const Condition& c) { return c.muscles.contains(id); });
}
std::vector<const Condition*> ConditionCatalog::forBone(const QString& id) const {
  return where(conditions_, [&](const Condition& c) { return c.bones.contains(id); });
}
std::vector<const Condition*> ConditionCatalog::forStructure(const QString& id) const {
  return where(conditions_, [&](const Condition& c) { return c.structures.contains(id); });
}

QFuture<void> loadConditionCatalog() {
  if (ConditionCatalog::instance()) return async::ready();
  try {
    // builtCatalog throws before publish is reached, so after a failure instance() is still null
    // and a later call tries again. release() keeps the published catalog alive once the
    // unique_ptr is gone.
    ConditionCatalog::publish(builtCatalog<ConditionCatalog>().release());
    return async::ready();
  } catch (const std::exception& e) {
    return async::failed(QString::fromUtf8(e.what()));
  }
}

}  // namespace veltrisa::content
