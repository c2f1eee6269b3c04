#pragma once
// The learn tab: the day's review, the study-plan banner, the entry cards, the quiz start
// card with its mode, the three topic chips and one quiz row per muscle region, body region
// or species of the chosen topic. Everything is counted again whenever the review store,
// the learner's profile, the language or the chosen mode and topic change.
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>
#include <vector>

#include "app/shell/enums.h"
#include "app/study/study_item.h"
#include "app/study/study_row_model.h"

namespace veltrisa {

class LearnHubState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(int mode READ modeValue WRITE setModeValue NOTIFY modeChanged)
  Q_PROPERTY(int topic READ topicValue WRITE setTopicValue NOTIFY topicChanged)
  Q_PROPERTY(int reviewCount READ reviewCount NOTIFY changed)
  Q_PROPERTY(QString reviewLine READ reviewLine NOTIFY changed)
  Q_PROPERTY(bool planBannerShown READ planBannerShown NOTIFY changed)
  Q_PROPERTY(QVariantList chips READ chips NOTIFY changed)
  Q_PROPERTY(QVariantList startModes READ startModes NOTIFY topicChanged)
  Q_PROPERTY(QString startKind READ startKind NOTIFY topicChanged)
  Q_PROPERTY(StudyRowModel* rows READ rows CONSTANT)
  Q_PROPERTY(bool rowsLoading READ rowsLoading NOTIFY changed)
  Q_PROPERTY(bool rowsOpen READ rowsOpen NOTIFY changed)
 public:
  // What the hub's review card and topic rows start: a tracked quiz attempt (without items
  // nothing starts). Tests put their own here.
  using AttemptStarter = std::function<void(const QString& title, const std::vector<StudyItem>& items, QuizMode mode,
                                            const std::optional<QStringList>& activityPath)>;
  static AttemptStarter& attemptStarter();

  // The species quiz page the species rows open.
  static inline const QString kSpeciesQuizRoute = QStringLiteral("species-quiz");

  explicit LearnHubState(QObject* parent = nullptr);

  QuizMode mode() const { return mode_; }
  LearnTopic topic() const { return topic_; }
  int modeValue() const { return int(mode_); }
  int topicValue() const { return int(topic_); }
  void setModeValue(int v);
  void setTopicValue(int v);

  int reviewCount() const { return int(session_.size()); }
  QString reviewLine() const { return reviewLine_; }
  bool planBannerShown() const { return planBanner_; }
  QVariantList chips() const { return chips_; }
  QVariantList startModes() const;
  QString startKind() const;
  StudyRowModel* rows() { return &rows_; }
  bool rowsLoading() const { return rowsLoading_; }
  // Whether tapping a row opens anything (a species row needs the species quiz page).
  bool rowsOpen() const { return rowsOpen_; }

  const std::vector<StudyItem>& sessionItems() const { return session_; }
  // The items of a row as its tap asks them (region and body-region rows unshuffled).
  std::vector<StudyItem> rowItems(int row) const;

  Q_INVOKABLE void openReview();
  Q_INVOKABLE void openRow(int row);
  Q_INVOKABLE void openCustomQuiz();
  Q_INVOKABLE void openStudyPlan();
  Q_INVOKABLE void rebuild();

 signals:
  void changed();
  void modeChanged();
  void topicChanged();

 private:
  void watchAnimals();
  QuizMode mode_ = QuizMode::name;
  LearnTopic topic_ = LearnTopic::muscles;
  std::vector<StudyItem> session_;
  QString reviewLine_;
  bool planBanner_ = false;
  QVariantList chips_;
  StudyRowModel rows_;
  bool rowsLoading_ = false;
  bool rowsOpen_ = true;
  bool animalsAsked_ = false;
};

}  // namespace veltrisa
