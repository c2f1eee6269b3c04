#include "app/atlas/animal_atlas_state.h"

#include <QVariantMap>
#include <cmath>

#include "app/atlas/content_error_mail.h"
#include "app/atlas/inline_markup.h"
#include "app/viewer/viewer_settings.h"
#include "app/atlas/reference_page_state.h"
#include "app/atlas/view_memory.h"
#include "app/shell/app_localizations.h"
#include "app/shell/async.h"
#include "app/shell/content_i18n.h"
#include "app/shell/root_navigator.h"
#include "app/userdata/notes_store.h"
#include "app/viewer/animal_scene.h"
#include "app/viewer/animal_viewer.h"
#include "app/viewer/orbit_animator.h"
#include "app/viewer/orbit_camera.h"
#include "l10n_qml.h"
#include "platform/log/log.h"

namespace veltrisa {

namespace {
QString systemSlug(const content::AnimalStructure& s) {
  const QString last = s.system.section(QLatin1Char('.'), -1);
  return last;
}
QString firstSegment(const content::AnimalStructure& s) {
  // "dog.muscular.x" and "muscular.x" both name the muscular system.
  const QStringList parts = s.id.split(QLatin1Char('.'));
  if (parts.size() > 1 && parts.front() == s.species) return parts[1];
  return parts.front();
}
bool english() { return catalogOf()->localeName() == QLatin1String("en"); }
}  // namespace

QVariantMap articleBlockValue(const QString& block) {
  const ArticleBlock b = articleBlockOf(block);
  const QString kind = b.kind == ArticleBlockKind::heading  ? QStringLiteral("heading")
                       : b.kind == ArticleBlockKind::bullet ? QStringLiteral("bullet")
                                                            : QStringLiteral("paragraph");
  // Headings are not parsed for markup.
  return {{QStringLiteral("kind"), kind},
          {QStringLiteral("text"), b.kind == ArticleBlockKind::heading ? b.text.toHtmlEscaped() : inlineMarkupHtml(b.text)}};
}

namespace {
const QString kAnimalStructureRoute = QStringLiteral("animal-structure");
}  // namespace

std::optional<int> animalPeelLayer(const content::AnimalStructure& s) {
  const QString sys = firstSegment(s);
  if (sys == QLatin1String("integumentary")) return 1;
  if (sys == QLatin1String("muscular")) return 2;
  if (sys == QLatin1String("visceral")) return 3;
  return std::nullopt;
}

bool isPeeledAway(const content::AnimalStructure& s, int level) {
  const auto layer = animalPeelLayer(s);
  return layer && *layer <= level;
}

QString animalViewKey(const QString& speciesId) { return QStringLiteral("animal:") + speciesId; }

QString animalSystemLabel(const QString& slug) {
  const CatalogRef l = catalogOf();
  if (slug == QLatin1String("muscular")) return l->layerMuscles();
  if (slug == QLatin1String("skeletal")) return l->layerSkeleton();
  if (slug == QLatin1String("visceral")) return l->layerOrgans();
  if (slug == QLatin1String("integumentary")) return l->animalSystemSkin();
  return l->atlasStructures();
}

QString animalRegionLabel(const content::AnimalContent& content, const content::AnimalStructure& s) {
  if (const content::AnimalSpecies* sp = content.speciesById(s.species))
    for (const auto& sys : sp->systems)
      if (auto it = sys.regions.find(s.region); it != sys.regions.end()) return termName(it->second);
  QString r = s.region;
  r.replace(QLatin1Char('-'), QLatin1Char(' ')).replace(QLatin1Char('_'), QLatin1Char(' '));
  return r;
}

QString animalCardHeader(const content::AnimalContent& content, const content::AnimalStructure& s, const QString& mesh) {
  QString out = animalSystemLabel(systemSlug(s)) + QStringLiteral(" · ") + animalRegionLabel(content, s);
  if (s.paired && !mesh.isEmpty()) {
    if (mesh.endsWith(QLatin1String("_L"))) out += QStringLiteral(" · ") + catalogOf()->atlasSideLeft();
    else if (mesh.endsWith(QLatin1String("_R"))) out += QStringLiteral(" · ") + catalogOf()->atlasSideRight();
  }
  return out;
}

QString fidelityLabel(const content::AnimalStructure& s) {
  const CatalogRef l = catalogOf();
  if (s.fidelity == QLatin1String("scan")) return l->sourceFidelityScan();
  if (s.fidelity == QLatin1String("modeled")) return l->sourceFidelityModelled();
  return l->sourceFidelityIllustrative();
}

QString fidelityNote(const content::AnimalStructure& s) {
  const CatalogRef l = catalogOf();
  if (s.fidelity == QLatin1String("scan")) return l->sourceFidelityScanNote();
  if (s.fidelity == QLatin1String("modeled")) return l->sourceFidelityModelledNote();
  return l->sourceFidelityIllustrativeNote();
}

QString fidelityLine(const content::AnimalStructure& s) {
  const QString label = fidelityLabel(s);
  return catalogOf()->animalFidelity(english() ? label.toLower() : label);
}

// ---------------------------------------------------------------- the screen

AnimalAtlasScreenState::AnimalAtlasScreenState(QObject* parent)
    : QObject(parent), viewSaver_([this] { saveView(); }, 1000, this) {
  screen_ = ScreenRegistry::instance().push(QStringLiteral("AnimalAtlasScreen"));
  connect(&L10n::instance(), &L10n::changed, this, &AnimalAtlasScreenState::changed);
  connect(&ContentI18n::instance(), &ContentI18n::changed, this, &AnimalAtlasScreenState::changed);
  QMetaObject::invokeMethod(this, [this] { start(); }, Qt::QueuedConnection);
}

AnimalAtlasScreenState::~AnimalAtlasScreenState() {
  viewSaver_.flush();
  ViewMemory::removeFlusher(this);
  disconnect(sceneChanges_);
  if (screen_) ScreenRegistry::instance().remove(screen_);
}

void AnimalAtlasScreenState::start() {
  if (persistViews_) ViewMemory::addFlusher(this, [this] { viewSaver_.flush(); });
  QPointer<AnimalAtlasScreenState> self(this);
  async::whenFinished(content::animalContent(), this, [self](std::optional<QString> error) {
    if (!self) return;
    if (error) {
      log::line(QStringLiteral("AnimalAtlas"), QStringLiteral("content not loaded: ") + *error);
      return;
    }
    self->setContent(content::AnimalContent::loaded());
  });
}

void AnimalAtlasScreenState::setContent(const content::AnimalContent* c) {
  content_ = c;
  // A point named before the content came is looked up now.
  if (content_ && !focusPoint_ && !pointId_.isEmpty()) focusPoint_ = content_->pointById(pointId_);
  emit changed();
}

void AnimalAtlasScreenState::setSpeciesId(const QString& id) {
  if (id.isEmpty() || id == speciesId_) return;
  if (scene_) return switchSpecies(id);
  speciesId_ = id;
  emit speciesChanged();
  emit changed();
}

void AnimalAtlasScreenState::setPointId(const QString& id) {
  if (id.isEmpty()) return;
  const content::AnimalContent* c = content_ ? content_ : content::AnimalContent::loaded();
  const content::AnimalPoint* p = c ? c->pointById(id) : nullptr;
  focusPoint_ = p;
  pointId_ = id;
  showPoints_ = true;
  // A screen opened on a point neither restores nor saves views.
  persistViews_ = false;
  ViewMemory::removeFlusher(this);
  if (p && p->species != speciesId_) {
    speciesId_ = p->species;
    emit speciesChanged();
  }
  emit changed();
}

const content::AnimalSpecies* AnimalAtlasScreenState::species() const {
  return content_ ? content_->speciesById(speciesId_) : nullptr;
}

QString AnimalAtlasScreenState::speciesName() const {
  const auto* s = species();
  return s ? termName(s->name) : QString();
}

QString AnimalAtlasScreenState::speciesLatin() const {
  const auto* s = species();
  return s ? s->latin : QString();
}

QVariantList AnimalAtlasScreenState::speciesList() const {
  QVariantList out;
  if (!content_) return out;
  for (const auto& s : content_->species())
    out << QVariantMap{{QStringLiteral("id"), s.id}, {QStringLiteral("name"), termName(s.name)},
                       {QStringLiteral("latin"), s.latin}, {QStringLiteral("current"), s.id == speciesId_}};
  return out;
}

QStringList AnimalAtlasScreenState::systemLabels() const {
  QStringList out;
  if (const auto* s = species())
    for (const auto& sys : s->systems) out << animalSystemLabel(sys.slug);
  return out;
}

bool AnimalAtlasScreenState::darkBackground() const { return ViewerBackgroundStore::instance().dark(); }

bool AnimalAtlasScreenState::hasPoints() const { return content_ && !content_->pointsOf(speciesId_).empty(); }

QVariantMap AnimalAtlasScreenState::card() const {
  if (!selected_ || !content_) return {};
  return {{QStringLiteral("id"), selected_->id},
          {QStringLiteral("header"), animalCardHeader(*content_, *selected_, selectedMesh_)},
          {QStringLiteral("title"), termName(selected_->title)},
          {QStringLiteral("latin"), selected_->latin},
          {QStringLiteral("summary"), inlineMarkupHtml(termName(selected_->summary))},
          {QStringLiteral("fidelity"), fidelityLine(*selected_)}};
}

void AnimalAtlasScreenState::attachViewer(AnimalViewerHost* host) {
  if (host && host->scene()) onSceneReady(host->scene());
}

void AnimalAtlasScreenState::onSceneReady(AnimalSceneController* scene) {
  scene_ = scene;
  emit changed();
  if (showPoints_) {
    scene->setPeel(0);
    peelLevel_ = 0;
    emit changed();
  }
  if (persistViews_) {
    try {
      restoreView();
    } catch (const std::exception& e) {
      restoring_ = false;
      log::line(QStringLiteral("AnimalAtlas"), QStringLiteral("saved view not applied: ") + QString::fromUtf8(e.what()));
    }
    if (scene_ == scene) listenToScene();
  } else {
    disconnect(sceneChanges_);
    sceneChanges_ = connect(&scene->changes(), &ChangeCounter::changed, this, [this] { projectMarkers(); });
  }
  projectMarkers();
}

void AnimalAtlasScreenState::listenToScene() {
  disconnect(sceneChanges_);
  if (!scene_) return;
  sceneChanges_ = connect(&scene_->changes(), &ChangeCounter::changed, this, [this] {
    scheduleViewSave();
    projectMarkers();
  });
}

void AnimalAtlasScreenState::select(const content::AnimalStructure* s, const QString& mesh) {
  if (scene_) scene_->highlightMeshes(s ? s->meshes : QStringList());
  selected_ = s;
  selectedMesh_ = s ? mesh : QString();
  emit changed();
}

void AnimalAtlasScreenState::selectById(const QString& mesh) {
  select(mesh.isEmpty() || !content_ ? nullptr : content_->structureByMesh(mesh), mesh);
}

void AnimalAtlasScreenState::selectStructure(const QString& id) {
  select(id.isEmpty() || !content_ ? nullptr : content_->structureById(id));
}

void AnimalAtlasScreenState::setPeel(int level) {
  scheduleViewSave();
  if (scene_) scene_->setPeel(level);
  peelLevel_ = level;
  if (selected_ && scene_ && isPeeledAway(*selected_, scene_->peelLevel())) select(nullptr);
  emit changed();
  projectMarkers();
}

void AnimalAtlasScreenState::setView(int v) {
  if (v < 0 || v > int(AnimalView3::dorsal)) return;
  if (scene_) scene_->setView(AnimalView3(v));
  view_ = AnimalView3(v);
  emit changed();
}

void AnimalAtlasScreenState::resetView() {
  if (scene_) scene_->resetView();
  emit changed();
}

void AnimalAtlasScreenState::revealSelected() {
  if (!selected_) return;
  const content::AnimalStructure* s = selected_;
  if (isPeeledAway(*s, peelLevel_)) setPeel(*animalPeelLayer(*s) - 1);
  select(s, selectedMesh_);
  if (scene_) scene_->frameMeshes(s->meshes);
}

void AnimalAtlasScreenState::frameSelected() {
  if (selected_ && scene_) scene_->frameMeshes(selected_->meshes);
}

void AnimalAtlasScreenState::hideSelected() {
  if (!selected_) return;
  if (scene_) scene_->hideMeshes(selected_->meshes);
  hiddenParts_ = true;
  select(nullptr);
}

void AnimalAtlasScreenState::showAllParts() {
  if (scene_) scene_->showAll();
  hiddenParts_ = false;
  emit changed();
}

void AnimalAtlasScreenState::togglePoints(bool on) {
  showPoints_ = on;
  emit changed();
  if (on && peelLevel_ != 0) setPeel(0);
  projectMarkers();
}

void AnimalAtlasScreenState::setSide(int side) {
  if (side < 0 || side > int(AnimalSide::right)) return;
  side_ = AnimalSide(side);
  emit changed();
  if (scene_) scene_->setSideFilter(side_);
  scheduleViewSave();
}

void AnimalAtlasScreenState::switchSpecies(const QString& id) {
  if (id == speciesId_ || id.isEmpty()) return;
  viewSaver_.flush();
  disconnect(sceneChanges_);
  speciesId_ = id;
  scene_ = nullptr;
  selected_ = nullptr;
  selectedMesh_.clear();
  peelLevel_ = 1;
  side_ = AnimalSide::both;
  view_ = AnimalView3::left;
  hiddenParts_ = false;
  markers_.clear();
  emit speciesChanged();
  emit changed();
  emit markersChanged();
}

void AnimalAtlasScreenState::showStructure(const QString& id) {
  const content::AnimalStructure* s = content_ ? content_->structureById(id) : nullptr;
  if (!s || !scene_) return;
  if (const auto layer = animalPeelLayer(*s); layer && isPeeledAway(*s, scene_->peelLevel())) setPeel(*layer - 1);
  select(s);
  scene_->frameMeshes(s->meshes);
}

QVariantMap AnimalAtlasScreenState::openPointSheet(const QString& pointId) {
  const content::AnimalPoint* p = content_ ? content_->pointById(pointId) : nullptr;
  if (!p) return {};
  focusPoint_ = p;
  emit changed();
  projectMarkers();
  const CatalogRef l = catalogOf();
  QVariantList structures;
  for (const QString& id : p->over)
    if (const auto* s = content_->structureById(id))
      structures << QVariantMap{{QStringLiteral("id"), s->id}, {QStringLiteral("title"), termName(s->title)}};
  const content::AnimalSpecies* sp = content_->speciesById(p->species);
  return {{QStringLiteral("header"), (sp ? termName(sp->name) : p->species) + QStringLiteral(" · ") + l->animalPoints()},
          {QStringLiteral("title"), termName(p->title)},
          {QStringLiteral("summary"), termName(p->summary)},
          {QStringLiteral("structures"), structures},
          {QStringLiteral("review"), p->pending ? l->landmarkAddedAfterReview() : l->cardReviewedByClinicians()}};
}

void AnimalAtlasScreenState::openStructurePage() {
  if (!selected_) return;
  const QString id = selected_->id;
  QPointer<AnimalAtlasScreenState> self(this);
  QFuture<QVariant> f = RootNavigator::instance().push(kAnimalStructureRoute, {{QStringLiteral("structureId"), id},
                                                                              {QStringLiteral("showIn3d"), true}});
  f.then(this, [self, id](QVariant result) {
    if (self && result.toString() == QLatin1String("show3d")) self->showStructure(id);
  });
}

void AnimalAtlasScreenState::setOverlaySize(double w, double h) {
  overlayW_ = w;
  overlayH_ = h;
  projectMarkers();
}

void AnimalAtlasScreenState::projectMarkers() {
  QVariantList out;
  render::Viewer* v = scene_ ? scene_->viewer() : nullptr;
  if (showPoints_ && v && content_ && overlayW_ > 0 && overlayH_ > 0 && scene_->peelLevel() == 0) {
    const render::Mat4 vp = v->projectionMatrix() * v->viewMatrix();
    const render::Vec3 eye = v->cameraModelMatrix().translation();
    for (const content::AnimalPoint* p : content_->pointsOf(speciesId_)) {
      const render::Vec3 w{p->position[0], p->position[1], p->position[2]};
      const render::Vec4 c = vp * render::Vec4{w.x, w.y, w.z, 1};
      if (!(c.w > 1e-6)) continue;
      const double x = (c.x / c.w * 0.5 + 0.5) * overlayW_, y = (0.5 - c.y / c.w * 0.5) * overlayH_;
      if (x < -20 || y < -20 || x > overlayW_ + 20 || y > overlayH_ + 20) continue;
      const render::Vec3 n{p->normal[0], p->normal[1], p->normal[2]};
      const bool back = n.dot(eye - w) < 0;
      out << QVariantMap{{QStringLiteral("id"), p->id}, {QStringLiteral("title"), termName(p->title)},
                         {QStringLiteral("x"), x}, {QStringLiteral("y"), y}, {QStringLiteral("back"), back},
                         {QStringLiteral("selected"), focusPoint_ && focusPoint_->id == p->id}};
    }
  }
  if (out == markers_) return;
  markers_ = out;
  emit markersChanged();
}

void AnimalAtlasScreenState::scheduleViewSave() {
  if (persistViews_ && !restoring_) viewSaver_.schedule();
}

void AnimalAtlasScreenState::saveView() {
  if (!scene_ || !scene_->animator() || !persistViews_ || scene_->species().id != speciesId_) return;
  const auto c = poseToIntList(scene_->animator()->pose());
  ojson o = ojson::object();
  o["c"] = ojson::array({c[0], c[1], c[2], c[3], c[4], c[5]});
  o["p"] = peelLevel_;
  o["d"] = nameOf(side_).toStdString();
  viewMemory().put(animalViewKey(speciesId_), o);
}

void AnimalAtlasScreenState::restoreView() {
  if (!scene_) return;
  const auto entry = viewMemory().get(animalViewKey(speciesId_));
  if (!entry || !entry->is_object() || !entry->contains("c")) return;
  QVariantList list;
  const ojson& c = (*entry)["c"];
  if (!c.is_array()) return;
  for (const ojson& v : c) list << (v.is_number() ? QVariant(v.get<double>()) : QVariant(QStringLiteral("x")));
  const auto pose = poseFromViewList(QVariant(list));
  if (!pose) return;
  restoring_ = true;
  struct Clear {
    bool& flag;
    ~Clear() { flag = false; }
  } clear{restoring_};
  if (entry->contains("p")) {
    const ojson& p = (*entry)["p"];
    if (!p.is_number()) throw std::runtime_error("the saved peel level is not a number");
    const double d = p.get<double>();
    if (std::isfinite(d)) {
      const int level = int(std::trunc(d));
      if (level != peelLevel_ && level >= 0 && level <= 3) setPeel(level);
    }
  }
  if (entry->contains("d") && (*entry)["d"].is_string()) {
    const QString name = QString::fromStdString((*entry)["d"].get<std::string>());
    for (AnimalSide s : {AnimalSide::both, AnimalSide::left, AnimalSide::right})
      if (nameOf(s) == name && s != side_) {
        side_ = s;
        emit changed();
        scene_->setSideFilter(s);
      }
  }
  if (OrbitAnimator* a = scene_->animator()) a->animateTo(*pose, 0);
}

// ---------------------------------------------------------------- the structure page

AnimalStructurePageState::AnimalStructurePageState(QObject* parent) : QObject(parent) {
  connect(&L10n::instance(), &L10n::changed, this, &AnimalStructurePageState::changed);
  connect(&ContentI18n::instance(), &ContentI18n::changed, this, &AnimalStructurePageState::changed);
  connect(&NotesStore::instance(), &NotesStore::changed, this, &AnimalStructurePageState::changed);
}

void AnimalStructurePageState::setStructureId(const QString& id) {
  if (id == id_) return;
  id_ = id;
  emit changed();
}

const content::AnimalStructure* AnimalStructurePageState::structure() const {
  const content::AnimalContent* c = content::AnimalContent::loaded();
  return c ? c->structureById(id_) : nullptr;
}

QString AnimalStructurePageState::header() const {
  const auto* s = structure();
  if (!s) return {};
  const content::AnimalContent* c = content::AnimalContent::loaded();
  const content::AnimalSpecies* sp = c->speciesById(s->species);
  return (sp ? termName(sp->name) : s->species) + QStringLiteral(" · ") + animalSystemLabel(systemSlug(*s)) +
         QStringLiteral(" · ") + animalRegionLabel(*c, *s);
}

QString AnimalStructurePageState::title() const {
  const auto* s = structure();
  return s ? termName(s->title) : QString();
}
QString AnimalStructurePageState::latin() const {
  const auto* s = structure();
  return s ? s->latin : QString();
}
QString AnimalStructurePageState::summary() const {
  const auto* s = structure();
  return s ? inlineMarkupHtml(termName(s->summary)) : QString();
}
bool AnimalStructurePageState::shown() const {
  const auto* s = structure();
  return s && s->shown;
}
bool AnimalStructurePageState::paired() const {
  const auto* s = structure();
  return s && s->paired;
}
bool AnimalStructurePageState::caution() const {
  const auto* s = structure();
  return s && (!s->shown || (s->fidelity != QLatin1String("scan") && s->fidelity != QLatin1String("modeled")));
}
QString AnimalStructurePageState::badge() const {
  const auto* s = structure();
  if (!s) return {};
  return s->shown ? fidelityLine(*s) : catalogOf()->animalNotShownIn3d();
}
QString AnimalStructurePageState::fidelityNoteText() const {
  const auto* s = structure();
  return s && s->shown ? fidelityNote(*s) : QString();
}
QVariantList AnimalStructurePageState::keyPoints() const {
  QVariantList out;
  if (const auto* s = structure())
    for (const QString& k : s->keyPoints) out << articleBlockValue(QStringLiteral("- ") + ContentI18n::instance().translateText(k));
  return out;
}
QVariantList AnimalStructurePageState::sections() const {
  QVariantList out;
  if (const auto* s = structure())
    for (const auto& sec : s->sections) {
      QVariantList blocks;
      for (const QString& b : sec.blocks) blocks << articleBlockValue(ContentI18n::instance().translateText(b));
      out << QVariantMap{{QStringLiteral("title"), termName(sec.title)}, {QStringLiteral("blocks"), blocks}};
    }
  return out;
}
QVariantList AnimalStructurePageState::conditions() const {
  QVariantList out;
  const content::AnimalContent* c = content::AnimalContent::loaded();
  if (const auto* s = structure())
    for (const QString& id : s->pathologies)
      if (const auto* a = c->articleById(id))
        out << QVariantMap{{QStringLiteral("id"), a->id}, {QStringLiteral("title"), termName(a->title)},
                           {QStringLiteral("summary"), inlineMarkupHtml(termName(a->summary))}};
  return out;
}
QVariantList AnimalStructurePageState::related() const {
  QVariantList out;
  const content::AnimalContent* c = content::AnimalContent::loaded();
  if (const auto* s = structure())
    for (const QString& id : s->related)
      if (const auto* r = c->structureById(id))
        out << QVariantMap{{QStringLiteral("id"), r->id}, {QStringLiteral("title"), termName(r->title)}};
  return out;
}
QString AnimalStructurePageState::credit() const {
  const auto* s = structure();
  if (!s) return {};
  const CatalogRef l = catalogOf();
  QString out = s->ownText ? l->sourceOwnTextCredit() : l->sourceAnimalStructureCredit();
  // Said only of a text that is shown translated.
  if (ContentI18n::instance().hasTranslation(s->summary)) out += QLatin1Char(' ') + l->sourceMachineTranslated();
  const content::AnimalContent* c = content::AnimalContent::loaded();
  for (const auto& src : c->sources())
    if (src.id == s->source) {
      out += QLatin1Char(' ') + l->sourceAnimalModelCredit(src.name, s->license);
      break;
    }
  return out;
}
bool AnimalStructurePageState::bookmarked() const { return !id_.isEmpty() && NotesStore::instance().isBookmarked(id_); }
QString AnimalStructurePageState::note() const { return id_.isEmpty() ? QString() : NotesStore::instance().noteFor(id_); }
void AnimalStructurePageState::toggleBookmark() {
  if (valid()) NotesStore::instance().toggleBookmark(id_);
}
void AnimalStructurePageState::setNote(const QString& text) {
  if (valid() && text != note()) NotesStore::instance().setNote(id_, text);
}
void AnimalStructurePageState::reportError() {
  const auto* s = structure();
  if (!s) return;
  const content::AnimalSpecies* sp = content::AnimalContent::loaded()->speciesById(s->species);
  ContentErrorReport r{(sp ? sp->name : s->species) + QLatin1Char(' ') + s->title, QString(), s->id, currentLocaleName(), false};
  sendContentErrorReport(r);
}

// ---------------------------------------------------------------- the disease page

AnimalConditionPageState::AnimalConditionPageState(QObject* parent) : QObject(parent) {
  connect(&L10n::instance(), &L10n::changed, this, &AnimalConditionPageState::changed);
  connect(&ContentI18n::instance(), &ContentI18n::changed, this, &AnimalConditionPageState::changed);
}

void AnimalConditionPageState::setArticleId(const QString& id) {
  if (id == id_) return;
  id_ = id;
  emit changed();
}

void AnimalConditionPageState::setSpeciesId(const QString& id) {
  if (id == species_) return;
  species_ = id;
  emit changed();
}

const content::AnimalArticle* AnimalConditionPageState::article() const {
  const content::AnimalContent* c = content::AnimalContent::loaded();
  return c ? c->articleById(id_) : nullptr;
}

QString AnimalConditionPageState::header() const {
  const auto* a = article();
  if (!a) return {};
  const content::AnimalContent* c = content::AnimalContent::loaded();
  QStringList names;
  for (const QString& sp : a->species) {
    const content::AnimalSpecies* s = c->speciesById(sp);
    names << (s ? termName(s->name) : sp);
  }
  QString out = catalogOf()->animalDiseaseLabel() + QStringLiteral(" · ") + names.join(QStringLiteral(", "));
  const QString category = ContentI18n::instance().translateText(a->category);
  if (!category.isEmpty()) out += QStringLiteral(" · ") + category;
  return out;
}

QString AnimalConditionPageState::title() const {
  const auto* a = article();
  return a ? termName(a->title) : QString();
}

QString AnimalConditionPageState::summary() const {
  const auto* a = article();
  return a ? inlineMarkupHtml(termName(a->summary)) : QString();
}

QVariantList AnimalConditionPageState::keyPoints() const {
  QVariantList out;
  if (const auto* a = article())
    for (const QString& k : a->keyPoints) out << articleBlockValue(QStringLiteral("- ") + ContentI18n::instance().translateText(k));
  return out;
}

QVariantList AnimalConditionPageState::sections() const {
  QVariantList out;
  if (const auto* a = article())
    for (const auto& sec : a->sections) {
      QVariantList blocks;
      for (const QString& b : sec.blocks) blocks << articleBlockValue(ContentI18n::instance().translateText(b));
      out << QVariantMap{{QStringLiteral("title"), termName(sec.title)}, {QStringLiteral("blocks"), blocks}};
    }
  return out;
}

QVariantList AnimalConditionPageState::structures() const {
  QVariantList out;
  const auto* a = article();
  if (!a) return out;
  const content::AnimalContent* c = content::AnimalContent::loaded();
  for (const QString& id : a->structures)
    if (const auto* s = c->structureById(id); s && (s->species == species_ || a->species.size() == 1))
      out << QVariantMap{{QStringLiteral("id"), s->id}, {QStringLiteral("title"), termName(s->title)}};
  return out;
}

QVariantList AnimalConditionPageState::references() const {
  QVariantList out;
  if (const auto* a = article())
    for (const QString& r : a->references) out << articleBlockValue(QStringLiteral("- ") + r);
  return out;
}

QString AnimalConditionPageState::credit() const {
  const CatalogRef l = catalogOf();
  // The bundled articles are written for this app.
  QString out = l->sourceOwnTextCredit();
  const auto* a = article();
  if (a && ContentI18n::instance().hasTranslation(a->summary)) out += QLatin1Char(' ') + l->sourceMachineTranslated();
  return out;
}

}  // namespace veltrisa
