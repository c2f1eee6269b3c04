#include "app/content/structure_catalog.h"

#include "app/shell/async.h"

namespace veltrisa::content {
namespace {
const StructureCatalog*& slot() {
  static const StructureCatalog* published = nullptr;
  return published;
}
}  // namespace

const StructureCatalog* StructureCatalog::instance() { return slot(); }
void StructureCatalog::publish(const StructureCatalog* catalog) { slot() = catalog; }

const StructureCatalog& StructureCatalog::orThrow() {
  if (!slot()) throw ContentError("the structures catalog is not loaded");
  return *slot();
}
const StructureCatalog& structureCatalogOrThrow() { return StructureCatalog::orThrow(); }

StructureCatalog StructureCatalog::read(const Json& doc, const QString& file) {
  Where root(file);
  StructureCatalog cat;
  const Json& items = list(doc, "structures", root);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Where w = root.key("structures").index(i);
    const Json& o = items[i];
    if (!o.is_object()) w.fail(QStringLiteral("expected a structure object"));
    auto s = std::make_shared<Structure>();
    s->id = text(o, "id", w);
    s->name = text(o, "name", w);
    s->latin = textOr(o, "latin", QString(), w);
    s->system = text(o, "system", w);
    s->group = text(o, "group", w);
    for (const QString& m : texts(o, "match", w)) s->match << m.toLower();
    s->summary = text(o, "summary", w);
    const Json& facts = list(o, "facts", w);
    for (std::size_t k = 0; k < facts.size(); ++k) {
      const Where fw = w.key("facts").index(k);
      s->facts.push_back({text(facts[k], "label", fw), text(facts[k], "text", fw)});
    }
    s->clinical = optText(o, "clinical", w);
    s->sex = optText(o, "sex", w);
    s->shown = optBoolean(o, "shown", w).value_or(true);
    s->pending = isReviewValue(o, "pending");
    cat.structures_.push_back(std::move(s));
  }
  checkStatus(doc, root);
  for (const auto& s : cat.structures_) cat.byId_.insert(s->id, s.get());
  return cat;
}

const Structure* StructureCatalog::byId(const QString& id) const { return byId_.value(id, nullptr); }

const Structure* StructureCatalog::matchPart(const QString& text, const QString& systemKey) const {
  const QString name = text.toLower();
  std::vector<const Structure*> considered;
  for (const auto& s : structures_)
    if (s->system == systemKey) considered.push_back(s.get());
  const int at = longestMatch(name, considered, [](const Structure* s) -> const QStringList& { return s->match; });
  return at < 0 ? nullptr : considered[std::size_t(at)];
}

QFuture<void> loadStructureCatalog() {
  if (StructureCatalog::instance()) return async::ready();
  try {
    const QString file = QStringLiteral("content/structures.json");
    auto* cat = new StructureCatalog(StructureCatalog::read(assetObject(file), file));
    StructureCatalog::publish(cat);
    return async::ready();
  } catch (const std::exception& e) {
    return async::failed(QString::fromUtf8(e.what()));
  }
}

}  // namespace veltrisa::content
