#include "app/content/detail_catalog.h"

#include "app/content/catalog_builds.h"
#include "app/shell/async.h"

namespace veltrisa::content {
namespace {

const DetailCatalog*& slot() {
  static const DetailCatalog* published = nullptr;
  return published;
}

std::vector<double> colourOf(const Json& v, const Where& w) {
  if (!v.is_array()) w.fail(QStringLiteral("expected a list of numbers"));
  std::vector<double> out;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (!v[i].is_number()) w.index(i).fail(QStringLiteral("expected a number"));
    out.push_back(v[i].num());
  }
  out.push_back(1.0);
  return out;
}

void readDetailStructure(DetailStructure& s, const Json& o, const DetailModel* model, const Where& w) {
  if (!o.is_object()) w.fail(QStringLiteral("expected a structure object"));
  s.model = model;
  s.id = text(o, "id", w);
  s.name = text(o, "name", w);
  s.latin = textOr(o, "latin", QString(), w);
  s.group = text(o, "group", w);
  if (!isAbsent(o, "layer")) s.layer = integer(o, "layer", w);
  s.colour = colourOf(member(o, "colour", w), w.key("colour"));
  s.structure = optText(o, "structure", w);
  s.bone = optText(o, "bone", w);
  s.arch = optText(o, "arch", w);
  s.sources = optTexts(o, "sources", w);
  const Json& nodes = list(o, "nodes", w);
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    DetailLayer node;
    readDetailLayer(node, nodes[i], w.key("nodes").index(i));
    s.nodes.push_back(std::move(node));
  }
  s.summary = text(o, "summary", w);
  const Json& facts = list(o, "facts", w);
  for (std::size_t i = 0; i < facts.size(); ++i) {
    const Where fw = w.key("facts").index(i);
    s.facts.push_back({text(facts[i], "label", fw), text(facts[i], "text", fw)});
  }
  s.pending = isReviewValue(o, "pending");
  s.unreviewed = isReviewValue(o, "unreviewed");
}

void readDetailModel(DetailModel& m, const Json& o, const QHash<QString, const ContentSource*>& sources,
                     const Where& w) {
  if (!o.is_object()) w.fail(QStringLiteral("expected a model object"));
  m.id = text(o, "id", w);
  m.title = text(o, "title", w);
  m.subtitle = text(o, "subtitle", w);
  m.asset = text(o, "asset", w);
  for (const QString& id : texts(o, "sources", w)) {
    const ContentSource* s = sources.value(id, nullptr);
    if (!s) w.key("sources").fail(QStringLiteral("no source \"") + id + '"');
    m.sources.push_back(s);
  }
  m.species = optText(o, "species", w);
  m.animalCards = optTexts(o, "animalCards", w);
  m.structures = optTexts(o, "structures", w);
  m.exclusiveLayers = optBoolean(o, "exclusiveLayers", w).value_or(false);
  m.boundsMin = vec3(o, "boundsMin", w);
  m.boundsMax = vec3(o, "boundsMax", w);
  m.focus = vec3(o, "focus", w);
  m.viewSize = number(o, "viewSize", w);
  if (m.viewSize <= 0) w.key("viewSize").fail(QStringLiteral("must be above 0"));
  const Json& groups = list(o, "groups", w);
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const Where gw = w.key("groups").index(i);
    m.groups.push_back({text(groups[i], "id", gw), text(groups[i], "label", gw)});
  }
  m.layers = optTexts(o, "layers", w);
  const Json& parts = list(o, "parts", w);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    auto s = std::make_unique<DetailStructure>();
    readDetailStructure(*s, parts[i], &m, w.key("parts").index(i));
    m.parts.push_back(std::move(s));
  }
}

}  // namespace

const DetailStructure* DetailModel::structureOfNode(const QString& nodeId) const {
  const DetailStructure* found = nullptr;
  for (const auto& s : parts)
    for (const auto& n : s->nodes)
      if (n.id == nodeId) found = s.get();
  return found;
}

const DetailCatalog* DetailCatalog::instance() { return slot(); }
void DetailCatalog::publish(const DetailCatalog* catalog) { slot() = catalog; }

ContentSource readContentSource(const Json& o, const Where& w) {
  if (!o.is_object()) w.fail(QStringLiteral("expected a source object"));
  ContentSource s;
  s.id = text(o, "id", w);
  s.title = text(o, "title", w);
  (void)optText(o, "version", w);
  s.url = text(o, "url", w);
  s.doi = optText(o, "doi", w);
  s.author = optText(o, "author", w);
  s.citation = text(o, "citation", w);
  s.licence = text(o, "licence", w);
  s.licenceUrl = text(o, "licenceUrl", w);
  return s;
}

void readDetailLayer(DetailLayer& node, const Json& o, const Where& w) {
  if (!o.is_object()) w.fail(QStringLiteral("expected a node object"));
  node.id = text(o, "id", w);
  node.label = text(o, "label", w);
  if (!isAbsent(o, "colour")) node.colour = colourOf(o["colour"], w.key("colour"));
}

std::unique_ptr<DetailCatalog> DetailCatalog::read(const Json& doc, const QString& file) {
  Where root(file);
  auto cat = std::make_unique<DetailCatalog>();
  const Json& sources = list(doc, "sources", root);
  QHash<QString, const ContentSource*> sourceById;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    cat->sources_.push_back(
        std::make_unique<ContentSource>(readContentSource(sources[i], root.key("sources").index(i))));
    sourceById.insert(cat->sources_.back()->id, cat->sources_.back().get());
  }
  const Json& models = list(doc, "models", root);
  for (std::size_t i = 0; i < models.size(); ++i) {
    auto m = std::make_unique<DetailModel>();
    readDetailModel(*m, models[i], sourceById, root.key("models").index(i));
    cat->models_.push_back(std::move(m));
  }
  for (const auto& m : cat->models_) {
    cat->modelById_.insert(m->id, m.get());
    for (const auto& s : m->parts) cat->structureById_.insert(s->id, s.get());
  }
  return cat;
}

QFuture<void> loadDetailCatalog() {
  if (DetailCatalog::instance()) return async::ready();
  try {
    DetailCatalog::publish(builtCatalog<DetailCatalog>().release());
    return async::ready();
  } catch (const std::exception& e) {
    return async::failed(QString::fromUtf8(e.what()));
  }
}

}  // namespace veltrisa::content
