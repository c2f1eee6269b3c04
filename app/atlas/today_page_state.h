#pragma once
// The today page's state: which cards stand for this learner, the way back to the last
// muscle, the bookmarks and pins, and the two browsing indexes of the muscle content (body
// regions and joint movements by limb). Rebuilt whenever the review store, the notes store,
// the onboarding profile, the language or the content texts change.
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace veltrisa {

class TodayPageState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool learnerWithGoal READ learnerWithGoal NOTIFY changed)
  Q_PROPERTY(bool explainTips READ explainTips NOTIFY changed)
  Q_PROPERTY(bool reviewShortcut READ reviewShortcut NOTIFY changed)
  Q_PROPERTY(bool planOffer READ planOffer NOTIFY changed)
  Q_PROPERTY(int reviewCount READ reviewCount NOTIFY changed)
  Q_PROPERTY(QString lastMuscleId READ lastMuscleId NOTIFY changed)
  Q_PROPERTY(QString lastMuscleTitle READ lastMuscleTitle NOTIFY changed)
  Q_PROPERTY(QString lastMuscleSubtitle READ lastMuscleSubtitle NOTIFY changed)
  Q_PROPERTY(bool bookmarksShown READ bookmarksShown NOTIFY changed)
  Q_PROPERTY(QVariantList bookmarks READ bookmarks NOTIFY changed)
  Q_PROPERTY(QVariantList pins READ pins NOTIFY changed)
  Q_PROPERTY(QVariantList limbs READ limbs NOTIFY changed)
  Q_PROPERTY(QString selectedMuscle READ selectedMuscle WRITE setSelectedMuscle NOTIFY selectedMuscleChanged)
 public:
  explicit TodayPageState(QObject* parent = nullptr);

  bool learnerWithGoal() const { return learnerWithGoal_; }
  bool explainTips() const { return explainTips_; }
  bool reviewShortcut() const { return reviewShortcut_; }
  bool planOffer() const { return planOffer_; }
  int reviewCount() const { return reviewCount_; }
  const QString& lastMuscleId() const { return lastId_; }
  const QString& lastMuscleTitle() const { return lastTitle_; }
  const QString& lastMuscleSubtitle() const { return lastSubtitle_; }
  bool bookmarksShown() const { return bookmarksShown_; }
  // {label, kind ("muscle", "structure", "animal"), itemId} per shown bookmark.
  const QVariantList& bookmarks() const { return bookmarks_; }
  // {id, label} per pin.
  const QVariantList& pins() const { return pins_; }
  // Per limb in the order upper, lower, trunk, head and neck: {limb, label (upper case),
  // regions: [{id, name, count, countText}], movements: [{id, name}]}.
  const QVariantList& limbs() const { return limbs_; }
  const QString& selectedMuscle() const { return selected_; }
  void setSelectedMuscle(const QString& id);

  Q_INVOKABLE void openLastMuscle(bool wide);
  Q_INVOKABLE void openBookmark(int index, bool wide);
  Q_INVOKABLE void openSearch();
  Q_INVOKABLE void openSettings();
  Q_INVOKABLE void openRegion(const QString& regionId);
  Q_INVOKABLE void openMovement(const QString& movementId);
  Q_INVOKABLE void openPin(const QString& pinId);
  Q_INVOKABLE void openAtlasTab();
  Q_INVOKABLE void openLearnTab();
  Q_INVOKABLE void openStudyPlan();
  // Closes the study plan offer for good.
  Q_INVOKABLE void hidePlanOffer();
  Q_INVOKABLE static bool isWide(double width);

 public slots:
  void rebuild();

 signals:
  void changed();
  void selectedMuscleChanged();

 private:
  bool learnerWithGoal_ = false;
  bool explainTips_ = false;
  bool reviewShortcut_ = false;
  bool planOffer_ = false;
  int reviewCount_ = 0;
  QString lastId_, lastTitle_, lastSubtitle_;
  bool bookmarksShown_ = false;
  QVariantList bookmarks_;
  QVariantList pins_;
  QVariantList limbs_;
  QString selected_;
};

// The number of review cards due today or earlier.
int dueReviewCount();

}  // namespace veltrisa
