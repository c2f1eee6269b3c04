#pragma once
// The quiz hub of one animal species: its mode choice (taken from the learn tab once, then
// its own), the species review and one quiz row per body system (muscular, visceral,
// skeletal) that the species has. Counted again whenever the review store changes.
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "app/shell/enums.h"
#include "app/study/study_item.h"
#include "app/study/study_row_model.h"

namespace veltrisa {

class SpeciesQuizState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString species READ species WRITE setSpecies NOTIFY changed)
  Q_PROPERTY(int mode READ modeValue WRITE setModeValue NOTIFY modeChanged)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString reviewTitle READ reviewTitle NOTIFY changed)
  Q_PROPERTY(QString reviewLine READ reviewLine NOTIFY changed)
  Q_PROPERTY(int reviewCount READ reviewCount NOTIFY changed)
  Q_PROPERTY(StudyRowModel* rows READ rows CONSTANT)
  Q_PROPERTY(bool quizOpens READ quizOpens CONSTANT)
 public:
  // The system groups a species quiz offers, in this order.
  static const QStringList& systemSlugs();

  explicit SpeciesQuizState(QObject* parent = nullptr);

  QString species() const { return species_; }
  void setSpecies(const QString& id);
  int modeValue() const { return int(mode_); }
  void setModeValue(int v);
  QuizMode mode() const { return mode_; }
  QString title() const { return title_; }
  QString reviewTitle() const { return reviewTitle_; }
  QString reviewLine() const { return reviewLine_; }
  int reviewCount() const { return int(session_.size()); }
  StudyRowModel* rows() { return &rows_; }
  // Whether the app has the animal quiz page these quizzes open.
  bool quizOpens() const;

  // The quiz title of a system row: the species, ": " and the row's title (small letters
  // in English).
  QString rowQuizTitle(int row) const;
  std::vector<StudyItem> rowItems(int row) const;
  const std::vector<StudyItem>& sessionItems() const { return session_; }

  Q_INVOKABLE void openReview();
  Q_INVOKABLE void openRow(int row);
  Q_INVOKABLE void rebuild();

  // Opens the animal quiz page (type asks as name); nothing for an empty list. Tests put
  // their own here.
  using QuizOpener = std::function<void(const QString& title, const QString& species,
                                        const std::vector<StudyItem>& items, QuizMode mode)>;
  static QuizOpener& quizOpener();

 signals:
  void changed();
  void modeChanged();

 private:
  QString species_;
  QuizMode mode_ = QuizMode::name;
  QString title_, reviewTitle_, reviewLine_;
  std::vector<StudyItem> session_;
  StudyRowModel rows_;
};

}  // namespace veltrisa
