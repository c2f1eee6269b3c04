#pragma once
// The bridge to the platform's classroom activities (channel "veltrisa/classkit"): the app
// publishes its quizzes as a tree of activities (muscle regions, bone regions, courses and
// their units), reports each tracked quiz run under its activity path, and starts the
// matching quiz when the platform opens the app on an activity.
//
// The bridge first asks a replaceable platform predicate (`supported`). Its default answers
// false, so on this platform nothing is sent, no handler is installed and every report
// completes at once without effect. A native side that does not implement the channel makes
// the first check fail with a missing implementation, which also counts as not available.
#include <QFuture>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/shell/screen_launchers.h"
#include "platform/engine/method_channel.h"

namespace veltrisa {

inline const QString kClassKitChannel = QStringLiteral("veltrisa/classkit");

// One activity of the published tree. Paths: ["muscles"], ["bones"] (chapters),
// ["muscles", region id], ["bones", limb key], ["courses", course id] and
// ["courses", course id, unit id].
struct CourseTreeNode {
  QStringList path;
  QString title;  // already in the current language
  QString type;   // "chapter", "quiz" or "course"
  int order = 0;
  QVariantMap toJson() const;
  bool operator==(const CourseTreeNode&) const = default;
};

class ClassKitBridge : public QObject {
  Q_OBJECT
 public:
  // `toHost` carries the app's calls, `fromHost` the platform's calls to the app.
  explicit ClassKitBridge(engine::Messenger& toHost = engine::Messenger::instance(),
                          engine::Messenger& fromHost = hostCalls(), QObject* parent = nullptr);
  ~ClassKitBridge() override;

  static ClassKitBridge& instance();
  // Where the platform's calls to the app arrive.
  static engine::Messenger& hostCalls();
  // Whether this platform offers classroom activities at all; default: never.
  static std::function<bool()>& supported();

  // Whether the activities are available; asked once and kept (a failure keeps false).
  QFuture<bool> init();
  // One call on the channel once the bridge is available; an invalid value when it is not,
  // or when the platform answered with an error.
  QFuture<QVariant> call(const QString& method, const QVariantMap& arguments = {});

  QFuture<void> start(const QStringList& path);
  // The fraction is clamped into 0 … 1 before it is sent.
  QFuture<void> progress(const QStringList& path, double fraction);
  QFuture<void> finish(const QStringList& path, int maxScore, int score);
  // Answers whether the platform took the tree (false when not available).
  QFuture<bool> publish(const std::vector<CourseTreeNode>& nodes);
  // The progress report of a run under the path: answered ÷ item count.
  std::function<void(int answered, int itemCount)> reportProgress(const QStringList& path);

  // What was asked "available" (none until known).
  std::optional<bool> available() const { return available_; }
  // The activity the platform asked the app to open, until it is taken.
  const std::optional<QStringList>& openedPath() const { return openedPath_; }
  void setOpenedPath(const std::optional<QStringList>& path);
  std::optional<QStringList> takeOpenedPath();

  // Answers the platform's incoming calls ("opened" with {"path": [...]}).
  void onCall(const engine::MethodCall& call, engine::ReplyCallback reply);

 signals:
  void openedPathChanged();

 private:
  void settle(bool available);
  engine::MethodChannel out_;
  engine::MethodChannel in_;
  bool handlerInstalled_ = false;
  std::optional<bool> available_;
  std::optional<QStringList> openedPath_;
  std::shared_ptr<QFuture<bool>> pending_;
};

// The published tree: the muscle chapter and its regions, the bone chapter and its body
// parts with bones on the model, then every course that is not waiting for review (animal
// courses only once the animal content is loaded) with its units of 3 or more quiz items.
std::vector<CourseTreeNode> classKitNodes();
// The quiz items of an activity; none for a path that names nothing.
std::optional<std::vector<StudyItemRef>> classKitPathItems(const QStringList& path);
// Publishing the tree needs the animal content first: some course lists species and the
// content is not loaded.
bool coursesNeedAnimalContent();

// After start-up: publishes the tree when the bridge is available; otherwise does nothing.
QFuture<void> publishClassKitCourses();
// Opens the quiz of an opened activity: the learn tab, then a tracked attempt over the
// path's items (shuffled) titled by the path's node. `openLearnTab` and `startAttempt` are
// the shell's and study room's parts.
struct ClassKitIntake {
  std::function<bool()> navigatorShown;
  std::function<void()> openLearnTab;
  std::function<void(const QStringList& path, const std::vector<StudyItemRef>& items, const QString& title)> startAttempt;
};
void setClassKitIntake(ClassKitIntake intake);
void openClassKitActivity(const QStringList& path);
// Listens to the bridge's opened path: a path that arrives while the navigator is shown is
// taken and opened; one that arrives before waits for the next change.
void installClassKitOpenedListener();

}  // namespace veltrisa
