#include "app/atlas/detail_models_state.h"

#include <QVariantMap>
#include <cmath>

#include "app/atlas/view_memory.h"
#include "app/atlas/view_save.h"
#include "app/content/display_names.h"
#include "app/content/structure_catalog.h"
#include "app/shell/app_localizations.h"
#include "app/shell/content_i18n.h"
#include "app/shell/language_settings.h"
#include "app/shell/root_navigator.h"
#include <QDesktopServices>
#include <QUrl>
#include "app/shell/screen_launchers.h"
#include "app/viewer/detail_viewer.h"
#include "app/viewer/highlights.h"
#include "app/viewer/orbit_animator.h"
#include "app/viewer/orbit_camera.h"

namespace veltrisa {

namespace {
// The stored camera list as the pose reader takes it (numbers only; anything else fails it).
QVariant cameraListOf(const ojson& record) {
  auto it = record.find("c");
  if (it == record.end() || !it->is_array()) return {};
  QVariantList out;
  for (const ojson& v : *it) {
    if (v.is_number_integer())
      out << QVariant::fromValue<qlonglong>(v.get<qlonglong>());
    else if (v.is_number())
      out << v.get<double>();
    else
      out << QVariant(QString());
  }
  return out;
}
}  // namespace

QString detailModelName(const content::DetailModel& model) {
  return ContentI18n::instance().name(QStringLiteral("detailmodel:") + model.id, model.title);
}

QString detailStructureName(const content::DetailStructure& s) {
  return ContentI18n::instance().name(QStringLiteral("detail:") + s.id, s.name);
}

QString detailGroupLabel(const content::DetailModel& model, const QString& groupId) {
  for (const auto& g : model.groups)
    if (g.id == groupId)
      return ContentI18n::instance().name(QStringLiteral("detailgroup:") + model.id + QLatin1Char(':') + g.id, g.label);
  return {};
}

DetailModelsScreen::DetailModelsScreen(QObject* parent) : QObject(parent), saver_([this] { saveView(); }, 1000, this) {
  ViewMemory::addFlusher(this, [this] { saver_.flush(); });
  if (const auto listen = DetailViewerEnvironment::currentServices().profile.listenBackground)
    listen(this, [this] { emit backgroundChanged(); });
  // Names follow the language and its content tables.
  auto renamed = [this] {
    emit modelChanged();
    emit changed();
  };
  connect(&ContentI18n::instance(), &ContentI18n::changed, this, renamed);
  connect(&LanguageSettings::instance(), &LanguageSettings::changed, this, renamed);
}

bool DetailModelsScreen::darkBackground() const { return DetailViewerEnvironment::currentServices().profile.darkBackground(); }

DetailModelsScreen::~DetailModelsScreen() {
  ViewMemory::removeFlusher(this);
  saver_.flush();
  disconnect(revisionLink_);
}

ViewMemory& DetailModelsScreen::memory() const { return memory_ ? *memory_ : ViewMemory::instance(); }

void DetailModelsScreen::setModelId(const QString& id) {
  if (id == modelId_) return;
  const content::DetailCatalog* catalog = content::DetailCatalog::instance();
  if (!modelId_.isEmpty()) {
    chooseModel(id);
    return;
  }
  modelId_ = id;
  model_ = catalog ? catalog->modelById(id) : nullptr;
  emit modelChanged();
  emit changed();
}

void DetailModelsScreen::setStructureId(const QString& id) {
  if (scene_) return;  // used once, before the view is ready
  initialStructure_ = id;
  rememberView_ = id.isEmpty();
  emit modelChanged();
}

QString DetailModelsScreen::modelName() const { return model_ ? detailModelName(*model_) : modelId_; }

QString DetailModelsScreen::modelSubtitle() const {
  return model_ ? ContentI18n::instance().translateText(model_->subtitle) : QString();
}

QStringList DetailModelsScreen::packIds() const {
  return modelId_.isEmpty() ? QStringList() : QStringList{QStringLiteral("detail.") + modelId_};
}

QVariantList DetailModelsScreen::models() const {
  QVariantList out;
  const content::DetailCatalog* catalog = content::DetailCatalog::instance();
  if (!catalog) return out;
  const bool animal = model_ && model_->species.has_value();
  for (const auto& m : catalog->models()) {
    if (m->species.has_value() != animal) continue;
    out << QVariantMap{{QStringLiteral("id"), m->id},
                       {QStringLiteral("name"), detailModelName(*m)},
                       {QStringLiteral("current"), m->id == modelId_}};
  }
  return out;
}

QStringList DetailModelsScreen::layerLabels() const {
  QStringList out;
  if (!model_) return out;
  for (const QString& l : model_->layers) out << ContentI18n::instance().translateText(l);
  return out;
}

QVariantMap DetailModelsScreen::selection() const {
  if (!selected_ || !model_) return {};
  const content::DetailStructure& s = *selected_;
  QString header = detailModelName(*model_);
  const QString group = detailGroupLabel(*model_, s.group);
  if (!group.isEmpty()) header += QStringLiteral(" · ") + group;
  const content::DetailNode* node = pickedNode_.isEmpty() ? nullptr : detailNodeById(*model_, pickedNode_);
  QString nodeLabel;
  if (node && s.nodes.size() >= 2) nodeLabel = ContentI18n::instance().translateText(node->label);
  return {{QStringLiteral("structureId"), s.id},
          {QStringLiteral("header"), header},
          {QStringLiteral("side"), node && structureHasBothSides(s) ? sideOfPart(node->id) : QString()},
          {QStringLiteral("name"), detailStructureName(s)},
          {QStringLiteral("nodeLabel"), nodeLabel},
          {QStringLiteral("latin"), nodeLabel.isEmpty() ? s.latin : QString()},
          {QStringLiteral("summary"), ContentI18n::instance().translateText(s.summary)}};
}

QVariantList DetailModelsScreen::groups() const {
  QVariantList out;
  if (!model_ || model_->groups.size() < 2) return out;
  for (const auto& g : model_->groups)
    out << QVariantMap{{QStringLiteral("id"), g.id},
                       {QStringLiteral("label"), detailGroupLabel(*model_, g.id)},
                       {QStringLiteral("shown"), !scene_ || scene_->notHidden(g.id)}};
  return out;
}

const content::DetailStructure* DetailModelsScreen::structureById(const QString& id) const {
  const content::DetailCatalog* catalog = content::DetailCatalog::instance();
  return catalog && !id.isEmpty() ? catalog->structureById(id) : nullptr;
}

// --- model switch and the view ---

void DetailModelsScreen::chooseModel(const QString& id) {
  if (id == modelId_) return;
  saver_.flush();
  dropScene();
  const content::DetailCatalog* catalog = content::DetailCatalog::instance();
  modelId_ = id;
  model_ = catalog ? catalog->modelById(id) : nullptr;
  selected_ = nullptr;
  pickedNode_.clear();
  layerIndex_ = 0;
  viewDir_ = DetailViewDir::anterior;
  emit modelChanged();
  emit changed();
}

void DetailModelsScreen::dropScene() {
  disconnect(revisionLink_);
  scene_ = nullptr;
}

void DetailModelsScreen::onSceneReady(QObject* object) {
  auto* scene = qobject_cast<DetailSceneController*>(object);
  if (!scene || !model_ || scene->model() != model_) return;
  disconnect(revisionLink_);
  scene_ = scene;
  revisionLink_ = connect(&scene->revision(), &ChangeCounter::changed, this, &DetailModelsScreen::onRevision);
  emit changed();
  if (rememberView_) restoreView();
  const content::DetailStructure* s = structureById(initialStructure_);
  initialStructure_.clear();
  if (s && s->model == model_) showStructure(s->id);
}

void DetailModelsScreen::onRevision() {
  if (rememberView_ && !restoring_) saver_.schedule();
  emit changed();
}

// The camera alone changes no revision, yet a learner who only turns the model expects to
// find it turned: camera moves schedule the same save.
void DetailModelsScreen::onCameraMoved() {
  if (scene_ && rememberView_ && !restoring_) saver_.schedule();
}

void DetailModelsScreen::restoreView() {
  if (!scene_ || !model_) return;
  const std::optional<ojson> record = memory().get(closeUpViewKey(modelId_));
  if (!record || !record->is_object()) return;
  const std::optional<OrbitPose> pose = poseFromViewList(cameraListOf(*record));
  if (!pose) return;
  restoring_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{restoring_};
  auto p = record->find("p");
  if (p != record->end() && p->is_number()) {
    const double v = p->get<double>();
    if (std::isfinite(v)) {
      const int layer = int(v);
      if (layer != layerIndex_ && layer >= 0 && layer < int(model_->layers.size())) setLayer(layer);
    }
  }
  if (OrbitAnimator* a = scene_->animator()) a->animateTo(*pose, 0);
}

void DetailModelsScreen::saveView() {
  CloseUpViewState s;
  OrbitAnimator* a = scene_ ? scene_->animator() : nullptr;
  s.hasOrbitCamera = a != nullptr;
  s.keepsViews = rememberView_;
  s.modelId = modelId_;
  if (scene_ && scene_->model()) s.shownModelId = scene_->model()->id;
  if (a) s.pose = a->pose();
  s.layer = layerIndex_;
  saveCloseUpView(memory(), s);
}

// --- selection ---

void DetailModelsScreen::select(const content::DetailStructure* s, const QString& node) {
  if (scene_) {
    DetailSceneController::ColourMap colours;
    if (s)
      for (const QString& n : nodeIdsOf(*s)) colours.emplace_back(n, DetailRgba{kAmber[0], kAmber[1], kAmber[2], kAmber[3]});
    scene_->applyColors(colours);
  }
  selected_ = s;
  pickedNode_ = node;
  emit changed();
}

void DetailModelsScreen::onNodeTapped(const QString& node) {
  const content::DetailStructure* s = model_ && !node.isEmpty() ? model_->structureOfNode(node) : nullptr;
  select(s, node);
}

void DetailModelsScreen::showStructure(const QString& structureId) {
  const content::DetailStructure* s = structureById(structureId);
  if (!scene_ || !s || s->model != model_) return;
  if (!scene_->notHidden(s->group)) scene_->setGroupVisible(s->group, true);
  if (s->arch && scene_->arch() != DetailArch::both &&
      *s->arch != (scene_->arch() == DetailArch::upper ? QLatin1String("upper") : QLatin1String("lower")))
    scene_->setArch(DetailArch::both);
  if (model_->layers.size() > 1 && s->layer != layerIndex_) setLayer(s->layer);
  select(s, {});
  scene_->frameNodes(nodeIdsOf(*s));
}

void DetailModelsScreen::openDetails() {
  if (!selected_) return;
  const QString id = selected_->id;
  QPointer<DetailModelsScreen> self(this);
  RootNavigator::instance()
      .push(QStringLiteral("detail-structure"), {{QStringLiteral("itemId"), id}, {QStringLiteral("fromCloseUp"), true}})
      .then(this, [self, id](const QVariant& result) {
        if (self && result.toString() == QLatin1String("show")) self->showStructure(id);
      });
}

void DetailModelsScreen::setLayer(int index) {
  if (scene_) scene_->setLayer(index);
  layerIndex_ = index;
  emit changed();
  if (selected_ && scene_ && !scene_->structureMatches(*selected_)) select(nullptr, {});
}

void DetailModelsScreen::hideSelection() {
  if (!selected_) return;
  if (scene_) scene_->hideNodes(nodeIdsOf(*selected_));
  select(nullptr, {});
}

void DetailModelsScreen::seeThroughSelection() {
  if (!selected_ || !scene_) return;
  std::set<QString> names = scene_->seeThroughNodes();
  for (const QString& n : nodeIdsOf(*selected_)) names.insert(n);
  scene_->setSeeThrough(names);
  select(nullptr, {});
}

void DetailModelsScreen::isolateSelection() {
  if (selected_ && scene_) scene_->isolateNodes(nodeIdsOf(*selected_));
}

void DetailModelsScreen::fadeOthers() {
  if (selected_ && scene_) scene_->seeThroughOthers(nodeIdsOf(*selected_));
}

void DetailModelsScreen::frameSelection() {
  if (selected_ && scene_) scene_->frameNodes(nodeIdsOf(*selected_));
}

void DetailModelsScreen::showAll() {
  if (scene_) scene_->showAll();
}

void DetailModelsScreen::resetView() {
  if (scene_) scene_->resetView();
  emit changed();
}

void DetailModelsScreen::setViewDir(int dir) {
  if (dir < 0 || dir > 3) return;
  if (scene_) scene_->setView(DetailViewDir(dir));
  viewDir_ = DetailViewDir(dir);
  emit changed();
}

// --- filters ---

void DetailModelsScreen::setSide(int side) {
  if (!scene_ || side < 0 || side > 2) return;
  scene_->setSide(DetailSide(side));
  emit changed();
}

void DetailModelsScreen::setArch(int arch) {
  if (!scene_ || arch < 0 || arch > 2) return;
  scene_->setArch(DetailArch(arch));
  if (selected_ && !scene_->structureMatches(*selected_)) select(nullptr, {});
  emit changed();
}

void DetailModelsScreen::setGroupShown(const QString& groupId, bool shown) {
  if (!scene_) return;
  scene_->setGroupVisible(groupId, shown);
  if (selected_ && !scene_->structureMatches(*selected_)) select(nullptr, {});
  emit changed();
}

// --- the structure page ---

void DetailStructurePageState::setItemId(const QString& id) {
  if (id == itemId_) return;
  itemId_ = id;
  const content::DetailCatalog* catalog = content::DetailCatalog::instance();
  s_ = catalog ? catalog->structureById(id) : nullptr;
  emit changed();
}

QString DetailStructurePageState::overline() const {
  if (!s_ || !s_->model) return {};
  const QString group = detailGroupLabel(*s_->model, s_->group);
  return detailModelName(*s_->model) + (group.isEmpty() ? QString() : QStringLiteral(" · ") + group);
}

QString DetailStructurePageState::summary() const { return s_ ? ContentI18n::instance().translateText(s_->summary) : QString(); }

QVariantList DetailStructurePageState::facts() const {
  QVariantList out;
  if (!s_) return out;
  for (size_t i = 0; i < s_->facts.size(); ++i)
    out << QVariantMap{{QStringLiteral("label"), ContentI18n::instance().translateText(s_->facts[i].label)},
                       {QStringLiteral("value"), ContentI18n::instance().translateText(s_->facts[i].text)},
                       {QStringLiteral("last"), i + 1 == s_->facts.size()}};
  return out;
}

QStringList DetailStructurePageState::nodeLabels() const {
  QStringList out;
  if (!s_ || s_->nodes.size() < 2) return out;
  for (const auto& n : s_->nodes) out << ContentI18n::instance().translateText(n.label);
  return out;
}

QString DetailStructurePageState::linkedName() const {
  const content::StructureCatalog* catalog = content::StructureCatalog::instance();
  const content::Structure* linked = s_ && s_->structure && catalog ? catalog->byId(*s_->structure) : nullptr;
  return linked ? structureName(linked->system, linked->id, linked->name) : QString();
}

QVariantList DetailStructurePageState::sources() const {
  QVariantList out;
  if (!s_ || !s_->model) return out;
  std::vector<const content::ContentSource*> shown;
  for (const content::ContentSource* src : s_->model->sources)
    if (s_->sources.contains(src->id)) shown.push_back(src);
  if (shown.empty()) shown = s_->model->sources;
  for (const content::ContentSource* src : shown) {
    const QString text = src->title + QStringLiteral(" (") + src->author.value_or(QStringLiteral("ZID")) + QStringLiteral("), ") +
                         src->licence;
    out << QVariantMap{{QStringLiteral("text"), catalogOf()->detailModelSource(text)}, {QStringLiteral("url"), src->url}};
  }
  return out;
}

void DetailStructurePageState::openLinked() {
  if (!s_ || !s_->structure || linkedName().isEmpty()) return;
  RootNavigator::instance().pushRoute(QStringLiteral("structure"), {{QStringLiteral("itemId"), *s_->structure}});
}

void DetailStructurePageState::openSource(const QString& url) {
  const QUrl u(url);
  if (u.isValid() && (u.scheme() == QLatin1String("https") || u.scheme() == QLatin1String("http"))) QDesktopServices::openUrl(u);
}

void DetailStructurePageState::openInCloseUp() {
  if (s_ && s_->model) ScreenLaunchers::openDetailModel(this, s_->model->id, s_->id);
}

// --- the list page ---

QVariantList CloseUpModelList::rows() const {
  QVariantList out;
  const content::DetailCatalog* catalog = content::DetailCatalog::instance();
  if (!catalog) return out;
  for (const auto& m : catalog->models()) {
    if (m->species) continue;
    out << QVariantMap{{QStringLiteral("id"), m->id},
                       {QStringLiteral("name"), detailModelName(*m)},
                       {QStringLiteral("subtitle"), ContentI18n::instance().translateText(m->subtitle)},
                       {QStringLiteral("count"), int(m->parts.size())}};
  }
  return out;
}

void CloseUpModelList::open(const QString& modelId) { ScreenLaunchers::openDetailModel(this, modelId); }

QVariantList CloseUpModelList::sources() const {
  QVariantList out;
  const content::DetailCatalog* catalog = content::DetailCatalog::instance();
  if (!catalog) return out;
  for (const auto& src : catalog->sources())
    out << QVariantMap{{QStringLiteral("title"), src->title},
                       {QStringLiteral("citation"), src->citation},
                       {QStringLiteral("link"), src->licence + QStringLiteral(" · ") + src->doi.value_or(src->url)},
                       {QStringLiteral("url"), src->licenceUrl}};
  return out;
}

void CloseUpModelList::openLicence(const QString& url) {
  const QUrl u(url);
  if (u.isValid() && (u.scheme() == QLatin1String("https") || u.scheme() == QLatin1String("http"))) QDesktopServices::openUrl(u);
}

}  // namespace veltrisa
