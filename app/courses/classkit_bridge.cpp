#include "app/courses/classkit_bridge.h"

#include <QPointer>
#include <QPromise>
#include <algorithm>
#include <random>

#include "app/content/animal_content.h"
#include "app/content/body_catalog.h"
#include "app/content/course_catalog.h"
#include "app/content/display_names.h"
#include "app/courses/course_items.h"
#include "app/shell/app_localizations.h"
#include "app/shell/content_i18n.h"
#include "app/shell/language_settings.h"
#include "platform/backend/futures.h"
#include "platform/log/log.h"

namespace veltrisa {

using namespace content;

namespace {

template <typename T>
QFuture<T> readyValue(T v) {
  return backend::readyFuture<T>(std::move(v));
}

QString term(const QString& english) { return ContentI18n::instance().translateText(english); }

ClassKitIntake& intake() {
  static ClassKitIntake i;
  return i;
}

}  // namespace

QVariantMap CourseTreeNode::toJson() const {
  return {{QStringLiteral("path"), path},
          {QStringLiteral("title"), title},
          {QStringLiteral("type"), type},
          {QStringLiteral("order"), order}};
}

// ---- bridge ----

ClassKitBridge::ClassKitBridge(engine::Messenger& toHost, engine::Messenger& fromHost, QObject* parent)
    : QObject(parent), out_(kClassKitChannel, toHost), in_(kClassKitChannel, fromHost) {}

ClassKitBridge::~ClassKitBridge() {
  if (handlerInstalled_) in_.setMethodCallHandler({});
}

ClassKitBridge& ClassKitBridge::instance() {
  static ClassKitBridge* bridge = new ClassKitBridge();
  return *bridge;
}

engine::Messenger& ClassKitBridge::hostCalls() {
  static engine::Messenger m;
  return m;
}

std::function<bool()>& ClassKitBridge::supported() {
  static std::function<bool()> predicate = [] { return false; };
  return predicate;
}

void ClassKitBridge::settle(bool available) {
  available_ = available;
  if (!available) log::line(QStringLiteral("ClassKit"), QStringLiteral("not available"));
}

QFuture<bool> ClassKitBridge::init() {
  if (!supported() || !supported()()) return readyValue(false);
  if (available_) return readyValue(*available_);
  if (pending_) return *pending_;
  if (!handlerInstalled_) {
    QPointer<ClassKitBridge> self(this);
    in_.setMethodCallHandler([self](const engine::MethodCall& call, engine::ReplyCallback reply) {
      if (self)
        self->onCall(call, std::move(reply));
      else
        reply(engine::MethodReply::notImplemented());
    });
    handlerInstalled_ = true;
  }
  auto promise = std::make_shared<QPromise<bool>>();
  promise->start();
  pending_ = std::make_shared<QFuture<bool>>(promise->future());
  QPointer<ClassKitBridge> self(this);
  auto done = [self, promise](bool available) {
    if (self) {
      self->settle(available);
      self->pending_.reset();
    }
    promise->addResult(available);
    promise->finish();
  };
  out_.invokeMethod(QStringLiteral("available"), {}, [self, done](engine::MethodReply r) {
    // An error or a missing implementation both mean: no classroom activities here.
    if (!self || r.kind != engine::MethodReply::Kind::success || !r.value.toBool()) return done(false);
    self->out_.invokeMethod(QStringLiteral("takeOpened"), {}, [self, done](engine::MethodReply opened) {
      if (!self || opened.kind != engine::MethodReply::Kind::success) return done(false);
      const QStringList path = opened.value.toStringList();
      if (!path.isEmpty()) self->setOpenedPath(path);
      done(true);
    });
  });
  return *pending_;
}

QFuture<QVariant> ClassKitBridge::call(const QString& method, const QVariantMap& arguments) {
  auto promise = std::make_shared<QPromise<QVariant>>();
  promise->start();
  QFuture<QVariant> f = promise->future();
  QPointer<ClassKitBridge> self(this);
  backend::whenDone<bool>(init(), this, [self, promise, method, arguments](QFuture<bool> ready) {
    if (!self || !ready.result()) {
      promise->addResult(QVariant());
      promise->finish();
      return;
    }
    self->out_.invokeMethod(method, arguments, [promise, method](engine::MethodReply r) {
      // A platform error of a call is swallowed: the call completes with nothing.
      if (r.kind != engine::MethodReply::Kind::success)
        log::line(QStringLiteral("ClassKit"), method + QStringLiteral(" failed (") +
                                                  (r.kind == engine::MethodReply::Kind::error ? r.code : QStringLiteral("missing")) +
                                                  QLatin1Char(')'));
      promise->addResult(r.kind == engine::MethodReply::Kind::success ? r.value : QVariant());
      promise->finish();
    });
  });
  return f;
}

QFuture<void> ClassKitBridge::start(const QStringList& path) {
  return call(QStringLiteral("start"), {{QStringLiteral("path"), path}}).then([](const QVariant&) {});
}

QFuture<void> ClassKitBridge::progress(const QStringList& path, double fraction) {
  const double clamped = std::clamp(fraction, 0.0, 1.0);
  return call(QStringLiteral("progress"), {{QStringLiteral("path"), path}, {QStringLiteral("fraction"), clamped}})
      .then([](const QVariant&) {});
}

QFuture<void> ClassKitBridge::finish(const QStringList& path, int maxScore, int score) {
  return call(QStringLiteral("finish"),
              {{QStringLiteral("path"), path}, {QStringLiteral("score"), score}, {QStringLiteral("maxScore"), maxScore}})
      .then([](const QVariant&) {});
}

QFuture<bool> ClassKitBridge::publish(const std::vector<CourseTreeNode>& nodes) {
  QVariantList list;
  for (const CourseTreeNode& n : nodes) list << n.toJson();
  return call(QStringLiteral("publish"), {{QStringLiteral("nodes"), list}}).then([](const QVariant& v) {
    return v.isValid() && v.toBool();
  });
}

std::function<void(int, int)> ClassKitBridge::reportProgress(const QStringList& path) {
  QPointer<ClassKitBridge> self(this);
  return [self, path](int answered, int itemCount) {
    if (self) self->progress(path, itemCount > 0 ? double(answered) / itemCount : 0.0);
  };
}

void ClassKitBridge::setOpenedPath(const std::optional<QStringList>& path) {
  openedPath_ = path;
  emit openedPathChanged();
}

std::optional<QStringList> ClassKitBridge::takeOpenedPath() {
  std::optional<QStringList> path;
  std::swap(path, openedPath_);
  if (path) emit openedPathChanged();
  return path;
}

void ClassKitBridge::onCall(const engine::MethodCall& call, engine::ReplyCallback reply) {
  if (call.method != QLatin1String("opened")) return reply(engine::MethodReply::notImplemented());
  const QVariant path = call.arguments.toMap().value(QStringLiteral("path"));
  const int type = path.metaType().id();
  if (type == QMetaType::QVariantList || type == QMetaType::QStringList) {
    QStringList texts;
    for (const QVariant& v : path.toList()) texts << v.toString();
    setOpenedPath(texts);
  }
  reply(engine::MethodReply::success({}));
}

// ---- the activity tree ----

namespace {

constexpr Limb kLimbs[] = {Limb::upper, Limb::lower, Limb::trunk, Limb::headNeck};

bool courseListed(const Course& c) { return !c.pending && (c.species.isEmpty() || AnimalContent::loaded()); }

}  // namespace

std::vector<CourseTreeNode> classKitNodes() {
  std::vector<CourseTreeNode> out;
  const auto catalog = LanguageSettings::instance().catalog();
  const BodyCatalog* body = BodyCatalog::instance();
  out.push_back({{QStringLiteral("muscles")}, catalog->layerMuscles(), QStringLiteral("chapter"), 0});
  if (body) {
    int j = 0;
    for (const auto& r : body->regions())
      out.push_back({{QStringLiteral("muscles"), r->id}, term(r->name), QStringLiteral("quiz"), j++});
  }
  out.push_back({{QStringLiteral("bones")}, catalog->quizKindBones(), QStringLiteral("chapter"), 1});
  if (body) {
    int j = 0;
    for (Limb limb : kLimbs) {
      // A body part without bones on the model leaves a gap in the order.
      if (!body->bonesOnModelIn(limb).empty())
        out.push_back({{QStringLiteral("bones"), limbKey(limb)}, catalog->quizRegionBones(limbLabel(limb)),
                       QStringLiteral("quiz"), j});
      ++j;
    }
  }
  int d = 0;
  for (const auto& c : CourseCatalog::current().courses()) {
    if (!courseListed(*c)) continue;
    out.push_back({{QStringLiteral("courses"), c->id}, term(c->title), QStringLiteral("course"), d + 3});
    ++d;
    for (const auto& ch : c->chapters)
      if (chapterQuizItems(*ch).size() >= 3)
        out.push_back({{QStringLiteral("courses"), c->id, ch->id}, term(ch->title), QStringLiteral("quiz"), ch->index});
  }
  return out;
}

std::optional<std::vector<StudyItemRef>> classKitPathItems(const QStringList& path) {
  const BodyCatalog* body = BodyCatalog::instance();
  if (path.size() == 2 && path[0] == QLatin1String("muscles")) {
    if (!body) return std::nullopt;
    const auto& regions = body->regions();
    if (std::none_of(regions.begin(), regions.end(), [&](const auto& r) { return r->id == path[1]; })) return std::nullopt;
    std::vector<StudyItemRef> items;
    for (const Muscle* m : body->musclesOfRegion(path[1])) items.push_back({QStringLiteral("muscle:") + m->id, {}, {}});
    return items;
  }
  if (path.size() == 2 && path[0] == QLatin1String("bones")) {
    const Limb* limb = std::find_if(std::begin(kLimbs), std::end(kLimbs), [&](Limb l) { return limbKey(l) == path[1]; });
    if (limb == std::end(kLimbs) || !body) return std::nullopt;
    std::vector<StudyItemRef> items;
    for (const Bone* b : body->bonesOnModelIn(*limb)) items.push_back({QStringLiteral("bone:") + b->id, {}, {}});
    return items;
  }
  if (path.size() == 3 && path[0] == QLatin1String("courses")) {
    const Course* c = CourseCatalog::current().byId(path[1]);
    if (!c) return std::nullopt;
    for (const auto& ch : c->chapters)
      if (ch->id == path[2]) return chapterQuizItems(*ch);
    return std::nullopt;
  }
  return std::nullopt;
}

bool coursesNeedAnimalContent() {
  if (AnimalContent::loaded()) return false;
  const auto& courses = CourseCatalog::current().courses();
  return std::any_of(courses.begin(), courses.end(), [](const auto& c) { return !c->pending && !c->species.isEmpty(); });
}

// ---- after start-up ----

namespace {

QFuture<void> whenAnimalContentNeeded() {
  if (!coursesNeedAnimalContent()) return backend::readyVoid();
  // A failed animal load still lets the rest of the tree through.
  return content::animalContent().onFailed([] {});
}

}  // namespace

QFuture<void> publishClassKitCourses() {
  ClassKitBridge& bridge = ClassKitBridge::instance();
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  QFuture<void> f = promise->future();
  backend::whenDone<bool>(bridge.init(), &bridge, [promise, &bridge](QFuture<bool> ready) {
    if (!ready.result()) {
      promise->finish();
      return;
    }
    backend::whenDone<void>(whenAnimalContentNeeded(), &bridge, [promise, &bridge](QFuture<void>) {
      backend::whenDone<bool>(bridge.publish(classKitNodes()), &bridge, [promise](QFuture<bool>) { promise->finish(); });
    });
  });
  return f;
}

void setClassKitIntake(ClassKitIntake i) { intake() = std::move(i); }

void openClassKitActivity(const QStringList& path) {
  backend::whenDone<void>(whenAnimalContentNeeded(), &ClassKitBridge::instance(), [path](QFuture<void>) {
    const auto items = classKitPathItems(path);
    const ClassKitIntake& in = intake();
    if (!items || items->empty() || !in.navigatorShown || !in.navigatorShown() || !in.startAttempt) return;
    QString title;
    for (const CourseTreeNode& n : classKitNodes())
      if (n.path == path) {
        title = n.title;
        break;
      }
    if (in.openLearnTab) in.openLearnTab();
    std::vector<StudyItemRef> shuffled = *items;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(std::random_device{}()));
    in.startAttempt(path, shuffled, title);
  });
}

void installClassKitOpenedListener() {
  static bool installed = false;
  if (std::exchange(installed, true)) return;
  ClassKitBridge& bridge = ClassKitBridge::instance();
  QObject::connect(&bridge, &ClassKitBridge::openedPathChanged, &bridge, [&bridge] {
    if (!bridge.openedPath()) return;
    const ClassKitIntake& in = intake();
    // A path that arrives before the navigator exists waits for the next change.
    if (!in.navigatorShown || !in.navigatorShown()) return;
    if (const auto path = bridge.takeOpenedPath()) openClassKitActivity(*path);
  });
}

}  // namespace veltrisa
