#include "app/courses/course_pages_state.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QPointer>
#include <QSet>
#include <algorithm>
#include <random>

#include "app/atlas/entry_routes.h"
#include "app/content/animal_content.h"
#include "app/content/body_catalog.h"
#include "app/content/detail_catalog.h"
#include "app/content/display_names.h"
#include "app/content/landmark_catalog.h"
#include "app/content/structure_catalog.h"
#include "app/courses/course_store.h"
#include "app/shell/app_localizations.h"
#include "app/shell/content_i18n.h"
#include "app/shell/language_settings.h"
#include "app/shell/screen_routes.h"
#include "app/userdata/body_sex_store.h"
#include "app/userdata/onboarding_profile.h"
#include "app/userdata/review_store.h"

namespace veltrisa {

using namespace content;

namespace {

auto cat() { return LanguageSettings::instance().catalog(); }
QString term(const QString& english) { return ContentI18n::instance().translateText(english); }

template <typename Model>
void listenToStores(Model* m) {
  QObject::connect(&CourseStore::instance(), &CourseStore::changed, m, &Model::rebuild);
  QObject::connect(&ReviewStore::instance(), &ReviewStore::changed, m, &Model::rebuild);
  QObject::connect(&ContentI18n::instance(), &ContentI18n::changed, m, &Model::rebuild);
  QObject::connect(&LanguageSettings::instance(), &LanguageSettings::changed, m, &Model::rebuild);
  QObject::connect(&SchoolModeStore::instance(), &SchoolModeStore::changed, m, &Model::rebuild);
}

QString modeName(QuizMode m) {
  switch (m) {
    case QuizMode::name: return QStringLiteral("name");
    case QuizMode::find: return QStringLiteral("find");
    case QuizMode::type: return QStringLiteral("type");
  }
  return QStringLiteral("name");
}

int newItemsPerDay(DailyGoal goal) {
  switch (goal) {
    case DailyGoal::light: return 3;
    case DailyGoal::regular: return 5;
    case DailyGoal::serious: return 8;
    case DailyGoal::none: return 5;
  }
  return 5;
}

QString progressLine(const CourseProgress& p) { return cat()->courseDoneOfTotal(p.done, p.total); }
double progressValue(const CourseProgress& p) { return p.total > 0 ? double(p.done) / p.total : 0.0; }

}  // namespace

// ---- picker ----

CoursePickerModel::CoursePickerModel(QObject* parent) : QAbstractListModel(parent) {
  listenToStores(this);
  connect(&OnboardingProfile::instance(), &OnboardingProfile::changed, this, &CoursePickerModel::rebuild);
  rebuild();
}

int CoursePickerModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant CoursePickerModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const Row& r = rows_[std::size_t(index.row())];
  switch (role) {
    case KindRole: return r.kind;
    case Qt::DisplayRole:
    case TitleRole: return r.title;
    case SubtitleRole: return r.subtitle;
    case CourseIdRole: return r.courseId;
    case SelectedRole: return r.selected;
    default: return {};
  }
}

QHash<int, QByteArray> CoursePickerModel::roleNames() const {
  return {{KindRole, "kind"}, {TitleRole, "title"}, {SubtitleRole, "subtitle"}, {CourseIdRole, "courseId"},
          {SelectedRole, "selected"}};
}

void CoursePickerModel::setOfferNone(bool v) {
  if (v == offerNone_) return;
  offerNone_ = v;
  emit offerNoneChanged();
  rebuild();
}

void CoursePickerModel::rebuild() {
  beginResetModel();
  rows_.clear();
  const std::optional<LearnerRole> role = OnboardingProfile::instance().role();
  const auto courses = coursesForRole(role);
  const std::optional<QString>& current = CourseStore::instance().course();
  auto option = [&](const Course* c) {
    rows_.push_back({QStringLiteral("course"), term(c->title), cat()->courseUnitCount(int(c->chapters.size())), c->id,
                     current && *current == c->id});
  };
  // Only recommended courses go under the suggested heading: a recommended id missing from
  // the catalog leaves its place empty rather than lifting an unrelated course into it.
  const int suggested = std::min<int>(suggestedCoursesShown(role), int(courses.size()));
  std::size_t i = 0;
  if (suggestedCourseCount(role) > 0) {
    rows_.push_back({QStringLiteral("heading"), cat()->courseSuggested().toUpper(), {}, {}, false});
    for (; i < std::size_t(suggested); ++i) option(courses[i]);
    rows_.push_back({QStringLiteral("heading"), cat()->courseOthers().toUpper(), {}, {}, false});
  }
  for (; i < courses.size(); ++i) option(courses[i]);
  if (offerNone_)
    rows_.push_back({QStringLiteral("none"), cat()->courseNoCourse(), cat()->courseNoneSubtitle(), {}, !current});
  endResetModel();
}

bool CoursePickerModel::choose(int row, bool openCourse) {
  if (row < 0 || row >= rowCount()) return false;
  const Row r = rows_[std::size_t(row)];
  if (r.kind == QLatin1String("heading")) return false;
  const std::optional<QString> id = r.kind == QLatin1String("course") ? std::optional<QString>(r.courseId) : std::nullopt;
  CourseStore::instance().setCourse(id);
  if (!id || !openCourse) return false;
  // The picker's page closes first; the course page takes its place once it has.
  const QString courseId = *id;
  QMetaObject::invokeMethod(
      qApp, [courseId] { pushNamedRoute(kCourseRoute, {{QStringLiteral("courseId"), courseId}}); }, Qt::QueuedConnection);
  return true;
}

// ---- course list ----

CourseListModel::CourseListModel(QObject* parent) : QAbstractListModel(parent) {
  connect(&ContentI18n::instance(), &ContentI18n::changed, this, &CourseListModel::rebuild);
  connect(&LanguageSettings::instance(), &LanguageSettings::changed, this, &CourseListModel::rebuild);
  rebuild();
}

int CourseListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant CourseListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const Row& r = rows_[std::size_t(index.row())];
  switch (role) {
    case KindRole: return r.kind;
    case Qt::DisplayRole:
    case TitleRole: return r.title;
    case SubtitleRole: return r.subtitle;
    case CourseIdRole: return r.courseId;
    default: return {};
  }
}

QHash<int, QByteArray> CourseListModel::roleNames() const {
  return {{KindRole, "kind"}, {TitleRole, "title"}, {SubtitleRole, "subtitle"}, {CourseIdRole, "courseId"}};
}

void CourseListModel::rebuild() {
  beginResetModel();
  rows_.clear();
  const auto& courses = CourseCatalog::current().courses();
  auto add = [&](const Course& c) {
    rows_.push_back({QStringLiteral("course"), term(c.title), cat()->courseUnitCount(int(c.chapters.size())), c.id});
  };
  for (const auto& c : courses)
    if (c->species.isEmpty()) add(*c);
  const bool anyAnimal = std::any_of(courses.begin(), courses.end(), [](const auto& c) { return !c->species.isEmpty(); });
  if (anyAnimal) {
    rows_.push_back({QStringLiteral("heading"), cat()->courseAnimalCourses(), {}, {}});
    for (const auto& c : courses)
      if (!c->species.isEmpty()) add(*c);
  }
  endResetModel();
}

void CourseListModel::open(int row) {
  if (row < 0 || row >= rowCount() || rows_[std::size_t(row)].kind != QLatin1String("course")) return;
  pushNamedRoute(kCourseRoute, {{QStringLiteral("courseId"), rows_[std::size_t(row)].courseId}});
}

// ---- course page ----

std::vector<StudyItemRef> courseReviewSession(const Course& course) {
  const ReviewStore& review = ReviewStore::instance();
  const QDateTime endOfToday = QDateTime(QDate::fromJulianDay(QDateTime::fromMSecsSinceEpoch(ReviewStore::clock()).date().toJulianDay() + 1), QTime(0, 0));
  int budget = newItemsPerDay(OnboardingProfile::instance().goal()) - int(review.newTodayIn(courseReviewGroup(course)));
  std::vector<StudyItemRef> due, fresh;
  for (const StudyItemRef& item : courseReviewItems(course)) {
    const ReviewCard* card = review.card(item.key);
    if (!card || !card->due) {
      if (budget > 0) {
        fresh.push_back(item);
        --budget;
      }
    } else if (*card->due < endOfToday) {
      due.push_back(item);
    }
  }
  due.insert(due.end(), fresh.begin(), fresh.end());
  return due;
}

CoursePageState::CoursePageState(QObject* parent) : QAbstractListModel(parent) { listenToStores(this); }

int CoursePageState::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant CoursePageState::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const Row& r = rows_[std::size_t(index.row())];
  switch (role) {
    case UnitIdRole: return r.unitId;
    case Qt::DisplayRole:
    case TitleRole: return r.title;
    case ProgressRole: return r.progress;
    case ProgressTextRole: return r.progressText;
    case CompleteRole: return r.complete;
    default: return {};
  }
}

QHash<int, QByteArray> CoursePageState::roleNames() const {
  return {{UnitIdRole, "unitId"}, {TitleRole, "title"}, {ProgressRole, "progress"}, {ProgressTextRole, "progressText"},
          {CompleteRole, "complete"}};
}

void CoursePageState::setCourseId(const QString& id) {
  if (id == courseId_) return;
  courseId_ = id;
  rebuild();
}

const Course* CoursePageState::course() const { return CourseCatalog::current().byId(courseId_); }

void CoursePageState::rebuild() {
  beginResetModel();
  rows_.clear();
  session_.clear();
  aboutLines_.clear();
  reviewNotes_.clear();
  title_ = progressText_ = reviewSubtitle_ = unitCountText_ = note_ = QString();
  progress_ = 0;
  if (const Course* c = course()) {
    title_ = term(c->title);
    const CourseProgress p = courseProgressOf(c->items());
    progress_ = progressValue(p);
    progressText_ = progressLine(p);
    session_ = courseReviewSession(*c);
    reviewSubtitle_ = session_.empty() ? cat()->courseReviewNothingDue() : cat()->courseReviewCount(int(session_.size()));
    unitCountText_ = cat()->courseUnitCount(int(c->chapters.size()));
    note_ = translateTextOrNull(c->note).value_or(QString());
    aboutLines_ << cat()->courseMappedTo(term(c->mappedTo));
    if (!term(c->credit).isEmpty()) aboutLines_ << term(c->credit);
    if (!c->notEndorsedBy.isEmpty()) aboutLines_ << cat()->courseNotEndorsedBy(c->notEndorsedBy);
    if (c->pending) reviewNotes_ << cat()->coursePendingReview();
    if (c->unreviewed) reviewNotes_ << cat()->courseMappingUnreviewed();
    for (const auto& ch : c->chapters) {
      const CourseProgress up = courseProgressOf(ch->items());
      rows_.push_back({ch->id, term(ch->title), progressLine(up), progressValue(up), up.complete()});
    }
  }
  endResetModel();
  emit changed();
}

void CoursePageState::openUnit(int row) {
  if (row < 0 || row >= rowCount()) return;
  pushNamedRoute(kCourseUnitRoute,
                 {{QStringLiteral("courseId"), courseId_}, {QStringLiteral("unitId"), rows_[std::size_t(row)].unitId}});
}

void CoursePageState::startReview() {
  const Course* c = course();
  if (session_.empty() || !c) return;
  // New cards met in this quiz count against the course's own daily budget.
  ReviewStore::instance().newCardGroup = courseReviewGroup(*c);
  ScreenLaunchers::startQuizForItems(this, title_, session_, QuizMode::name)
      .then(qApp, [](LaunchOutcome) { ReviewStore::instance().newCardGroup.reset(); })
      .onFailed(qApp, [] { ReviewStore::instance().newCardGroup.reset(); });
}

void CoursePageState::changeCourse() { pushNamedRoute(kCoursesRoute, {{QStringLiteral("openCourseOnChoice"), false}}); }

// ---- the current course elsewhere ----

CurrentCourseState::CurrentCourseState(QObject* parent) : QObject(parent) {
  listenToStores(this);
  connect(&OnboardingProfile::instance(), &OnboardingProfile::changed, this, &CurrentCourseState::rebuild);
  rebuild();
}

void CurrentCourseState::rebuild() {
  courseId_ = title_ = progressText_ = percentText_ = continueText_ = stripLabel_ = QString();
  progress_ = 0;
  stripShown_ = false;
  if (const Course* c = CourseCatalog::current().byId(CourseStore::instance().course())) {
    courseId_ = c->id;
    title_ = term(c->title);
    const CourseProgress p = courseProgressOf(c->items());
    progress_ = progressValue(p);
    progressText_ = progressLine(p);
    percentText_ = QString::number(p.percent()) + QLatin1Char('%');
    if (const CourseChapter* next = nextUnitOf(*c)) continueText_ = cat()->courseContinue(term(next->title));
    stripShown_ = OnboardingProfile::instance().intent() == AppIntent::learn;
    stripLabel_ = cat()->courseYourCourse() + QStringLiteral(": ") + title_ + QStringLiteral(", ") + progressText_;
  }
  emit changed();
}

void CurrentCourseState::open() {
  if (hasCourse())
    pushNamedRoute(kCourseRoute, {{QStringLiteral("courseId"), courseId_}});
  else
    pushNamedRoute(kCoursesRoute, {{QStringLiteral("openCourseOnChoice"), true}});
}

void CurrentCourseState::change() { pushNamedRoute(kCoursesRoute, {{QStringLiteral("openCourseOnChoice"), false}}); }

// ---- entries ----

namespace {

QString structureKindText(const QString& system) {
  if (system == QLatin1String("artery")) return cat()->layerKindArtery();
  if (system == QLatin1String("vein")) return cat()->layerKindVein();
  if (system == QLatin1String("nerve")) return cat()->layerKindNerve();
  if (system == QLatin1String("ligament")) return cat()->layerKindLigament();
  if (system == QLatin1String("lymphatic")) return cat()->layerLymphatic();
  return cat()->courseKindStructure();
}

QString speciesName(const AnimalContent& animals, const QString& species) {
  const AnimalSpecies* sp = animals.speciesById(species);
  return sp ? term(sp->name) : QString();
}

}  // namespace

std::optional<CourseEntry> courseEntryOf(const QString& key) {
  const auto ref = courseItemRef(key);
  if (!ref) return std::nullopt;
  CourseEntry e{*ref, {}, {}, {}, {}, {{QStringLiteral("itemId"), ref->id}}};
  const BodyCatalog* body = BodyCatalog::instance();
  switch (ref->kind) {
    case CourseItemKind::muscle: {
      const Muscle* m = body ? body->muscleById(ref->id) : nullptr;
      if (!m) return std::nullopt;
      e.name = muscleName(m->id, m->name);
      e.subtitle = cat()->layerKindMuscle();
      e.icon = QStringLiteral("fitness_center");
      e.route = entryRoute(SearchCategory::muscle);
      return e;
    }
    case CourseItemKind::bone: {
      const Bone* b = body ? body->boneById(ref->id) : nullptr;
      if (!b) return std::nullopt;
      e.name = boneName(b->id, b->name);
      e.subtitle = cat()->layerKindBone();
      e.icon = QStringLiteral("accessibility_new");
      e.route = entryRoute(SearchCategory::bone);
      return e;
    }
    case CourseItemKind::movement: {
      const Movement* mv = body ? body->movementById(ref->id) : nullptr;
      if (!mv) return std::nullopt;
      e.name = movementName(mv->id, mv->name);
      e.subtitle = cat()->cardMovement();
      e.icon = QStringLiteral("swap_horiz");
      e.route = QStringLiteral("movement");
      return e;
    }
    case CourseItemKind::structure: {
      const StructureCatalog* sc = StructureCatalog::instance();
      const Structure* s = sc ? sc->byId(ref->id) : nullptr;
      if (!s) return std::nullopt;
      e.name = structureName(s->system, s->id, s->name);
      e.subtitle = structureKindText(s->system);
      e.icon = QStringLiteral("monitor_heart");
      e.route = entryRoute(SearchCategory::structure);
      return e;
    }
    case CourseItemKind::detail: {
      const DetailCatalog* dc = DetailCatalog::instance();
      const auto* s = dc ? dc->structureById(ref->id) : nullptr;
      if (!s) return std::nullopt;
      e.name = term(s->name);
      e.subtitle = s->model ? term(s->model->title) : QString();
      e.icon = QStringLiteral("zoom_in");
      e.route = entryRoute(SearchCategory::detail);
      return e;
    }
    case CourseItemKind::landmark: {
      const qsizetype slash = ref->id.indexOf(QLatin1Char('/'));
      if (slash < 0 || !body) return std::nullopt;
      const Bone* b = body->boneById(ref->id.left(slash));
      if (!b) return std::nullopt;
      const QString name = ref->id.mid(slash + 1);
      const bool has = std::any_of(b->landmarks.begin(), b->landmarks.end(),
                                   [&](const BoneLandmark& l) { return l.name == name; });
      if (!has) return std::nullopt;
      e.name = term(name);
      e.subtitle = cat()->layerKindLandmark() + QStringLiteral(" · ") + boneName(b->id, b->name);
      e.icon = QStringLiteral("place");
      e.route = QStringLiteral("landmark");
      e.arguments = {{QStringLiteral("itemId"), ref->id}};
      return e;
    }
    case CourseItemKind::animal: {
      const AnimalContent* animals = AnimalContent::loaded();
      if (!animals) return std::nullopt;
      e.icon = QStringLiteral("pets");
      if (const AnimalStructure* s = animals->structureById(ref->id)) {
        e.name = term(s->title);
        e.subtitle = speciesName(*animals, s->species);
        e.route = entryRoute(SearchCategory::animal);
        return e;
      }
      if (const AnimalPoint* pt = animals->pointById(ref->id)) {
        e.name = term(pt->title);
        const QString sp = speciesName(*animals, pt->species);
        e.subtitle = sp + QStringLiteral(" · ") + cat()->courseKindPoint();
        e.route = QStringLiteral("animal-point");
        return e;
      }
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// ---- unit page ----

namespace {

CourseUnitState::Row unitRow(const QString& kind, const QString& title = {}, const QString& subtitle = {},
                             const QString& text = {}) {
  CourseUnitState::Row r;
  r.kind = kind;
  r.title = title;
  r.subtitle = subtitle;
  r.text = text;
  return r;
}

}  // namespace

CourseUnitState::CourseUnitState(QObject* parent) : QAbstractListModel(parent) {
  listenToStores(this);
  connect(&ScreenRoutes::instance(), &ScreenRoutes::changed, this, &CourseUnitState::changed);
}

int CourseUnitState::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant CourseUnitState::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const Row& r = rows_[std::size_t(index.row())];
  switch (role) {
    case KindRole: return r.kind;
    case Qt::DisplayRole:
    case TitleRole: return r.title;
    case SubtitleRole: return r.subtitle;
    case TextRole: return r.text;
    case DoneRole: return r.done;
    case DoneLabelRole: return r.doneLabel;
    case IconRole: return r.icon;
    case FirstRole: return r.first;
    case LastRole: return r.last;
    case ItemKeyRole: return r.itemKey;
    default: return {};
  }
}

QHash<int, QByteArray> CourseUnitState::roleNames() const {
  return {{KindRole, "kind"},       {TitleRole, "title"},     {SubtitleRole, "subtitle"}, {TextRole, "text"},
          {DoneRole, "done"},       {DoneLabelRole, "doneLabel"}, {IconRole, "icon"},   {FirstRole, "first"},
          {LastRole, "last"},       {ItemKeyRole, "itemKey"}};
}

void CourseUnitState::setCourseId(const QString& id) {
  if (id == courseId_) return;
  courseId_ = id;
  rebuild();
}

void CourseUnitState::setUnitId(const QString& id) {
  if (id == unitId_) return;
  unitId_ = id;
  rebuild();
}

const CourseChapter* CourseUnitState::chapter() const {
  const Course* c = CourseCatalog::current().byId(courseId_);
  if (!c) return nullptr;
  for (const auto& ch : c->chapters)
    if (ch->id == unitId_) return ch.get();
  return nullptr;
}

QStringList CourseUnitState::modes() const {
  QStringList out;
  for (QuizMode m : quizModesFor(quizItems_)) out << modeName(m);
  return out;
}

QString CourseUnitState::mode() const {
  const QString stored = modeName(mode_);
  return modes().contains(stored) ? stored : QStringLiteral("name");
}

QString CourseUnitState::storedMode() const { return modeName(mode_); }

void CourseUnitState::setMode(const QString& mode) {
  QuizMode m = QuizMode::name;
  if (mode == QLatin1String("find")) m = QuizMode::find;
  else if (mode == QLatin1String("type")) m = QuizMode::type;
  if (m == mode_) return;
  mode_ = m;
  emit changed();
}

bool CourseUnitState::canPlay() const {
  if (quizItems_.empty()) return false;
  const bool animal = std::any_of(quizItems_.begin(), quizItems_.end(), [](const StudyItemRef& i) { return i.isAnimal(); });
  return ScreenRoutes::instance().hasRoute(animal ? kAnimalQuizRoute : kHumanQuizRoute);
}

bool CourseUnitState::canBuildQuiz() const {
  const CourseChapter* ch = chapter();
  return ch && !quizItems_.empty() && ch->course->species.isEmpty() && ScreenRoutes::instance().hasRoute(kQuizSetupRoute);
}

bool CourseUnitState::canAssign() const {
  return !quizItems_.empty() && ScreenRoutes::instance().hasRoute(kAssignmentComposerRoute);
}

void CourseUnitState::rebuild() {
  beginResetModel();
  rows_.clear();
  quizItems_.clear();
  courseTitle_ = title_ = progressText_ = quizScopeText_ = QString();
  progress_ = 0;
  if (const CourseChapter* ch = chapter()) {
    courseTitle_ = term(ch->course->title);
    title_ = term(ch->title);
    const CourseProgress p = courseProgressOf(ch->items());
    progress_ = progressValue(p);
    progressText_ = progressLine(p);
    quizItems_ = chapterQuizItems(*ch);
    quizScopeText_ = quizItems_.empty() ? cat()->courseUnitNothingToQuiz() : cat()->courseUnitQuizScope(quizCount());
    for (const CourseTopic& t : ch->topics) {
      const CourseProgress tp = courseProgressOf(t.items);
      Row header = unitRow(QStringLiteral("topic"), term(t.title));
      header.done = tp.complete();
      header.doneLabel = cat()->courseDone();
      if (!header.done && tp.total > 0) header.text = QString::number(tp.done) + QLatin1Char('/') + QString::number(tp.total);
      rows_.push_back(header);
      for (const QString& id : t.lessons)
        if (const Lesson* l = CourseCatalog::current().lesson(id)) {
          QStringList paras;
          for (const QString& para : l->paragraphs) paras << ContentI18n::instance().translateText(para);
          Row r = unitRow(QStringLiteral("lesson"), term(l->title), cat()->courseReadFirst(), paras.join(QStringLiteral("\n\n")));
          r.icon = QStringLiteral("menu_book");
          rows_.push_back(r);
        }
      if (t.scope) {
        const QString what = *t.scope == QLatin1String("histology")  ? cat()->courseScopeHistology()
                             : *t.scope == QLatin1String("clinical") ? cat()->courseScopeClinical()
                                                                     : cat()->courseScopePhysiology();
        rows_.push_back(unitRow(QStringLiteral("note"), {}, {}, cat()->courseNotInApp(what)));
      }
      if (const auto gap = translateTextOrNull(t.gap))
        rows_.push_back(unitRow(QStringLiteral("note"), {}, {}, cat()->courseNotInApp(*gap)));
      if (const auto note = translateTextOrNull(t.note)) rows_.push_back(unitRow(QStringLiteral("topicNote"), {}, {}, *note));
      const std::size_t firstEntry = rows_.size();
      for (const QString& key : t.items) {
        const auto ref = courseItemRef(key);
        if (!ref || !courseItemShown(*ref)) continue;
        const auto e = courseEntryOf(key);
        if (!e) continue;
        Row r = unitRow(QStringLiteral("entry"), e->name, e->subtitle);
        r.icon = e->icon;
        r.itemKey = key;
        r.done = courseItemDone(*ref);
        r.doneLabel = courseItemQuizzable(*ref) ? cat()->reviewKnownLabel() : cat()->courseDone();
        rows_.push_back(r);
      }
      if (rows_.size() > firstEntry) {
        rows_[firstEntry].first = true;
        rows_.back().last = true;
      }
    }
  }
  endResetModel();
  emit changed();
}

void CourseUnitState::playQuiz() {
  if (!canPlay()) return;
  std::vector<StudyItemRef> items = quizItems_;
  std::shuffle(items.begin(), items.end(), std::mt19937(std::random_device{}()));
  const QuizMode m = mode() == QLatin1String("find") ? QuizMode::find
                     : mode() == QLatin1String("type") ? QuizMode::type
                                                       : QuizMode::name;
  const QString title = title_;
  QPointer<CourseUnitState> self(this);
  if (ScreenLaunchers::hooks().attemptTracker) {
    // Reported to the platform's classroom activities under the unit's path.
    const QStringList path{QStringLiteral("courses"), courseId_, unitId_};
    ScreenLaunchers::runAssignmentAttempt(
        items,
        [self, title, items, m](std::shared_ptr<AttemptTracking>) {
          if (!self) return QtFuture::makeReadyFuture();
          return ScreenLaunchers::startQuizForItems(self, title, items, m).then([](const LaunchOutcome&) {});
        },
        std::nullopt, path);
  } else {
    ScreenLaunchers::startQuizForItems(this, title, items, m);
  }
}

void CourseUnitState::openQuizSetup() {
  if (!canBuildQuiz()) return;
  QStringList keys;
  for (const StudyItemRef& i : quizItems_) keys << i.key;
  pushNamedRoute(kQuizSetupRoute, {{QStringLiteral("title"), title_}, {QStringLiteral("items"), keys}});
}

void CourseUnitState::shareAsAssignment() {
  if (!canAssign()) return;
  QStringList keys;
  for (const StudyItemRef& i : quizItems_) keys << i.key;
  pushNamedRoute(kAssignmentComposerRoute,
                 {{QStringLiteral("source"), QStringLiteral("course:") + courseId_ + QLatin1Char('/') + unitId_},
                  {QStringLiteral("title"), title_},
                  {QStringLiteral("items"), keys},
                  {QStringLiteral("mode"), storedMode()}});
}

void CourseUnitState::openEntry(int row) {
  if (row < 0 || row >= rowCount() || rows_[std::size_t(row)].kind != QLatin1String("entry")) return;
  const QString key = rows_[std::size_t(row)].itemKey;
  const auto e = courseEntryOf(key);
  CourseStore::instance().markOpened(key);
  if (!e) return;
  if (ScreenRoutes::instance().hasRoute(e->route)) pushNamedRoute(e->route, e->arguments);
}

}  // namespace veltrisa
