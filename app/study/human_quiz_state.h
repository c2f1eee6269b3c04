#pragma once
// The state of the human quiz page: the questions in asking order, the current one with its
// options, the answer given and the score; it prepares the region model for each question
// (peel, camera, amber highlight) and tints find-mode answers green and magenta.
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QVector3D>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>
#include <vector>

#include "app/shell/screen_registry.h"
#include "app/study/quiz_items.h"
#include "app/viewer/highlights.h"

namespace veltrisa {

class AtlasViewerHost;

inline constexpr Rgba kWrongMagenta{0.78, 0.1, 0.66, 1.0};

// What the quiz pages may open that lives in other rooms; wired at start-up.
struct StudyHooks {
  // Opens the reference page of an item (a landmark opens its bone's page).
  std::function<void(const StudyItem&)> openReferencePage;
  // Opens the assignment composer with a mode name, a title and items.
  std::function<void(const QString& mode, const QString& title, const std::vector<StudyItem>&)> openAssignmentComposer;
  static StudyHooks& instance();
};

class HumanQuizState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY changed)
  Q_PROPERTY(QStringList itemKeys READ itemKeys WRITE setItemKeys NOTIFY changed)
  Q_PROPERTY(int mode READ modeValue WRITE setModeValue NOTIFY changed)
  Q_PROPERTY(int effectiveMode READ effectiveModeValue NOTIFY changed)
  Q_PROPERTY(int index READ index NOTIFY changed)
  Q_PROPERTY(int count READ count NOTIFY changed)
  Q_PROPERTY(int score READ score NOTIFY changed)
  Q_PROPERTY(double progress READ progress NOTIFY changed)
  Q_PROPERTY(bool finished READ isFinished NOTIFY changed)
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  Q_PROPERTY(bool answered READ answered NOTIFY changed)
  Q_PROPERTY(bool lastQuestion READ lastQuestion NOTIFY changed)
  Q_PROPERTY(int limb READ limbValue NOTIFY changed)
  Q_PROPERTY(int viewDir READ viewDirValue NOTIFY changed)
  Q_PROPERTY(int viewerKey READ viewerKey NOTIFY viewerKeyChanged)
  Q_PROPERTY(QString prompt READ prompt NOTIFY changed)
  Q_PROPERTY(QString feedback READ feedback NOTIFY changed)
  Q_PROPERTY(bool pickedRight READ pickedRight NOTIFY changed)
  Q_PROPERTY(QVariantList options READ options NOTIFY changed)
  Q_PROPERTY(bool hasMarker READ hasMarker NOTIFY markerChanged)
  Q_PROPERTY(QVector3D marker READ marker NOTIFY markerChanged)
  Q_PROPERTY(bool canOpenReference READ canOpenReference CONSTANT)
 public:
  explicit HumanQuizState(QObject* parent = nullptr);
  ~HumanQuizState() override;

  // The page's items; animal items are dropped, the rest grouped by region.
  void setItems(const std::vector<StudyItem>& items);
  const std::vector<StudyItem>& items() const { return items_; }
  const StudyItem* currentItem() const { return isFinished() ? nullptr : &items_[std::size_t(index_)]; }
  QuizMode mode() const { return mode_; }
  // Name for a landmark asked in find mode (landmarks cannot be tapped), else the mode.
  QuizMode effectiveMode() const;
  const std::vector<StudyItem>& choices() const { return choices_; }
  const std::optional<StudyItem>& picked() const { return picked_; }
  ModelController* controller() const { return controller_; }
  void setRandom(QuizRandom r) { random_ = r; }

  // Records an answer by option or by tap; ignored while loading and once answered.
  void answer(const StudyItem& item);
  // The viewer's controller is ready: keep it and prepare the current question.
  void attachController(ModelController* controller);
  void showQuestion();

  Q_INVOKABLE void attachViewer(veltrisa::AtlasViewerHost* host);
  Q_INVOKABLE void onPartPicked(const QString& partId);
  Q_INVOKABLE void choose(int optionIndex);
  Q_INVOKABLE void submitTyped(const QString& text);
  Q_INVOKABLE void setModeValue(int mode);
  // A mode by its number or its name ("name", "find", "type"), as routes hand it over.
  Q_INVOKABLE void setModeFrom(const QVariant& mode);
  Q_INVOKABLE void next();
  Q_INVOKABLE void openReference();

  QString title() const { return title_; }
  void setTitle(const QString& t);
  QStringList itemKeys() const { return keysOf(items_); }
  void setItemKeys(const QStringList& keys);
  int modeValue() const { return int(mode_); }
  int effectiveModeValue() const { return int(effectiveMode()); }
  int index() const { return index_; }
  int count() const { return int(items_.size()); }
  int score() const { return score_; }
  double progress() const { return items_.empty() ? 1.0 : double(index_) / double(items_.size()); }
  bool isFinished() const { return index_ >= int(items_.size()); }
  bool loading() const { return loading_; }
  bool answered() const { return answered_; }
  bool lastQuestion() const { return index_ + 1 >= int(items_.size()); }
  int limbValue() const;
  int viewDirValue() const;
  int viewerKey() const { return viewerKey_; }
  QString prompt() const;
  QString feedback() const;
  bool pickedRight() const { return picked_ && currentItem() && *picked_ == *currentItem(); }
  QVariantList options() const;
  bool hasMarker() const { return marker_.has_value(); }
  QVector3D marker() const { return marker_.value_or(QVector3D()); }
  bool canOpenReference() const { return bool(StudyHooks::instance().openReferencePage); }

 signals:
  void changed();
  void viewerKeyChanged();
  void markerChanged();

 private:
  void computeChoices();
  void updateMarker();
  Limb controllerLimb() const;
  PartLooks::ColourMap coloursFor(const StudyItem& item, const Rgba& colour) const;

  QString title_;
  std::vector<StudyItem> items_;
  QuizMode mode_ = QuizMode::name;
  int index_ = 0, score_ = 0;
  std::vector<StudyItem> choices_;
  std::optional<StudyItem> picked_;
  std::optional<QString> typed_;
  bool answered_ = false, loading_ = true;
  int viewerKey_ = -1;
  std::optional<QVector3D> marker_;
  QPointer<ModelController> controller_;
  QuizRandom random_;
  ScreenHandleRef screen_;
};

}  // namespace veltrisa
