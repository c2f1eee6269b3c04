#include "app/content/animal_content.h"

#include <QCoreApplication>
#include <QPromise>
#include <algorithm>
#include <optional>

#include "app/shell/async.h"

namespace veltrisa::content {
namespace {

const AnimalContent*& slot() {
  static const AnimalContent* loadedContent = nullptr;
  return loadedContent;
}

std::function<QFuture<void>()>& textsHook() {
  static std::function<QFuture<void>()> hook;
  return hook;
}

std::optional<QFuture<void>>& sharedLoad() {
  static std::optional<QFuture<void>> load;
  return load;
}

std::vector<ArticleSection> readSections(const Json& o, const Where& w) {
  std::vector<ArticleSection> out;
  const Json& v = list(o, "sections", w);
  for (std::size_t i = 0; i < v.size(); ++i) {
    const Where sw = w.key("sections").index(i);
    out.push_back({text(v[i], "title", sw), texts(v[i], "blocks", sw)});
  }
  return out;
}

AnimalSystem readSystem(const Json& o, const Where& w) {
  AnimalSystem s;
  s.id = text(o, "id", w);
  s.slug = text(o, "slug", w);
  s.label = text(o, "label", w);
  s.name = text(o, "name", w);
  (void)text(o, "colour", w);
  s.asset = text(o, "asset", w);
  (void)list(o, "nodes", w);
  const Json& regions = list(o, "regions", w);
  for (std::size_t i = 0; i < regions.size(); ++i) {
    const Where rw = w.key("regions").index(i);
    s.regions[text(regions[i], "id", rw)] = text(regions[i], "name", rw);
  }
  return s;
}

AnimalSpecies readSpecies(const Json& o, const Where& w) {
  AnimalSpecies s;
  s.id = text(o, "id", w);
  s.name = text(o, "name", w);
  s.latin = text(o, "latin", w);
  const Json& systems = list(o, "systems", w);
  for (std::size_t i = 0; i < systems.size(); ++i) s.systems.push_back(readSystem(systems[i], w.key("systems").index(i)));
  const Json& bounds = object(o, "bounds", w);
  s.boundsMin = vec3(bounds, "min", w.key("bounds"));
  s.boundsMax = vec3(bounds, "max", w.key("bounds"));
  s.view = textOr(o, "view", QStringLiteral("left"), w);
  return s;
}

bool isText(const Json& o, const char* key, const char* value) {
  return o[key].is_string() && o[key].str() == value;
}

AnimalStructure readStructure(const Json& o, const Where& w) {
  AnimalStructure s;
  s.id = text(o, "id", w);
  s.species = text(o, "species", w);
  s.system = text(o, "system", w);
  s.title = text(o, "title", w);
  s.latin = textOr(o, "latin", QString(), w);
  s.region = textOr(o, "region", QString(), w);
  s.paired = isText(o, "laterality", "paired");
  s.meshes = texts(o, "meshes", w);
  s.shown = boolean(o, "shown", w);
  s.fidelity = text(o, "fidelity", w);
  s.source = text(o, "source", w);
  s.license = text(o, "license", w);
  s.colour = text(o, "colour", w);
  s.summary = text(o, "summary", w);
  s.keyPoints = texts(o, "keyPoints", w);
  s.sections = readSections(o, w);
  s.related = texts(o, "related", w);
  s.pathologies = texts(o, "pathologies", w);
  s.ownText = isText(o, "text", "Veltrisa");
  return s;
}

AnimalArticle readArticle(const Json& o, const Where& w) {
  AnimalArticle a;
  a.id = text(o, "id", w);
  a.title = text(o, "title", w);
  a.category = textOr(o, "category", QString(), w);
  a.species = texts(o, "species", w);
  a.structures = texts(o, "structures", w);
  a.summary = text(o, "summary", w);
  a.keyPoints = texts(o, "keyPoints", w);
  a.sections = readSections(o, w);
  a.references = texts(o, "references", w);
  return a;
}

AnimalSource readSource(const Json& o, const Where& w) {
  return {text(o, "id", w), text(o, "name", w), text(o, "url", w), text(o, "license", w), boolean(o, "shareAlike", w)};
}

AnimalPoint readPoint(const Json& o, const Where& w) {
  AnimalPoint p;
  p.id = text(o, "id", w);
  p.species = text(o, "species", w);
  p.title = text(o, "title", w);
  p.summary = text(o, "summary", w);
  p.over = optTexts(o, "over", w);
  p.position = vec3(o, "position", w);
  p.normal = vec3(o, "normal", w);
  p.pending = isReviewValue(o, "pending");
  return p;
}

// The main file's list followed by the extra file's list of the same name.
template <typename T, typename Read>
std::vector<T> joined(const Json& main, const Json& extra, const char* key, Read read) {
  std::vector<T> out;
  const Where mw(QStringLiteral("animals.json"));
  const Json& m = list(main, key, mw);
  for (std::size_t i = 0; i < m.size(); ++i) out.push_back(read(m[i], mw.key(key).index(i)));
  if (!isAbsent(extra, key)) {
    const Where ew(QStringLiteral("animals_extra.json"));
    const Json& e = list(extra, key, ew);
    for (std::size_t i = 0; i < e.size(); ++i) out.push_back(read(e[i], ew.key(key).index(i)));
  }
  return out;
}

}  // namespace

double AnimalSpecies::size() const {
  return std::max({boundsMax[0] - boundsMin[0], boundsMax[1] - boundsMin[1], boundsMax[2] - boundsMin[2]});
}

const AnimalContent* AnimalContent::loaded() { return slot(); }

const AnimalSpecies* AnimalContent::speciesById(const QString& id) const {
  for (const auto& s : species_)
    if (s.id == id) return &s;
  return nullptr;
}

std::vector<const AnimalPoint*> AnimalContent::pointsOf(const QString& speciesId) const {
  std::vector<const AnimalPoint*> out;
  for (const auto& p : points_)
    if (p.species == speciesId) out.push_back(&p);
  return out;
}

std::unique_ptr<AnimalContent> AnimalContent::read(const Json& main, const Json& extra, const Json& pointsDoc) {
  auto c = std::make_unique<AnimalContent>();
  if (!isAbsent(pointsDoc, "points")) {
    const Where pw(QStringLiteral("animal_points.json"));
    const Json& pts = list(pointsDoc, "points", pw);
    for (std::size_t i = 0; i < pts.size(); ++i) c->points_.push_back(readPoint(pts[i], pw.key("points").index(i)));
  }
  c->species_ = joined<AnimalSpecies>(main, extra, "species", readSpecies);
  c->structures_ = joined<AnimalStructure>(main, extra, "structures", readStructure);
  const Where mw(QStringLiteral("animals.json"));
  const Json& articles = list(main, "pathologies", mw);
  for (std::size_t i = 0; i < articles.size(); ++i)
    c->articles_.push_back(readArticle(articles[i], mw.key("pathologies").index(i)));
  c->sources_ = joined<AnimalSource>(main, extra, "sources", readSource);
  for (const auto& s : c->structures_) {
    c->structureById_.insert(s.id, &s);
    for (const QString& mesh : s.meshes) c->structureByMesh_.insert(mesh, &s);
  }
  for (const auto& p : c->points_) c->pointById_.insert(p.id, &p);
  for (const auto& a : c->articles_) c->articleById_.insert(a.id, &a);
  return c;
}

void setAnimalTextsHook(std::function<QFuture<void>()> hook) { textsHook() = std::move(hook); }

QFuture<void> loadAnimalContent() {
  Json main, extra, points;
  try {
    main = assetObject(QStringLiteral("content/animals.json"));
    extra = assetObject(QStringLiteral("content/animals_extra.json"));
    points = assetObject(QStringLiteral("content/animal_points.json"));
  } catch (const std::exception& e) {
    return async::failed(QString::fromUtf8(e.what()));
  }
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  QFuture<void> result = promise->future();
  auto build = [promise, main, extra, points](std::optional<QString>) {
    // A text pack that cannot be merged never fails the content itself.
    try {
      slot() = AnimalContent::read(main, extra, points).release();
    } catch (const std::exception& e) {
      promise->setException(std::make_exception_ptr(ContentError(e.what())));
    }
    promise->finish();
  };
  QFuture<void> texts = async::ready();
  if (textsHook()) {
    try {
      texts = textsHook()();
    } catch (const std::exception&) {
      texts = async::ready();
    }
  }
  async::whenFinished(texts, QCoreApplication::instance(), build);
  return result;
}

QFuture<void> animalContent() {
  auto& load = sharedLoad();
  if (!load) load = loadAnimalContent();
  return *load;
}

QFuture<void> preloadAnimalContentFor(const QStringList& bookmarkedKeys) {
  const bool animal = std::any_of(bookmarkedKeys.begin(), bookmarkedKeys.end(),
                                  [](const QString& k) { return k.contains(QLatin1Char('.')); });
  return animal ? animalContent() : async::ready();
}

}  // namespace veltrisa::content

namespace veltrisa::content {
void resetAnimalContent() {
  slot() = nullptr;
  sharedLoad().reset();
}
}  // namespace veltrisa::content
