#pragma once
// The quiz on one animal species' model: name mode (the structure glows amber in close-up,
// four names to pick from) and find mode (the whole species from its default view, tap the
// structure asked). Each question peels the model to the layer of the structure's system.
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <vector>

#include "app/shell/screen_registry.h"
#include "app/study/human_quiz_state.h"
#include "app/study/quiz_items.h"
#include "app/viewer/animal_viewer.h"

namespace veltrisa {

// The peel level a question shows: muscular 1, visceral 2, anything else (the skeleton) 3.
int animalQuizPeel(const QString& systemGroup);
// The options of an animal question: structures of the same species and system group,
// those of the same region preferred.
std::vector<StudyItem> animalChoices(QuizRandom& random, const content::AnimalContent& content, const StudyItem& item);

class AnimalQuizState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY changed)
  Q_PROPERTY(QString species READ species WRITE setSpecies NOTIFY speciesChanged)
  Q_PROPERTY(QStringList itemKeys READ itemKeys WRITE setItemKeys NOTIFY changed)
  Q_PROPERTY(int mode READ modeValue WRITE setModeValue NOTIFY changed)
  Q_PROPERTY(int effectiveMode READ modeValue NOTIFY changed)
  Q_PROPERTY(int index READ index NOTIFY changed)
  Q_PROPERTY(int count READ count NOTIFY changed)
  Q_PROPERTY(int score READ score NOTIFY changed)
  Q_PROPERTY(double progress READ progress NOTIFY changed)
  Q_PROPERTY(bool finished READ isFinished NOTIFY changed)
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  Q_PROPERTY(bool answered READ answered NOTIFY changed)
  Q_PROPERTY(bool lastQuestion READ lastQuestion NOTIFY changed)
  Q_PROPERTY(int initialPeel READ initialPeel NOTIFY changed)
  Q_PROPERTY(QStringList packIds READ packIds NOTIFY speciesChanged)
  Q_PROPERTY(QString prompt READ prompt NOTIFY changed)
  Q_PROPERTY(QString feedback READ feedback NOTIFY changed)
  Q_PROPERTY(bool pickedRight READ pickedRight NOTIFY changed)
  Q_PROPERTY(QVariantList options READ options NOTIFY changed)
  Q_PROPERTY(bool canOpenReference READ canOpenReference CONSTANT)
 public:
  explicit AnimalQuizState(QObject* parent = nullptr);
  ~AnimalQuizState() override;

  // The page's items of its species (others are not asked), in the order given.
  void setItems(const std::vector<StudyItem>& items);
  const std::vector<StudyItem>& items() const { return items_; }
  const StudyItem* currentItem() const { return isFinished() ? nullptr : &items_[std::size_t(index_)]; }
  const std::vector<StudyItem>& choices() const { return choices_; }
  QuizMode mode() const { return mode_; }
  AnimalSceneController* scene() const { return scene_; }
  void setRandom(QuizRandom r) { random_ = r; }

  // Ignored while loading and once answered.
  void answer(const StudyItem& item);
  void attachScene(AnimalSceneController* scene);
  // Prepares the model for the current question.
  void prepareModel();

  Q_INVOKABLE void attachViewer(veltrisa::AnimalViewerHost* host);
  Q_INVOKABLE void onPick(const QString& mesh);
  Q_INVOKABLE void choose(int optionIndex);
  Q_INVOKABLE void submitTyped(const QString&) {}
  Q_INVOKABLE void setModeValue(int mode);
  Q_INVOKABLE void setModeFrom(const QVariant& mode);
  Q_INVOKABLE void next();
  Q_INVOKABLE void openReference();

  QString title() const { return title_; }
  void setTitle(const QString& t);
  QString species() const { return species_; }
  void setSpecies(const QString& id);
  QStringList itemKeys() const { return keysOf(items_); }
  void setItemKeys(const QStringList& keys);
  int modeValue() const { return int(mode_); }
  int index() const { return index_; }
  int count() const { return int(items_.size()); }
  int score() const { return score_; }
  double progress() const { return items_.empty() ? 1.0 : double(index_) / double(items_.size()); }
  bool isFinished() const { return index_ >= int(items_.size()); }
  bool loading() const { return loading_; }
  bool answered() const { return answered_; }
  bool lastQuestion() const { return index_ + 1 >= int(items_.size()); }
  int initialPeel() const;
  QStringList packIds() const { return {QStringLiteral("animal.") + species_}; }
  QString prompt() const;
  QString feedback() const;
  bool pickedRight() const { return picked_ && currentItem() && *picked_ == *currentItem(); }
  QVariantList options() const;
  bool canOpenReference() const { return true; }

 signals:
  void changed();
  void speciesChanged();

 private:
  void computeChoices();
  void applyItems();

  QString title_, species_;
  std::vector<StudyItem> given_, items_;
  QuizMode mode_ = QuizMode::name;
  int index_ = 0, score_ = 0;
  std::vector<StudyItem> choices_;
  std::optional<StudyItem> picked_;
  bool answered_ = false, loading_ = true;
  QPointer<AnimalSceneController> scene_;
  QuizRandom random_;
  ScreenHandleRef screen_;
};

}  // namespace veltrisa
