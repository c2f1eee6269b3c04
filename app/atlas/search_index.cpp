#include "app/atlas/search_index.h"

#include <algorithm>
#include <optional>

#include "app/content/animal_content.h"
#include "app/content/body_catalog.h"
#include "app/content/condition_catalog.h"
#include "app/content/detail_catalog.h"
#include "app/content/display_names.h"
#include "app/content/structure_catalog.h"
#include "app/shell/app_localizations.h"
#include "app/shell/content_i18n.h"
#include "app/shell/language_settings.h"
#include "app/userdata/body_sex_store.h"

namespace veltrisa {

using namespace content;

QString foldForSearch(const QString& text) {
  const QString decomposed = text.normalized(QString::NormalizationForm_KD);
  QString out;
  out.reserve(decomposed.size());
  bool space = true;  // drops leading white space
  for (const QChar c : decomposed) {
    const auto cat = c.category();
    if (cat == QChar::Mark_NonSpacing || cat == QChar::Mark_Enclosing) continue;
    if (c.isSpace()) {
      if (!space) out.append(QLatin1Char(' '));
      space = true;
      continue;
    }
    out.append(c);
    space = false;
  }
  if (out.endsWith(QLatin1Char(' '))) out.chop(1);
  return out.toCaseFolded();
}

QStringList searchWords(const QString& query) {
  return foldForSearch(query).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

namespace {

bool containsAll(const QString& key, const QStringList& words) {
  for (const QString& w : words)
    if (!key.contains(w)) return false;
  return true;
}

QString joined(const QStringList& parts) {
  QStringList kept;
  for (const QString& p : parts)
    if (!p.isEmpty()) kept << p;
  return foldForSearch(kept.join(QLatin1Char(' ')));
}

QString termName(const QString& english) { return ContentI18n::instance().translateText(english); }

QString dot() { return QStringLiteral(" · "); }

QString structureKindLabel(const AppLocalizations& l, const QString& system) {
  if (system == QLatin1String("organ")) return l.layerKindOrgan();
  if (system == QLatin1String("artery")) return l.layerKindArtery();
  if (system == QLatin1String("vein")) return l.layerKindVein();
  if (system == QLatin1String("nerve")) return l.layerKindNerve();
  if (system == QLatin1String("ligament")) return l.layerKindLigament();
  if (system == QLatin1String("lymphatic")) return l.layerLymphoidTissue();
  return system;
}

QString animalSystemLabel(const AppLocalizations& l, const QString& system) {
  const QString last = system.section(QLatin1Char('.'), -1);
  if (last == QLatin1String("muscular")) return l.layerKindMuscle();
  if (last == QLatin1String("skeletal")) return l.layerKindBone();
  if (last == QLatin1String("visceral")) return l.layerKindOrgan();
  return l.animalSystemSkin();
}

QString animalRegionLabel(const AnimalContent& animals, const AnimalStructure& s) {
  if (const AnimalSpecies* species = animals.speciesById(s.species)) {
    for (const AnimalSystem& sys : species->systems) {
      if (sys.id != s.system) continue;
      const auto it = sys.regions.find(s.region);
      if (it != sys.regions.end()) return termName(it->second);
    }
  }
  return QString(s.region).replace(QLatin1Char('-'), QLatin1Char(' '));
}

// Texts in the learner's language, and in English when that differs.
QStringList bothLanguages(const QString& english) {
  const QString local = termName(english);
  return local == english ? QStringList{english} : QStringList{local, english};
}

void addMuscles(std::vector<SearchEntry>& out, const BodyCatalog& body) {
  QHash<QString, const MuscleRegion*> regions;
  for (const auto& r : body.regions()) regions.insert(r->id, r.get());
  std::int64_t order = 0;
  for (const auto& m : body.muscles()) {
    if (body.muscleById(m->id) != m.get()) continue;  // a later muscle with the same id wins
    SearchEntry e;
    e.category = SearchCategory::muscle;
    e.id = m->id;
    e.title = muscleName(m->id, m->name);
    const MuscleRegion* region = regions.value(m->region, nullptr);
    e.subtitle = termName(region ? region->name : m->region) + dot() + termName(m->nerve);
    const QString termKey = QStringLiteral("muscle:") + m->id;
    e.nameKey = joined(QStringList{e.title, m->name, m->latin} + ContentI18n::instance().searchNames(termKey));
    QStringList extra;
    for (const QString* t : {&m->nerve, &m->action, &m->origin, &m->insertion}) extra << bothLanguages(*t);
    e.fullKey = e.nameKey + QLatin1Char(' ') + joined(extra);
    e.order = order++;
    out.push_back(std::move(e));
  }
}

void addBones(std::vector<SearchEntry>& out, const BodyCatalog& body, const AppLocalizations& l) {
  std::int64_t order = 0;
  for (const auto& b : body.bones()) {
    SearchEntry e;
    e.category = SearchCategory::bone;
    e.id = b->id;
    e.title = boneName(b->id, b->name);
    e.subtitle = l.layerKindBone() + dot() + l.atlasLandmarkCount(static_cast<int>(b->landmarks.size()));
    e.nameKey = joined(QStringList{e.title, b->name, b->latin} +
                       ContentI18n::instance().searchNames(QStringLiteral("bone:") + b->id));
    QStringList landmarks;
    for (const auto& lm : b->landmarks) landmarks << termName(lm.name);
    for (const auto& lm : b->landmarks) landmarks << lm.name;
    e.fullKey = e.nameKey + QLatin1Char(' ') + joined(landmarks);
    e.order = order++;
    out.push_back(std::move(e));
  }
}

void addStructures(std::vector<SearchEntry>& out, const StructureCatalog& cat, const AppLocalizations& l) {
  const SchoolModeStore school(nullptr, true);
  std::int64_t order = 0;
  for (const auto& s : cat.structures()) {
    SearchEntry e;
    e.category = SearchCategory::structure;
    e.id = s->id;
    e.title = structureName(s->system, s->id, s->name);
    const QString kind = structureKindLabel(l, s->system);
    e.subtitle = kind + dot() + termName(s->group);
    e.nameKey = joined(QStringList{e.title, s->name, s->latin} +
                       ContentI18n::instance().searchNames(s->system + QLatin1Char(':') + s->id));
    e.fullKey = e.nameKey + QLatin1Char(' ') + joined({kind, termName(s->group), s->group});
    e.sex = s->sex.value_or(QString());
    e.schoolHidden = school.hidesStructure(s->id);
    e.order = order++;
    out.push_back(std::move(e));
  }
}

void addDetails(std::vector<SearchEntry>& out, const DetailCatalog& cat) {
  std::int64_t order = 0;
  for (const auto& model : cat.models()) {
    for (const auto& part : model->parts) {
      if (cat.structureById(part->id) != part.get()) continue;  // one row per id
      SearchEntry e;
      e.category = SearchCategory::detail;
      e.id = part->id;
      e.title = detailStructureName(part->id, part->name);
      QString group;
      for (const DetailGroup& g : model->groups)
        if (g.id == part->group) group = g.label;
      e.subtitle = detailModelName(model->id, model->title) + dot() +
                   termName(group);
      e.nameKey = joined(QStringList{e.title, part->name, part->latin} +
                         ContentI18n::instance().searchNames(QStringLiteral("detail:") + part->id));
      QStringList nodes;
      for (const DetailLayer& n : part->nodes) {
        const QString name = n.label.isEmpty() ? n.id : n.label;
        nodes << name << termName(name);
      }
      e.fullKey = e.nameKey + QLatin1Char(' ') + joined(nodes);
      e.order = order++;
      out.push_back(std::move(e));
    }
  }
}

void addAnimals(std::vector<SearchEntry>& out, const AnimalContent& animals, const AppLocalizations& l) {
  const SchoolModeStore school(nullptr, true);
  std::int64_t order = 0;
  for (const AnimalStructure& s : animals.structures()) {
    SearchEntry e;
    e.category = SearchCategory::animal;
    e.id = s.id;
    e.title = termName(s.title);
    const AnimalSpecies* species = animals.speciesById(s.species);
    const QString speciesName = species ? termName(species->name) : s.species;
    e.subtitle = speciesName + dot() + animalSystemLabel(l, s.system) + dot() + animalRegionLabel(animals, s);
    e.nameKey = joined({e.title, s.title});
    e.fullKey = e.nameKey + QLatin1Char(' ') +
                joined({s.latin, s.species, speciesName, species ? species->name : QString()});
    e.schoolHidden = school.hidesAnimalItem(s.id);
    e.order = order++;
    out.push_back(std::move(e));
  }
}

void addConditions(std::vector<SearchEntry>& out, const ConditionCatalog& cat, const AppLocalizations& l) {
  std::int64_t order = 0;
  for (const auto& c : cat.conditions()) {
    SearchEntry e;
    e.category = SearchCategory::condition;
    e.id = c->id;
    e.title = termName(c->name);
    e.subtitle = l.cardCondition() + dot() + termName(c->area);
    e.nameKey = joined({e.title, c->name});
    QStringList synonyms;
    for (const QString& s : c->synonyms) synonyms << termName(s);
    synonyms << c->synonyms;
    e.fullKey = e.nameKey + QLatin1Char(' ') + joined(synonyms);
    e.order = order++;
    out.push_back(std::move(e));
  }
}

struct Built {
  const void* body = nullptr;
  const void* structures = nullptr;
  const void* conditions = nullptr;
  const void* details = nullptr;
  const void* animals = nullptr;
  int contentLoads = -1;
  const void* catalog = nullptr;
  friend bool operator==(const Built&, const Built&) = default;
};

Built currentSources() {
  return {BodyCatalog::instance(),          StructureCatalog::instance(), ConditionCatalog::instance(),
          DetailCatalog::instance(),        AnimalContent::loaded(),      ContentI18n::instance().loadCount(),
          LanguageSettings::instance().catalog().get()};
}

std::optional<Built> builtFrom;
SearchIndex& cached() {
  static SearchIndex* index = new SearchIndex();
  return *index;
}

}  // namespace

SearchIndex::SearchIndex(std::vector<SearchEntry> entries) : entries_(std::move(entries)) {}

SearchIndex SearchIndex::fromCatalogs() {
  const CatalogRef catalog = LanguageSettings::instance().catalog();
  const AppLocalizations& l = *catalog;
  std::vector<SearchEntry> entries;
  if (const ConditionCatalog* c = ConditionCatalog::instance()) addConditions(entries, *c, l);
  if (const BodyCatalog* body = BodyCatalog::instance()) {
    addMuscles(entries, *body);
    addBones(entries, *body, l);
  }
  if (const StructureCatalog* s = StructureCatalog::instance()) addStructures(entries, *s, l);
  if (const DetailCatalog* d = DetailCatalog::instance()) addDetails(entries, *d);
  if (const AnimalContent* a = AnimalContent::loaded()) addAnimals(entries, *a, l);
  return SearchIndex(std::move(entries));
}

const SearchIndex& SearchIndex::current() {
  const Built now = currentSources();
  if (!builtFrom || !(*builtFrom == now)) {
    cached() = fromCatalogs();
    builtFrom = now;
  }
  return cached();
}

void SearchIndex::invalidate() { builtFrom.reset(); }

SearchResults SearchIndex::search(const QString& query, const SearchFilters& filters) const {
  SearchResults r;
  const QStringList words = searchWords(query);
  // Name matches first, then by displayed name in code-unit order.
  struct Hit {
    const SearchEntry* entry;
    bool byName;
  };
  std::vector<Hit> conditions, muscles, structures, animals;
  for (const SearchEntry& e : entries_) {
    if (words.isEmpty()) {
      if (e.category == SearchCategory::muscle) muscles.push_back({&e, true});
      continue;
    }
    if (filters.schoolMode && e.schoolHidden) continue;
    if (filters.female && e.category == SearchCategory::structure && e.sex == QLatin1String("male")) continue;
    // The full key begins with the name key: most entries fail on it alone.
    if (!containsAll(e.fullKey, words)) continue;
    const bool byName = containsAll(e.nameKey, words);
    switch (e.category) {
      case SearchCategory::condition: conditions.push_back({&e, byName}); break;
      case SearchCategory::muscle: muscles.push_back({&e, byName}); break;
      case SearchCategory::bone: r.bones.push_back(&e); break;
      case SearchCategory::structure: structures.push_back({&e, byName}); break;
      case SearchCategory::detail: r.details.push_back(&e); break;
      case SearchCategory::animal: animals.push_back({&e, byName}); break;
    }
  }
  auto sorted = [](std::vector<Hit>& hits, std::vector<const SearchEntry*>& out) {
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
      if (a.byName != b.byName) return a.byName;
      return a.entry->title < b.entry->title;
    });
    out.reserve(hits.size());
    for (const Hit& h : hits) out.push_back(h.entry);
  };
  sorted(conditions, r.conditions);
  sorted(muscles, r.muscles);
  sorted(structures, r.structures);
  sorted(animals, r.animals);
  return r;
}

}  // namespace veltrisa
