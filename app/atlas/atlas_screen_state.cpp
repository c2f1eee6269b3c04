#include "app/atlas/atlas_screen_state.h"

#include <algorithm>

#include "app/atlas/branch_tree.h"
#include "app/atlas/relation_highlight.h"
#include "app/content/landmark_catalog.h"
#include "app/packs/pack_store.h"
#include "app/viewer/landmark_overlay.h"
#include "app/atlas/view_memory.h"
#include "app/atlas/view_share_sheet_state.h"
#include "app/content/body_catalog.h"
#include "app/content/display_names.h"
#include "app/content/structure_catalog.h"
#include "app/viewer/orbit_camera.h"
#include "app/shell/app_localizations.h"
#include "app/shell/async.h"
#include "app/shell/json_guards.h"
#include "app/shell/content_i18n.h"
#include "app/shell/language_settings.h"
#include "app/shell/root_navigator.h"
#include "app/shell/screen_routes.h"
#include "app/userdata/body_sex_store.h"
#include "app/userdata/onboarding_profile.h"
#include "app/viewer/attachments.h"
#include "app/viewer/highlights.h"
#include "app/viewer/orbit_animator.h"
#include "app/viewer/pointer_actions.h"
#include "app/viewer/viewer_settings.h"
#include "platform/log/log.h"
#include "platform/prefs/preference_store.h"

namespace veltrisa {

namespace {

// App-wide values of the atlas: they outlive one page.
bool gXray = false;
bool gChromeTipSeen = false;
std::optional<bool> gNavCoachShown;  // unset until read once per run

const QString kLog = QStringLiteral("Atlas");

const content::BodyCatalog* body() { return content::BodyCatalog::instance(); }

std::optional<bool> readPrefBool(const QString& key) {
  if (auto store = prefs::current()) {
    if (!store->contains(key)) return false;
    if (auto v = store->getBool(key)) return *v;
    return std::nullopt;  // a value of another type
  }
  return std::nullopt;
}

void writePrefBool(const QString& key) {
  if (auto store = prefs::current()) store->setBool(key, true);  // errors ignored: the tip may come again
}

ModelChoice withSex(const ModelChoice& choice, bool female) {
  return ModelChoice::of(choice.whole ? std::nullopt : choice.limb, female);
}

QString systemName(BodySystem s) { return nameOf(s); }

std::vector<BodySystem> toVector(const std::set<BodySystem>& s) { return {s.begin(), s.end()}; }

const char* kSwatch[] = {"#D1C7AD", "#B33B33", "#D69685", "#C42929", "#3357B0", "#EDD161", "#C4D1D6", "#73B05C", "#F5D696"};

}  // namespace

AtlasScreenHooks& AtlasScreenHooks::instance() {
  static auto* h = new AtlasScreenHooks();
  return *h;
}

bool AtlasScreenState::xrayMode() { return gXray; }

void AtlasScreenState::resetAppWideForTesting() {
  gXray = false;
  gChromeTipSeen = false;
  gNavCoachShown.reset();
}

std::optional<bool> AtlasScreenState::navCoachStateForTesting() { return gNavCoachShown; }

AtlasScreenState::AtlasScreenState(QObject* parent) : QObject(parent) {
  singleTap_.setSingleShot(true);
  singleTap_.setInterval(kSingleTapMs);
  connect(&singleTap_, &QTimer::timeout, this, &AtlasScreenState::singleTapOnEmpty);
  parkTimer_.setSingleShot(true);
  parkTimer_.setInterval(kParkMs);
  connect(&parkTimer_, &QTimer::timeout, this, [this] {
    if (!shown_) parkViewer(false);
  });
  gestureTimer_.setSingleShot(true);
  gestureTimer_.setInterval(kGestureHintMs);
  connect(&gestureTimer_, &QTimer::timeout, this, &AtlasScreenState::dismissGestureHint);
  // The starting values are needed by the viewer the page builds before it completes.
  initState();
  openedAtMs_ = QDateTime::currentMSecsSinceEpoch();
  connect(&NotesStore::instance(), &NotesStore::changed, this, &AtlasScreenState::pinsChanged);
}

AtlasScreenState::~AtlasScreenState() {
  if (viewSave_) viewSave_->flush();
  if (handle_) ScreenRegistry::instance().remove(handle_);
}

void AtlasScreenState::componentComplete() { completed_ = true; }

void AtlasScreenState::initState() {
  // The tab's atlas is a plain one: it starts where the learner left and keeps its views.
  viewPersistence_ = true;
  AtlasStart start;
  start.remembersViews = viewPersistence_;
  start.lastHumanModel = viewMemory().lastHumanModel();
  start.bodySexFemale = BodySexStore::instance().female();
  start.focusIsSystems = OnboardingProfile::instance().focus() == LearnFocus::systems;
  model_ = startingModel(start);
  const KnownPartTest known = [](const QString& id) { return body() && body()->isKnownPart(id); };
  const auto saved = viewPersistence_ ? savedViewOf(viewMemory(), model_, known) : std::nullopt;
  if (saved) start.savedViewSystems = saved->systems;
  systems_ = startingSystems(start);
  side_ = saved ? saved->side : (model_.whole ? SideFilter::both : SideFilter::right);
  landmarkMode_ = false;

  auto& registry = ScreenRegistry::instance();
  handle_ = registry.push(QStringLiteral("atlas"));
  hiddenByScreens_ = registry.busy() > 0;
  connect(&registry, &ScreenRegistry::openScreensChanged, this, &AtlasScreenState::onScreensChanged);
  connect(&registry, &ScreenRegistry::busyChanged, this, &AtlasScreenState::onScreensChanged);
  connect(&BodySexStore::instance(), &BodySexStore::changed, this, [this] {
    const ModelChoice next = withSex(model_, BodySexStore::instance().female());
    switchModel(next.whole, int(regionOf(next)), next.female);
  });
  connect(&ViewerBackgroundStore::instance(), &ViewerBackgroundStore::changed, this, &AtlasScreenState::backgroundChanged);
  auto texts = [this] {
    ++textsVersion_;
    emit textsChanged();
    emit selectionChanged();
    emit viewChanged();
  };
  connect(&LanguageSettings::instance(), &LanguageSettings::changed, this, texts);
  connect(&ContentI18n::instance(), &ContentI18n::changed, this, texts);
  connect(&ClassicRotateSetting::instance(), &ClassicRotateSetting::changed, this, &AtlasScreenState::textsChanged);
  // "Show in 3D" of a reference page: taken while the atlas is on screen.
  connect(&AtlasFocus::instance(), &AtlasFocus::requested, this, [this] {
    if (shown_) takeFocusRequest();
  });
  takeFocusRequest();
  // The two one-time tips: the chrome tip is read at every start, the coach once per run.
  if (auto seen = readPrefBool(chromeTipKey)) gChromeTipSeen = *seen;
  if (!gNavCoachShown) gNavCoachShown = readPrefBool(navCoachKey).value_or(false);
  emit modelChanged();
  emit viewChanged();
  emit parkedChanged();
}

// --- inputs ---

void AtlasScreenState::setShown(bool on) {
  if (shown_ == on) return;
  shown_ = on;
  if (!on) {
    if (!parked()) parkTimer_.start();
  } else {
    parkTimer_.stop();
    if (parkedWhileInactive_) {
      parkedWhileInactive_ = false;
      emit parkedChanged();
    }
    takeFocusRequest();
  }
  emit shownChanged();
}

void AtlasScreenState::setWidth(qreal w) {
  if (qFuzzyCompare(width_, w)) return;
  width_ = w;
  emit widthChanged();
}

// --- texts ---

QString AtlasScreenState::modelTitle() const {
  const auto t = catalogOf();
  if (model_.whole) return t->atlasWholeBody();
  return limbDisplayName(regionOf(model_));
}

bool AtlasScreenState::femaleMissing() const {
  if (!model_.female) return false;
  const auto& assets = AtlasViewerEnvironment::instance().services.assets;
  const QString file = QStringLiteral("assets/model/female_") + limbKey(regionOf(model_)) + QStringLiteral(".glb");
  return !assets.hasAsset || !assets.hasAsset(file);
}

QStringList AtlasScreenState::visibleSystemNames() const {
  QStringList out;
  for (BodySystem s : systems_) out << systemName(s);
  return out;
}

bool AtlasScreenState::landmarkHint() const {
  return landmarkHintShown(systems_.count(BodySystem::bone), landmarkMode_, boneView(), selected_ != nullptr,
                           selected_ && selected_->bone);
}

QStringList AtlasScreenState::chips() const {
  ChipInputs in;
  in.wholeBody = model_.whole;
  in.peelLevel = peel_;
  in.boneVisible = systems_.count(BodySystem::bone);
  in.landmarkMode = landmarkMode_;
  in.boneView = boneView();
  in.xray = gXray;
  in.sectionCut = cut_.has_value();
  in.isolation = isolation_.has_value();
  in.isolationHasMuscle = isolation_ && isolation_->muscle;
  in.partsChanged = partsChanged_;
  return atlasChips(in);
}

QString AtlasScreenState::peelName() const {
  const auto t = catalogOf();
  const QString names[] = {t->layerSuperficial(), t->layerMiddle(), t->layerDeep(), t->layerSkeleton()};
  return names[std::clamp(peel_, 0, 3)];
}

namespace {
QString systemLabel(const AppLocalizations& t, BodySystem s) {
  switch (s) {
    case BodySystem::bone: return t.layerSkeleton();
    case BodySystem::muscle: return t.layerMuscles();
    case BodySystem::organ: return t.layerOrgans();
    case BodySystem::artery: return t.layerArteries();
    case BodySystem::vein: return t.layerVeins();
    case BodySystem::nerve: return t.layerNerves();
    case BodySystem::ligament: return t.layerLigaments();
    case BodySystem::lymphatic: return t.layerLymphatic();
    case BodySystem::fat: return t.systemFat();
  }
  return {};
}
QString kindLabel(const AppLocalizations& t, BodySystem s) {
  switch (s) {
    case BodySystem::bone: return t.layerKindBone();
    case BodySystem::muscle: return t.layerKindMuscle();
    case BodySystem::organ: return t.layerKindOrgan();
    case BodySystem::artery: return t.layerKindArtery();
    case BodySystem::vein: return t.layerKindVein();
    case BodySystem::nerve: return t.layerKindNerve();
    case BodySystem::ligament: return t.layerKindLigament();
    case BodySystem::lymphatic: return t.layerLymphoidTissue();
    case BodySystem::fat: return t.systemFat();
  }
  return {};
}
}  // namespace

QVariantList AtlasScreenState::systemRows() const {
  QVariantList rows;
  if (!body()) return rows;
  const auto t = catalogOf();
  for (BodySystem s : systemsPresent(model_, *body())) {
    rows << QVariantMap{{QStringLiteral("system"), systemName(s)},
                        {QStringLiteral("label"), systemLabel(*t, s)},
                        {QStringLiteral("on"), bool(systems_.count(s))},
                        {QStringLiteral("swatch"), QString::fromLatin1(kSwatch[int(s)])}};
  }
  return rows;
}

QVariantList AtlasScreenState::toolTileList() const {
  ToolInputs in;
  in.xray = gXray;
  in.sectionCut = cut_.has_value();
  in.boneVisible = systems_.count(BodySystem::bone);
  in.landmarkMode = landmarkMode_;
  in.boneView = boneView();
  in.isolation = isolation_.has_value();
  in.selected = selected_;
  const auto t = catalogOf();
  QVariantList out;
  for (const auto& tile : toolTiles(in)) {
    QString label, note;
    if (tile.key == QLatin1String("tool_xray")) label = t->atlasXray();
    else if (tile.key == QLatin1String("tool_section")) label = t->sectionLabel();
    else if (tile.key == QLatin1String("tool_landmarks")) label = t->layerLandmarks();
    else if (tile.key == QLatin1String("tool_fadeOthers")) label = t->atlasFadeOthers();
    else if (tile.key == QLatin1String("tool_attachments")) label = t->layerAttachments();
    else if (tile.key == QLatin1String("tool_trace")) label = t->cardTraceBranches();
    else if (tile.key == QLatin1String("tool_pins")) label = t->pinsTitle();
    else if (tile.key == QLatin1String("tool_share")) label = t->shareThisView();
    switch (tile.note) {
      case ToolNote::needsMuscle: note = t->viewerTapMuscleFirst(); break;
      case ToolNote::needsMuscleOrBone: note = t->viewerTapMuscleOrBoneFirst(); break;
      case ToolNote::needsVesselOrNerve: note = t->viewerTapVesselOrNerveFirst(); break;
      case ToolNote::none: break;
    }
    out << QVariantMap{{QStringLiteral("key"), tile.key},     {QStringLiteral("icon"), tile.icon},
                       {QStringLiteral("label"), label},      {QStringLiteral("note"), note},
                       {QStringLiteral("active"), tile.active}, {QStringLiteral("enabled"), tile.enabled}};
  }
  return out;
}

QVariantMap AtlasScreenState::panel() const {
  if (!selected_) return {};
  const auto t = catalogOf();
  PanelTexts texts;
  texts.contentLanguage = ContentI18n::instance().lang();
  for (int i = 0; i <= int(BodySystem::fat); ++i) texts.systemLabels << kindLabel(*t, BodySystem(i));
  for (int i = 0; i < 4; ++i) texts.depthLabels << depthLabel(i);
  texts.leftLabel = t->atlasSideLeftLower();
  texts.rightLabel = t->atlasSideRightLower();
  const PanelInfo info = panelInfo(*selected_, texts);
  const bool detailsAvailable = !info.detailsRoute.isEmpty() && ScreenRoutes::instance().hasRoute(info.detailsRoute);
  return {{QStringLiteral("name"), info.displayName},
          {QStringLiteral("latin"), info.latin},
          {QStringLiteral("english"), info.english},
          {QStringLiteral("kind"), info.kindLine},
          {QStringLiteral("action"), info.action},
          {QStringLiteral("origin"), info.origin},
          {QStringLiteral("insertion"), info.insertion},
          {QStringLiteral("nerve"), info.nerve},
          {QStringLiteral("hasMuscle"), info.hasMuscle},
          {QStringLiteral("canIsolate"), info.canIsolate},
          {QStringLiteral("showBranch"), info.showBranch},
          {QStringLiteral("details"), detailsAvailable}};
}

namespace {
QVariantList muscleRows(const std::vector<const content::Muscle*>& list) {
  QVariantList out;
  for (const auto* m : list)
    out << QVariantMap{{QStringLiteral("itemId"), m->id},
                       {QStringLiteral("name"), ContentI18n::instance().name(QStringLiteral("muscle:") + m->id, m->name)}};
  return out;
}
}  // namespace

QVariantList AtlasScreenState::originMuscles() const { return attachmentsShown() ? muscleRows(attached_.origins) : QVariantList{}; }
QVariantList AtlasScreenState::insertionMuscles() const {
  return attachmentsShown() ? muscleRows(attached_.insertions) : QVariantList{};
}

QString AtlasScreenState::gestureHintText() const {
  const auto t = catalogOf();
  return ClassicRotateSetting::instance().enabled() ? t->atlasClassicNavHint() : t->viewerNavHint();
}

qreal AtlasScreenState::loadProgress() const {
  ModelController* c = controller();
  if (!c || !c->loadProgress()) return -1;
  return *c->loadProgress();
}

bool AtlasScreenState::regionJumpAvailable() const {
  ModelController* c = controller();
  return c && c->animator() && model_.whole;
}

bool AtlasScreenState::regionJumpShownNow() const {
  if (!regionJumpAvailable()) return false;
  OrbitAnimator* a = controller()->animator();
  const auto home = a->homePose();
  return regionJumpShown(chromeVisible_, home ? std::optional<double>(home->r) : std::nullopt, a->radius());
}

int AtlasScreenState::regionJumpSelected() const {
  if (!regionJumpAvailable()) return -1;
  return nearestRegionPreset(controller()->animator()->focus().y);
}

bool AtlasScreenState::bodySexFemale() const { return BodySexStore::instance().female(); }

bool AtlasScreenState::darkBackground() const { return ViewerBackgroundStore::instance().dark(); }

ModelController* AtlasScreenState::controller() const {
  ModelController* c = listened_;
  return c && !c->disposed() ? c : nullptr;
}

const content::ModelPart* AtlasScreenState::catalogPart(const QString& id) const {
  return body() && !id.isEmpty() ? body()->part(id) : nullptr;
}

void AtlasScreenState::showSnack(const QString& text, int ms) {
  emit snack(text, ms);
  emit RootNavigator::instance().snackRequested(text, ms);
}

void AtlasScreenState::scheduleSave() {
  if (viewSave_) viewSave_->schedule();
}

// --- the viewer ---

void AtlasScreenState::attachHost(AtlasViewerHost* host) {
  if (host_ == host) return;
  if (host_) disconnect(host_, nullptr, this, nullptr);
  releaseController();
  host_ = host;
  if (!host) return;
  host->setVisibleSystems(toVector(systems_));
  host->setSideFilter(side_);
  connect(host, &AtlasViewerHost::created, this, [this, host] {
    if (host_ == host) onViewerReady(host->controller());
  });
  connect(host, &AtlasViewerHost::releasing, this, [this, host] {
    if (host_ == host) releaseController();
  });
  connect(host, &AtlasViewerHost::selectionChanged, this, [this, host] {
    // The stored view puts its selection back through the viewer.
    if (host_ != host || selectingFromRestore_) return;
    if (host->selectedPart() != selectedPart()) selectPart(host->selectedPart());
  });
  if (viewSave_) viewSave_->setHost(host);
  if (ModelController* c = host->controller()) {
    c->setVisibleSystems(toVector(systems_));
    c->setSideFilter(side_);
    onViewerReady(c);
  }
}

void AtlasScreenState::releaseController() {
  disconnect(changesConn_);
  disconnect(progressConn_);
  const bool had = listened_ != nullptr;
  listened_ = nullptr;
  singleTap_.stop();
  if (had) {
    emit readyChanged();
    emit loadProgressChanged();
    emit cameraChanged();
  }
}

void AtlasScreenState::onViewerReady(ModelController* c) {
  if (!c || listened_ == c) return;
  listened_ = c;
  changesConn_ = connect(&c->changes(), &ChangeCounter::changed, this, &AtlasScreenState::onControllerChanged);
  progressConn_ = connect(c, &ModelController::loadProgressChanged, this, &AtlasScreenState::loadProgressChanged);
  emit readyChanged();
  emit loadProgressChanged();
  // A parked view comes back first; an atlas that keeps views gets it from its stored view,
  // which the park has just written.
  auto parked = std::move(parkedView_);
  parkedView_.reset();
  if (parked && !viewPersistence_) {
    lookFrom(c, parked->focus, parked->eyeOffset);
    if (parked->peel != 0) applyPeelLevel(parked->peel);
    if (parked->selected) {
      QPointer<ModelController> guard(c);
      const QString id = *parked->selected;
      async::whenFinished(c->loadVisibleParts(), this, [this, guard, id](std::optional<QString>) {
        if (current(guard) && guard->isPartPickable(id)) selectPart(id);
      });
    }
  }
  if (gXray) applyFocus();
  if (cut_) applySection();
  const auto limbs = modelLimbs();
  if (pinToOpen_) {
    const auto limb = limbFromKey(pinToOpen_->limb);
    if (limb && std::find(limbs.begin(), limbs.end(), *limb) != limbs.end()) {
      const Pin pin = *pinToOpen_;
      pinToOpen_.reset();
      openPin(pin);
    }
  }
  if (shared_ && !sharedApplied_) applySharedView(c);
  emit cameraChanged();
  emit pinsChanged();
  if (pendingFocus_) {
    const AtlasFocusRequest request = *pendingFocus_;
    pendingFocus_.reset();
    applyFocusRequest(request);
  }
}

// --- focus requests of the reference pages ---

namespace {

// The regions a request needs on screen (empty: any model will do).
std::set<Limb> limbsOfRequest(const AtlasFocusRequest& r) {
  const content::BodyCatalog* b = content::BodyCatalog::instance();
  std::set<Limb> out;
  if (!b) return out;
  switch (r.kind) {
    case AtlasFocusRequest::Kind::muscle:
      if (const content::Muscle* m = b->muscleById(r.itemId)) out.insert(m->limb);
      break;
    case AtlasFocusRequest::Kind::bone:
      if (const content::Bone* bone = b->boneById(r.itemId))
        if (!bone->parts.empty()) out.insert(bone->parts.front()->limb);
      break;
    case AtlasFocusRequest::Kind::structure:
      for (const content::ModelPart* p : b->partList())
        if (p->structure && p->structure->id == r.itemId) {
          out.insert(p->limb);
          break;
        }
      break;
    case AtlasFocusRequest::Kind::highlight:
      if (r.highlight) out = r.highlight->limbs;
      break;
  }
  return out;
}

}  // namespace

QString AtlasScreenState::relationHighlightKind() const {
  return relationHighlight_ ? nameOf(relationHighlight_->kind) : QString();
}

void AtlasScreenState::takeFocusRequest() {
  std::optional<AtlasFocusRequest> r = AtlasFocus::instance().take();
  if (r) applyFocusRequest(*r);
}

void AtlasScreenState::applyFocusRequest(const AtlasFocusRequest& request) {
  const content::BodyCatalog* b = content::BodyCatalog::instance();
  if (!b) return;
  // The model must hold what is asked for: else the whole body, which holds every region.
  const std::set<Limb> needed = limbsOfRequest(request);
  const auto shownLimbs = limbsOf(model_);
  const bool covered = std::all_of(needed.begin(), needed.end(), [&](Limb l) {
    return std::find(shownLimbs.begin(), shownLimbs.end(), l) != shownLimbs.end();
  });
  if (!covered) {
    pendingFocus_ = request;
    switchModel(true, int(Limb::trunk), model_.female);
    return;
  }
  ModelController* c = controller();
  if (!c) {  // applied once the viewer is ready
    pendingFocus_ = request;
    return;
  }
  if (isolation_) exitIsolation(false);
  auto inModel = [&](const content::ModelPart* p) {
    return p && std::find(shownLimbs.begin(), shownLimbs.end(), p->limb) != shownLimbs.end() && c->catalog() &&
           c->catalog()->part(p->id);
  };
  auto ensureSystem = [&](BodySystem s) {
    if (!systems_.count(s)) {
      auto next = systems_;
      next.insert(s);
      setVisibleSystems(next);
    }
  };
  QPointer<ModelController> guard(c);
  // Selects the part once the files it needs have come, then runs `then`.
  auto selectWhenLoaded = [this, guard](QString partId, std::function<void()> then) {
    async::whenFinished(guard->loadVisibleParts(), this, [this, guard, partId, then](std::optional<QString>) {
      if (!current(guard)) return;
      selectPart(partId);
      if (then) then();
    });
  };
  switch (request.kind) {
    case AtlasFocusRequest::Kind::muscle: {
      const content::Muscle* m = b->muscleById(request.itemId);
      if (!m) return;
      const auto first = std::find_if(m->parts.begin(), m->parts.end(), inModel);
      if (first == m->parts.end()) return;
      ensureSystem(BodySystem::muscle);
      // The muscle's shallowest part is the outermost one shown.
      applyPeelLevel(std::max(0, m->shallowestLayer() - 1));
      setViewDirection(int(m->view));
      const bool isolate = request.isolate;
      selectWhenLoaded((*first)->id, [this, isolate] {
        if (isolate) isolateSelection();
      });
      break;
    }
    case AtlasFocusRequest::Kind::bone: {
      const content::Bone* bone = b->boneById(request.itemId);
      if (!bone) return;
      const auto first = std::find_if(bone->parts.begin(), bone->parts.end(), inModel);
      if (first == bone->parts.end()) return;
      ensureSystem(BodySystem::bone);
      applyPeelLevel(3);
      const bool isolate = request.isolate, landmarks = request.showLandmarks || request.landmarkGroup.has_value();
      const std::optional<QString> group = request.landmarkGroup;
      const QString boneId = bone->id;
      selectWhenLoaded((*first)->id, [this, guard, isolate, landmarks, group, boneId] {
        if (landmarks) setBoneMode(true);
        if (group) {
          // The named landmark is marked: its first point on a part the view can pick.
          const auto* catalog = content::LandmarkCatalog::instance();
          for (const content::LandmarkBone* g : catalog ? catalog->groupsOf(boneId) : std::vector<const content::LandmarkBone*>{})
            if (g->name == *group) {
              for (const auto& point : model_.female ? g->femalePoints : g->points)
                if (guard->isPartPickable(point->part)) {
                  highlightedLandmark_ = landmarkKey(*point);
                  emit viewChanged();
                  break;
                }
              break;
            }
        }
        if (isolate && !group) isolateSelection();
      });
      break;
    }
    case AtlasFocusRequest::Kind::structure: {
      const content::ModelPart* first = nullptr;
      for (const content::ModelPart* p : b->partList())
        if (p->structure && p->structure->id == request.itemId && inModel(p)) {
          first = p;
          break;
        }
      if (!first) return;
      ensureSystem(first->system);
      selectWhenLoaded(first->id, {});
      break;
    }
    case AtlasFocusRequest::Kind::highlight: {
      if (!request.highlight) return;
      const auto highlight = request.highlight;
      selectPart({});
      auto systems = systems_;
      systems.insert(highlight->systems.begin(), highlight->systems.end());
      if (systems != systems_) setVisibleSystems(systems);
      if (highlight->sideFilter != side_) setSideFilter(int(highlight->sideFilter));
      // Lit muscles must be in sight: peel down to the shallowest of them.
      int shallowest = 4;
      for (const auto& [id, colour] : highlight->colours)
        if (const content::ModelPart* p = b->part(id); p && p->system == BodySystem::muscle)
          shallowest = std::min(shallowest, std::max(1, p->layer));
      if (shallowest <= 3 && peel_ >= shallowest) applyPeelLevel(shallowest - 1);
      relationHighlight_ = highlight;
      emit selectionChanged();
      async::whenFinished(c->loadVisibleParts(), this, [this, guard, highlight](std::optional<QString>) {
        if (!current(guard) || relationHighlight_ != highlight) return;
        applyRelationHighlight(guard, *highlight);
        if (highlight->view) setViewDirection(int(*highlight->view));
        partsChanged_ = true;
        emit viewChanged();
      });
      break;
    }
  }
}

QString AtlasScreenState::attachmentPackId() const {
  return model_.female ? QStringLiteral("attach.female") : QStringLiteral("attach.male");
}

void AtlasScreenState::packsAnswered(bool ready) {
  const content::ModelPart* part = std::exchange(isolationAwaitingPacks_, nullptr);
  if (!ready || !part || part != selected_ || !controller()) return;
  packsConfirmed_ = true;
  isolateSelection();
}

void AtlasScreenState::onPacksReady() {
  ++generation_;
  emit modelChanged();
}

void AtlasScreenState::clearRelationHighlight() {
  if (!relationHighlight_) return;
  relationHighlight_.reset();
  clearHighlights();
  emit selectionChanged();
}

void AtlasScreenState::syncFromController() {
  ModelController* c = controller();
  if (!c) return;
  bool changed = false;
  const std::set<BodySystem> systems(c->visibleSystems().begin(), c->visibleSystems().end());
  if (systems != systems_) {
    systems_ = systems;
    changed = true;
  }
  if (c->peelLevel() != peel_) {
    peel_ = c->peelLevel();
    changed = true;
  }
  if (c->sideFilter() != side_) {
    side_ = c->sideFilter();
    changed = true;
  }
  const auto cut = PartLooks::of(c)->sectionCut();
  if (cut != cut_) {
    cut_ = cut;
    changed = true;
  }
  if (changed) emit viewChanged();
}

void AtlasScreenState::onControllerChanged() {
  ModelController* c = controller();
  if (!c) return;
  syncFromController();
  emit cameraChanged();
  // The gesture hint: once per installation, on the whole body zoomed in twofold.
  OrbitAnimator* a = c->animator();
  if (!a || gestureHint_) return;
  if (!navCoachDue(gNavCoachShown, model_.whole, a->maxZoomRatio())) return;
  gNavCoachShown = true;
  writePrefBool(navCoachKey);
  gestureHint_ = true;
  chromeVisible_ = true;
  gestureTimer_.start();
  emit chromeChanged();
  emit cameraChanged();
}

// --- model ---

void AtlasScreenState::switchModel(bool whole, int limb, bool female) {
  const ModelChoice next = ModelChoice::of(whole ? std::nullopt : std::optional<Limb>(Limb(std::clamp(limb, 0, 3))), female);
  if (next == model_) return;
  if (viewSave_) viewSave_->flush();
  const KnownPartTest known = [](const QString& id) { return body() && body()->isKnownPart(id); };
  const auto sv = viewPersistence_ ? savedViewOf(viewMemory(), next, known) : std::nullopt;
  releaseController();
  model_ = next;
  side_ = sv ? sv->side : (next.whole ? SideFilter::both : SideFilter::right);
  if (sv)
    systems_ = sv->systems;
  else if (systemsBeforeIsolation_)
    systems_ = *systemsBeforeIsolation_;
  systemsBeforeIsolation_.reset();
  selected_ = nullptr;
  isolation_.reset();
  isolating_ = false;
  peel_ = 0;
  viewDir_ = ViewDir::anterior;
  partsChanged_ = false;
  if (viewPersistence_ && !sv) viewMemory().setLastHumanModel(next.modelKey());
  ++generation_;
  log::line(kLog, QStringLiteral("model ") + next.modelKey());
  emit modelChanged();
  emit viewChanged();
  emit selectionChanged();
  emit textsChanged();
}

void AtlasScreenState::switchToWholeBody() { switchModel(true, 0, BodySexStore::instance().female()); }

void AtlasScreenState::setBodySex(bool female) {
  const ModelChoice next = withSex(model_, female);
  BodySexStore::instance().setFemale(female);  // its change notice switches the model too
  switchModel(next.whole, int(regionOf(next)), next.female);
}

// --- selection ---

void AtlasScreenState::setSelected(const content::ModelPart* part) {
  if (selected_ == part) return;
  selected_ = part;
  emit selectionChanged();
  emit viewChanged();  // chips, tiles and the landmark hint follow the selection
}

void AtlasScreenState::applySelectionLooks(bool pulse) {
  ModelController* c = controller();
  if (!c || !body()) return;
  PartLooks::ColourMap map;
  if (selected_)
    for (const QString& id : scenePartNodes(*selected_, *body())) map.emplace_back(id, kAmber);
  try {
    PartLooks::of(c)->applyColors(map, pulse && !map.empty());
  } catch (const std::exception& e) {
    log::line(kLog, QStringLiteral("selection not shown: ") + QString::fromUtf8(e.what()));
  }
}

void AtlasScreenState::applyFocus() {
  ModelController* c = controller();
  if (!c) return;
  std::set<QString> parts;
  if (selected_ && body()) parts = scenePartNodes(*selected_, *body());
  try {
    PartLooks::of(c)->setFocus(gXray, parts);
  } catch (const std::exception& e) {
    log::line(kLog, QStringLiteral("x-ray not shown: ") + QString::fromUtf8(e.what()));
  }
}

void AtlasScreenState::selectPart(const QString& partId) {
  const content::ModelPart* part = catalogPart(partId);
  if (isolation_) {
    // Another bone inside a bone isolation moves the isolation to it.
    const bool moveBoneIsolation = isolation_->bone && part && part->bone && part != selected_;
    exitIsolation(false);
    if (moveBoneIsolation) {
      setSelected(part);
      applySelectionLooks(true);
      isolateSelection();
      return;
    }
  }
  const bool changed = part != selected_;
  setSelected(part);
  if (host_) {
    selectingFromRestore_ = true;
    host_->selectPart(part ? part->id : QString());  // the viewer keeps the id the view save stores
    selectingFromRestore_ = false;
  }
  applySelectionLooks(changed && part);
  if (gXray) applyFocus();
  scheduleSave();
}

void AtlasScreenState::hideSelection() {
  if (!selected_) return;
  if (ModelController* c = controller()) PartLooks::of(c)->hideParts(muscleOrPartIds(*selected_));
  selectPart({});
  partsChanged_ = true;
  emit viewChanged();
}

void AtlasScreenState::fadeSelection() {
  ModelController* c = controller();
  if (!selected_ || !c) return;
  auto faded = PartLooks::of(c)->partSetView();
  for (const QString& id : muscleOrPartIds(*selected_)) faded.insert(id);
  PartLooks::of(c)->setFaded(faded);
  selectPart({});
  partsChanged_ = true;
  emit viewChanged();
}

void AtlasScreenState::fadeOtherMuscles() {
  ModelController* c = controller();
  if (!selected_ || !selected_->muscle || !c) return;
  PartLooks::of(c)->fadeParts(std::vector<const content::Muscle*>{selected_->muscle});
  partsChanged_ = true;
  emit viewChanged();
}

void AtlasScreenState::isolateSelectedMuscle() {
  ModelController* c = controller();
  if (!selected_ || !selected_->muscle) return;
  if (c) {
    c->setPeel(0);
    PartLooks::of(c)->isolateParts(std::vector<const content::Muscle*>{selected_->muscle});
  }
  peel_ = 0;
  partsChanged_ = true;
  emit viewChanged();
}

void AtlasScreenState::isolateSelection() {
  ModelController* c = controller();
  const content::ModelPart* part = selected_;
  if (!c || !part || !body() || isolating_) return;
  const bool muscle = part->muscle && !part->muscle->parts.empty();
  if (!muscle && !part->bone) return;
  // The attachment maps come in a pack: the dialog asks for it when it is missing.
  const QString pack = attachmentPackId();
  const PackStore& packs = PackStore::instance();
  if (!std::exchange(packsConfirmed_, false) && packs.byId(pack) && !packs.isPackReady(pack)) {
    isolationAwaitingPacks_ = part;
    emit packsNeeded({pack});
    return;
  }
  isolating_ = true;
  emit selectionChanged();
  QPointer<ModelController> guard(c);
  auto* overlays = AttachmentOverlays::of(c);
  async::whenFinished(overlays->switchLimbs(isolationRegions(*part, *body())), this, [this, guard, part, muscle](std::optional<QString> error) {
    auto stop = [this] {
      isolating_ = false;
      emit selectionChanged();
    };
    if (!current(guard) || selected_ != part) return stop();
    if (error) log::line(kLog, QStringLiteral("attachments not loaded: ") + *error);
    ModelController* c = guard;
    auto* overlays = AttachmentOverlays::of(c);
    if (!systemsBeforeIsolation_) systemsBeforeIsolation_ = systems_;
    std::set<BodySystem> target{BodySystem::bone};
    if (systems_.count(BodySystem::muscle) || part->muscle) target.insert(BodySystem::muscle);
    if (target != systems_) setVisibleSystems(target);
    Isolation iso;
    if (!muscle) {
      iso.bone = part->bone;
      iso.attachments = filterBySet(overlays->attachmentsView(), attachmentNodesOfPart(*part));
      if (systems_.count(BodySystem::muscle)) applyPeelLevel(3);
      PartLooks::of(c)->applyColors({});
    } else {
      iso.muscle = part->muscle;
      iso.attachments = nodesOfRecord(overlays->attachmentsView(), *part->muscle);
      c->setPeel(0);
      auto* looks = PartLooks::of(c);
      looks->isolateParts(std::vector<const content::Muscle*>{part->muscle});
      std::set<QString> own;
      for (const auto* p : part->muscle->parts) own.insert(p->id);
      looks->setFaded(own);  // the muscle turns see-through so that its areas on the bones show
      peel_ = 0;
      partsChanged_ = true;
    }
    overlays->setSceneSubset(iso.attachments);
    isolation_ = std::move(iso);
    rebuildAttachmentLists();
    if (overlays->partSetView2().empty()) showSnack(catalogOf()->attachmentsNoneOnShownBones());
    emit viewChanged();
    stop();
  });
}

void AtlasScreenState::rebuildAttachmentLists() {
  attached_ = {};
  ModelController* c = controller();
  if (!isolation_ || !isolation_->bone || !c || !body()) return;
  // Only the attachments the viewer shows count.
  const auto inScene = AttachmentOverlays::of(c)->partSetView2();
  std::vector<MuscleAttachment> shown;
  for (const auto& a : isolation_->attachments)
    if (inScene.count(a.node)) shown.push_back(a);
  attached_ = attachedMuscles(shown, *body());
}

void AtlasScreenState::exitIsolation(bool reselect) {
  if (!isolation_) return;
  const bool wasMuscle = isolation_->muscle != nullptr;
  isolation_.reset();
  attached_ = {};
  emit selectionChanged();
  emit viewChanged();
  ModelController* c = controller();
  if (!c) return;
  AttachmentOverlays::of(c)->clearSubset();
  if (wasMuscle) clearHighlights();
  auto before = std::move(systemsBeforeIsolation_);
  systemsBeforeIsolation_.reset();
  if (before && *before != systems_) setVisibleSystems(*before);
  if (reselect && selected_) {
    applySelectionLooks(false);
    if (gXray) applyFocus();
  }
}

void AtlasScreenState::toggleIsolation() {
  if (isolating_) return;
  if (isolation_)
    exitIsolation();
  else
    isolateSelection();
}

void AtlasScreenState::clearHighlights() {
  if (isolation_ && isolation_->muscle) {
    exitIsolation(false);
    return;
  }
  if (ModelController* c = controller()) {
    try {
      PartLooks::of(c)->showAll();
    } catch (const std::exception& e) {
      log::line(kLog, QStringLiteral("show all: ") + QString::fromUtf8(e.what()));
    }
  }
  partsChanged_ = false;
  if (relationHighlight_) {
    relationHighlight_.reset();
    emit selectionChanged();
  }
  selectPart({});
  emit viewChanged();
}

void AtlasScreenState::applyPeelLevel(int level) {
  level = std::clamp(level, 0, 3);
  scheduleSave();
  if (ModelController* c = controller()) c->setPeel(level);
  if (selected_ && peeledAway(*selected_, level)) selectPart({});
  if (peel_ != level) {
    peel_ = level;
    emit viewChanged();
  }
}

void AtlasScreenState::setSystemVisible(const QString& system, bool on) {
  const auto s = parseEnum<BodySystem>(system);
  if (!s) return;
  auto next = systems_;
  if (on)
    next.insert(*s);
  else
    next.erase(*s);
  setVisibleSystems(next);
}

void AtlasScreenState::setVisibleSystems(const std::set<BodySystem>& systems) {
  scheduleSave();
  systems_ = systems;
  if (selected_ && !systems.count(selected_->system)) selectPart({});
  if (ModelController* c = controller())
    c->setVisibleSystems(toVector(systems));
  else if (host_)
    host_->setVisibleSystems(toVector(systems));
  emit viewChanged();
}

void AtlasScreenState::setSideFilter(int filter) {
  const SideFilter f = SideFilter(std::clamp(filter, 0, 2));
  scheduleSave();
  side_ = f;
  if (ModelController* c = controller())
    c->setSideFilter(f);
  else if (host_)
    host_->setSideFilter(f);
  emit viewChanged();
}

void AtlasScreenState::applySection() {
  ModelController* c = controller();
  if (!c) return;
  try {
    PartLooks::of(c)->applySection(cut_);
  } catch (const std::exception& e) {
    log::line(kLog, QStringLiteral("cut not shown: ") + QString::fromUtf8(e.what()));
  }
}

void AtlasScreenState::setSectionCut(int axis, qreal position) {
  scheduleSave();
  cut_ = SectionCut{SectionAxis(std::clamp(axis, 0, 2)), std::clamp(double(position), 0.0, 1.0)};
  applySection();
  emit viewChanged();
}

void AtlasScreenState::clearSectionCut() {
  if (!cut_) return;
  scheduleSave();
  cut_.reset();
  applySection();
  emit viewChanged();
}

void AtlasScreenState::setFocusMode(bool on) {
  scheduleSave();
  if (on && isolation_) exitIsolation(true);
  gXray = on;
  if (viewSave_ && viewSave_->xray() != on) viewSave_->setXray(on);
  applyFocus();
  emit viewChanged();
}

void AtlasScreenState::setBoneMode(bool on) {
  scheduleSave();
  if (on && !boneView()) applyPeelLevel(3);
  landmarkMode_ = on;
  if (viewSave_) viewSave_->setLandmarksShown(on);
  emit viewChanged();
}

void AtlasScreenState::showBranchOfSelection() {
  if (!selected_) return;
  // The branch sheet starts from the node of the selected part's structure.
  const content::BodyCatalog* body = content::BodyCatalog::instance();
  const content::ModelPart* part = body ? body->part(selected_->id) : nullptr;
  const BranchTree* tree = loadBranchTree();
  const BranchNode* node = part && part->structure && tree ? tree->nodeForCard(part->structure->id) : nullptr;
  if (!node) {  // a part no branch starts from: its name is all there is to show
    showSnack(partContentName(selected_->id));
    return;
  }
  pushOrName(QStringLiteral("branches"), {{QStringLiteral("itemId"), node->id}}, partContentName(selected_->id));
}

void AtlasScreenState::runTool(const QString& key) {
  if (key == QLatin1String("tool_xray")) {
    setFocusMode(!gXray);
  } else if (key == QLatin1String("tool_section")) {
    if (cut_)
      clearSectionCut();
    else
      setSectionCut(int(SectionAxis::coronal), 0.5);
  } else if (key == QLatin1String("tool_landmarks")) {
    setBoneMode(!(landmarkMode_ && boneView()));
  } else if (key == QLatin1String("tool_fadeOthers")) {
    fadeOtherMuscles();
  } else if (key == QLatin1String("tool_attachments")) {
    if (isolation_)
      exitIsolation();
    else
      isolateSelection();
  } else if (key == QLatin1String("tool_trace")) {
    showBranchOfSelection();
  } else if (key == QLatin1String("tool_pins")) {
    choosePin();
  } else if (key == QLatin1String("tool_share")) {
    shareCurrentView();
  }
}

// --- camera ---

void AtlasScreenState::setViewDirection(int dir) {
  const ViewDir d = ViewDir(std::clamp(dir, 0, 3));
  if (ModelController* c = controller()) animateToView(c, d);
  viewDir_ = d;
  emit viewChanged();
}

void AtlasScreenState::resetView() {
  viewDir_ = ViewDir::anterior;
  emit viewChanged();
  if (ModelController* c = controller()) animateToView(c, ViewDir::anterior);
}

void AtlasScreenState::jumpToRegion(int index) {
  ModelController* c = controller();
  OrbitAnimator* a = c ? c->animator() : nullptr;
  const auto& presets = regionPresets();
  if (!a || index < 0 || index >= int(presets.size())) return;
  a->animateTo(regionPoseFrom(presets[index], a->pose()), 450);
}

// --- taps, keys, chrome ---

void AtlasScreenState::onPartTapped(const QString& partId) {
  singleTap_.stop();
  if (partId.isEmpty() && !selected_) {
    singleTap_.start();
    return;
  }
  selectPart(partId);
}

void AtlasScreenState::onDoubleTapped() { singleTap_.stop(); }

void AtlasScreenState::singleTapOnEmpty() {
  if (gestureHint_) return;
  chromeVisible_ = !chromeVisible_;
  emit chromeChanged();
  emit cameraChanged();
  if (chromeVisible_ || gChromeTipSeen) return;
  gChromeTipSeen = true;
  writePrefBool(chromeTipKey);
  showSnack(catalogOf()->viewerControlsHidden(), kChromeTipMs);
}

void AtlasScreenState::fireSingleTapForTesting() {
  if (!singleTap_.isActive()) return;
  singleTap_.stop();
  singleTapOnEmpty();
}

void AtlasScreenState::fireParkTimerForTesting() {
  if (!parkTimer_.isActive()) return;
  parkTimer_.stop();
  if (!shown_) parkViewer(false);
}

void AtlasScreenState::onPatchTapped(const QString& muscleId) {
  const content::ModelPart* part = catalogPart(muscleId);
  if (part && part->muscle) openMuscle(part->muscle->id);
}

void AtlasScreenState::onLongPressed(const QString& partId, bool exact, double x, double y, double z) {
  const content::ModelPart* part = catalogPart(partId);
  if (!part) {
    showSnack(catalogOf()->pinsLongPressHint());
    return;
  }
  addPin(*part, render::Vec3{x, y, z}, exact);
}

void AtlasScreenState::toggleChrome() {
  chromeVisible_ = !chromeVisible_;
  emit chromeChanged();
  emit cameraChanged();
}

void AtlasScreenState::unwind() {
  switch (unwindStep(selected_ != nullptr, isolation_.has_value(), cut_.has_value(), gXray, chromeVisible_)) {
    case UnwindStep::clearSelection: selectPart({}); break;
    case UnwindStep::exitIsolation: exitIsolation(); break;
    case UnwindStep::clearSection: clearSectionCut(); break;
    case UnwindStep::xrayOff: setFocusMode(false); break;
    case UnwindStep::showChrome:
      chromeVisible_ = true;
      emit chromeChanged();
      emit cameraChanged();
      break;
    case UnwindStep::none: break;
  }
}

void AtlasScreenState::pushOrName(const QString& route, const QVariantMap& args, const QString& name) {
  if (ScreenRoutes::instance().hasRoute(route)) {
    RootNavigator::instance().pushRoute(route, args);
    return;
  }
  emit wouldOpen(route, name);
  if (!name.isEmpty()) showSnack(name);
}

void AtlasScreenState::search() { pushOrName(QStringLiteral("search"), {}, {}); }

void AtlasScreenState::dismissGestureHint() {
  gestureTimer_.stop();
  if (!gestureHint_) return;
  gestureHint_ = false;
  emit chromeChanged();
}

void AtlasScreenState::openDetails() {
  if (!selected_) return;
  if (selected_->muscle)
    pushOrName(QStringLiteral("muscle"), {{QStringLiteral("itemId"), selected_->muscle->id}}, {});
  else if (selected_->bone)
    pushOrName(QStringLiteral("bone"), {{QStringLiteral("itemId"), selected_->bone->id}}, {});
  else if (selected_->structure)
    pushOrName(QStringLiteral("structure"), {{QStringLiteral("itemId"), selected_->structure->id}}, {});
}

void AtlasScreenState::openMuscle(const QString& muscleId) {
  const auto* m = body() ? body()->muscleById(muscleId) : nullptr;
  if (!m) return;
  pushOrName(QStringLiteral("muscle"), {{QStringLiteral("itemId"), m->id}}, muscleName(m->id, m->name));
}

void AtlasScreenState::openLandmark(const QString& key, const QString& label) {
  // The landmark a reference page asked to mark is only marked, not opened; no key: none marked.
  if (key == highlightedLandmark_) return;
  if (key.isEmpty()) {
    highlightedLandmark_.clear();
    return;
  }
  highlightedLandmark_ = key;
  pushOrName(QStringLiteral("landmark"), {{QStringLiteral("itemId"), key}}, label);
}

void AtlasScreenState::openDetailedOrgans() { pushOrName(QStringLiteral("closeups"), {}, {}); }

void AtlasScreenState::openAnimals() {
  if (!ScreenRoutes::instance().hasRoute(QStringLiteral("animals"))) return;
  // One 3D viewer at a time: this one goes before the animal atlas makes its own.
  setParkedForAnimals(true);
  QPointer<AtlasScreenState> self(this);
  QTimer::singleShot(0, this, [self] {
    if (!self) return;
    RootNavigator::instance().push(QStringLiteral("animals")).then(self, [self](const QVariant&) {
      if (self) self->setParkedForAnimals(false);
    });
  });
}

void AtlasScreenState::speakSelection() {
  if (!selected_) return;
  if (const auto& speak = AtlasScreenHooks::instance().speak) speak(panel().value(QStringLiteral("name")).toString());
}

// --- pins and sharing ---

void AtlasScreenState::pinSelection() {
  ModelController* c = controller();
  if (!selected_ || !c) return;
  const auto bounds = c->partBounds(selected_->id);
  if (!bounds) return;
  addPin(*selected_, bounds->centre, false);
}

void AtlasScreenState::addPin(const content::ModelPart& part, const render::Vec3& world, bool surface) {
  // The pin keeps its point in the model units of its region, so that it sits on the same
  // spot on the whole body and on the region's own model.
  render::Vec3 p = world;
  if (ModelController* c = controller()) {
    try {
      p = c->pinWorldPoint(part.limb, world);
    } catch (const std::exception&) {
      p = world;
    }
  }
  selectedPinId_ = QStringLiteral("new");
  emit pinsChanged();
  emit pinEditorRequested(limbKey(part.limb), part.id, p.x, p.y, p.z, surface, true, QString());
}

std::vector<Limb> AtlasScreenState::modelLimbs() const {
  if (model_.whole || !model_.limb) return allMembers<Limb>();
  return {*model_.limb};
}

SharedView AtlasScreenState::currentView() const {
  SharedView v;
  v.limb = model_.whole ? std::nullopt : model_.limb;
  v.female = model_.female;
  v.systems = systems_;
  v.peel = peel_;
  v.side = side_;
  if (selected_) v.selection = selected_->id;
  if (ModelController* c = controller()) {
    const CameraState cam = cameraState(c);
    v.focus = fromVec(cam.focus);
    v.eyeOffset = fromVec(cam.eyeOffset);
  }
  v.message = QString();
  v.focusMode = gXray;
  v.cut = cut_;
  return v;
}

std::vector<Pin> AtlasScreenState::pinsOnModel() const {
  std::vector<Pin> out;
  const auto limbs = modelLimbs();
  const std::vector<Pin> own = NotesStore::instance().pinList();
  for (Limb l : limbs)
    for (const Pin& p : own)
      if (p.limb == limbKey(l)) out.push_back(p);
  for (const Pin& p : receivedPins_)
    for (Limb l : limbs)
      if (p.limb == limbKey(l)) {
        out.push_back(p);
        break;
      }
  return out;
}

QVariantList AtlasScreenState::pinMarkers() const {
  QVariantList out;
  for (const Pin& p : pinsOnModel())
    out.append(QVariantMap{{QStringLiteral("id"), p.id},       {QStringLiteral("part"), p.part},
                           {QStringLiteral("limb"), p.limb},   {QStringLiteral("x"), p.x},
                           {QStringLiteral("y"), p.y},         {QStringLiteral("z"), p.z},
                           {QStringLiteral("label"), p.label}, {QStringLiteral("surface"), p.surface}});
  return out;
}

ViewShareSheetState* AtlasScreenState::makeShareSheet() {
  const SharedView view = currentView();
  std::vector<Pin> offered;
  std::set<QString> ticked;
  const auto limbs = modelLimbs();
  for (const Pin& p : receivedPins_)
    for (Limb l : limbs)
      if (p.limb == limbKey(l)) {
        offered.push_back(p);
        ticked.insert(p.id);
        break;
      }
  const std::vector<Pin> own = NotesStore::instance().pinList();
  for (Limb l : limbs)
    for (const Pin& p : own)
      if (p.limb == limbKey(l)) {
        offered.push_back(p);
        // Pins made during this visit of the atlas go along unless unticked.
        if (p.createdMs > openedAtMs_) ticked.insert(p.id);
      }
  return new ViewShareSheetState(view, std::move(offered), std::move(ticked), this);
}

void AtlasScreenState::shareCurrentView() {
  // One sheet at a time: the state of the last one goes with the new one.
  if (shareSheet_) shareSheet_->deleteLater();
  shareSheet_ = makeShareSheet();
  emit shareSheetRequested(shareSheet_);
}

void AtlasScreenState::choosePin() { emit pinsListRequested(); }

QVariantList AtlasScreenState::pinListRows() const {
  QVariantList rows;
  for (const Pin& p : NotesStore::instance().pinList()) {
    const auto limb = limbFromKey(p.limb);
    QStringList sub{pinPartName(p), limb ? limbLabel(*limb) : p.limb};
    if (!p.note.isEmpty()) sub.append(p.note);
    rows.append(QVariantMap{{QStringLiteral("id"), p.id},
                            {QStringLiteral("title"), p.label},
                            {QStringLiteral("subtitle"), sub.join(QStringLiteral(" · "))}});
  }
  return rows;
}

const Pin* AtlasScreenState::markedPin(const QString& id) const {
  for (const Pin& p : receivedPins_)
    if (p.id == id) return &p;
  const Stamped<Pin>* own = NotesStore::instance().pins().find(id);
  return own && own->v ? &*own->v : nullptr;
}

void AtlasScreenState::focusPinById(const QString& id) {
  if (const Pin* p = markedPin(id)) focusPin(*p);
}

void AtlasScreenState::focusPin(const Pin& pin) {
  const auto limb = limbFromKey(pin.limb);
  if (!limb) return;
  const auto limbs = modelLimbs();
  if (controller() && std::find(limbs.begin(), limbs.end(), *limb) != limbs.end()) {
    openPin(pin);
    return;
  }
  pinToOpen_ = pin;
  const bool female = *limb == Limb::trunk && BodySexStore::instance().female();
  switchModel(false, int(*limb), female);
}

void AtlasScreenState::openPin(const Pin& pin) {
  ModelController* c = controller();
  const content::ModelPart* part = catalogPart(pin.part);
  const auto limb = limbFromKey(pin.limb);
  if (!c || !part || !limb) return;
  if (!c->isPartPickable(part->id)) {
    clearHighlights();
    // A part peeled away comes back: the peel goes to one above its layer.
    if (part->system == BodySystem::muscle && part->layer > 0 && peel_ >= part->layer) applyPeelLevel(part->layer - 1);
  }
  try {
    faceTowards(c, c->partWorldPoint(*limb, render::Vec3{pin.x, pin.y, pin.z}));
  } catch (const std::exception&) {
    // No placement for the region on this model: the pin stays where it is.
  }
  selectedPinId_ = pin.id;
  emit pinsChanged();
}

void AtlasScreenState::openPinSheet(const QString& id) {
  const Pin* p = markedPin(id);
  if (!p) return;
  selectedPinId_ = id;
  emit pinsChanged();
  if (isSharedPinId(id))
    emit receivedPinRequested(id);
  else
    emit pinEditorRequested(p->limb, p->part, p->x, p->y, p->z, p->surface, false, id);
}

void AtlasScreenState::pinSheetClosed() {
  if (selectedPinId_.isEmpty()) return;
  selectedPinId_.clear();
  emit pinsChanged();
}

QVariantMap AtlasScreenState::pinInfo(const QString& id) const {
  const Pin* p = markedPin(id);
  if (!p) return {};
  return {{QStringLiteral("id"), p->id},
          {QStringLiteral("title"), p->label.isEmpty() ? pinPartName(*p) : p->label},
          {QStringLiteral("partName"), pinPartName(*p)},
          {QStringLiteral("note"), p->note},
          {QStringLiteral("received"), isSharedPinId(p->id)}};
}

void AtlasScreenState::saveReceivedPin(const QString& id) {
  const Pin* r = markedPin(id);
  if (!r || !isSharedPinId(id)) return;
  Pin p = *r;
  p.id = newNoteId();
  if (p.label.isEmpty()) p.label = pinPartName(*r);
  p.createdMs = QDateTime::currentMSecsSinceEpoch();
  p.surface = true;
  NotesStore::instance().putPin(p);
  showSnack(catalogOf()->pinsAddedFromLink());
}

// --- a received view ---

void AtlasScreenState::setSharedViewText(const QString& json) {
  if (json == sharedViewText_) return;
  sharedViewText_ = json;
  const ojson o = ojson::parse(json.toStdString(), nullptr, false);
  if (!o.is_object()) return;
  const KnownPartTest known = [](const QString& id) { return body() && body()->isKnownPart(id); };
  setSharedView(SharedView::fromJson(o, known));
}

void AtlasScreenState::setSharedView(const SharedView& view) {
  shared_ = view;
  sharedApplied_ = false;
  // A received view opens on its own model, layers and side, and is neither restored nor saved.
  viewPersistence_ = false;
  if (viewSave_) viewSave_->setKeepsViews(false);
  receivedPins_.clear();
  int n = 0;
  for (const SharedPin& sp : view.pins) {
    const content::ModelPart* part = catalogPart(sp.part);
    if (!part) continue;
    Pin p;
    p.id = QStringLiteral("shared-") + QString::number(n++);
    p.limb = limbKey(part->limb);
    p.part = sp.part;
    p.x = sp.x;
    p.y = sp.y;
    p.z = sp.z;
    // A stranger's texts: cleaned and cut to their limits before they are shown or sent on.
    p.label = cleanText(sp.label, SharedView::labelMax);
    p.note = cleanText(sp.note, SharedView::noteMax);
    p.createdMs = openedAtMs_;
    receivedPins_.push_back(std::move(p));
  }
  shared_->message = cleanText(view.message, SharedView::messageMax);
  releaseController();
  model_ = ModelChoice::of(view.limb, view.female);
  systems_ = view.systems;
  side_ = view.side;
  selected_ = nullptr;
  isolation_.reset();
  peel_ = 0;
  cut_.reset();
  ++generation_;
  emit sharedViewChanged();
  emit modelChanged();
  emit viewChanged();
  emit selectionChanged();
  emit pinsChanged();
}

void AtlasScreenState::applySharedView(ModelController* c) {
  sharedApplied_ = true;
  const SharedView v = *shared_;
  // A received view always applies its peel, also 0.
  applyPeelLevel(v.peel);
  if (v.focusMode && !gXray) setFocusMode(true);
  if (v.cut) setSectionCut(int(v.cut->axis), v.cut->position);
  if (v.focus && v.eyeOffset) lookFrom(c, toVec(*v.focus), toVec(*v.eyeOffset));
  if (v.selection) {
    const content::ModelPart* part = catalogPart(*v.selection);
    const auto limbs = modelLimbs();
    if (part && std::find(limbs.begin(), limbs.end(), part->limb) != limbs.end()) {
      QPointer<ModelController> guard(c);
      const QString id = part->id;
      async::whenFinished(c->loadVisibleParts(), this, [this, guard, id](std::optional<QString>) {
        if (current(guard) && guard->isPartPickable(id)) selectPart(id);
      });
    }
  }
}

// --- parking ---

void AtlasScreenState::setParkedForAnimals(bool on) {
  if (on == parkedForAnimals_) return;
  if (on) {
    parkViewer(false);
    parkedWhileInactive_ = false;
    parkedForAnimals_ = true;
  } else {
    parkedForAnimals_ = false;
  }
  emit parkedChanged();
}

void AtlasScreenState::onScreensChanged() {
  if (screensCheckQueued_ || !handle_) return;
  screensCheckQueued_ = true;
  // A burst of changes in one event (a route pushed and a counter raised) parks at most once.
  QTimer::singleShot(0, this, [this] {
    screensCheckQueued_ = false;
    auto& registry = ScreenRegistry::instance();
    const bool hidden = isHiddenByScreens(registry.busy(), registry.isCovered(handle_));
    if (hidden == hiddenByScreens_) return;
    if (hidden) {
      parkViewer(true);
    } else {
      hiddenByScreens_ = false;
      if (!shown_) parkedWhileInactive_ = true;
      emit parkedChanged();
    }
  });
}

void AtlasScreenState::parkViewer(bool hide) {
  parkTimer_.stop();
  if (viewSave_) viewSave_->flush();
  ModelController* c = controller();
  if (c && !parkedView_) {
    try {
      const CameraState cam = cameraState(c);
      ParkedView p;
      p.eyeOffset = cam.eyeOffset;
      p.focus = cam.focus;
      p.peel = peel_;
      if (selected_) p.selected = selected_->id;
      parkedView_ = p;
    } catch (const std::exception&) {
      // The viewer is already going: park without a view to come back to.
    }
  }
  if (hide)
    hiddenByScreens_ = true;
  else
    parkedWhileInactive_ = true;
  releaseController();
  selected_ = nullptr;
  isolation_.reset();
  attached_ = {};
  if (systemsBeforeIsolation_) systems_ = *systemsBeforeIsolation_;
  systemsBeforeIsolation_.reset();
  peel_ = 0;
  partsChanged_ = false;
  log::line(kLog, hide ? QStringLiteral("viewer parked (covered)") : QStringLiteral("viewer parked (inactive)"));
  emit parkedChanged();
  emit selectionChanged();
  emit viewChanged();
}

}  // namespace veltrisa

namespace veltrisa {

void AtlasScreenState::setViewSave(AtlasViewSave* save) {
  if (viewSave_ == save) return;
  if (viewSave_) disconnect(viewSave_, nullptr, this, nullptr);
  viewSave_ = save;
  if (save) {
    save->setLandmarksShown(landmarkMode_);
    save->setXray(gXray);
    // What the stored view puts back comes into the screen's state.
    connect(save, &AtlasViewSave::selectionRestored, this, [this](const QString& id, const QString&) { selectPart(id); });
    connect(save, &AtlasViewSave::landmarksRestored, this, [this, save] {
      landmarkMode_ = true;
      save->setLandmarksShown(true);
      emit viewChanged();
    });
    connect(save, &AtlasViewSave::xrayChanged, this, [this, save] {
      if (save->xray() != gXray) setFocusMode(save->xray());
    });
    connect(save, &AtlasViewSave::storedViewPendingChanged, this, &AtlasScreenState::syncFromController);
    if (host_) save->setHost(host_);
  }
  emit viewSaveChanged();
}

}  // namespace veltrisa
