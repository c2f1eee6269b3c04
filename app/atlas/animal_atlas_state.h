#pragma once
// The animal atlas screen: one species on its 3D model, peeled layer by layer, seen from
// four standard views, one side or both, a structure selected for its card, its points drawn
// on the skin, and the view of each species remembered between visits.
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

#include "app/content/animal_content.h"
#include "app/shell/debouncer.h"
#include "app/shell/enums.h"
#include "app/shell/screen_registry.h"
#include "app/viewer/animal_viewer.h"

namespace veltrisa {

// The layer a structure's system peels with: integumentary 1, muscular 2, visceral 3; none
// for the skeleton (never peeled).
std::optional<int> animalPeelLayer(const content::AnimalStructure& s);
// Peeled away at the level: its layer is at most the level.
bool isPeeledAway(const content::AnimalStructure& s, int peelLevel);
// The key of a species' remembered view.
QString animalViewKey(const QString& speciesId);
// The localized label of a system slug ("muscular", "skeletal", "visceral", "integumentary").
QString animalSystemLabel(const QString& slug);
// The region's name from the species' systems, else the id with '-' and '_' as blanks.
QString animalRegionLabel(const content::AnimalContent& content, const content::AnimalStructure& s);
// The card's header: system · region, and the side of a paired structure's picked mesh.
QString animalCardHeader(const content::AnimalContent& content, const content::AnimalStructure& s,
                         const QString& mesh);
QString fidelityLabel(const content::AnimalStructure& s);
QString fidelityNote(const content::AnimalStructure& s);
// The fidelity line of card and page (the label lower-cased in English).
QString fidelityLine(const content::AnimalStructure& s);
// One article block for the pages: {kind: heading|bullet|paragraph, text: styled text}.
QVariantMap articleBlockValue(const QString& block);

class AnimalAtlasScreenState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString speciesId READ speciesId WRITE setSpeciesId NOTIFY speciesChanged)
  Q_PROPERTY(QString pointId READ pointId WRITE setPointId NOTIFY changed)
  Q_PROPERTY(bool contentReady READ contentReady NOTIFY changed)
  Q_PROPERTY(QString speciesName READ speciesName NOTIFY changed)
  Q_PROPERTY(QString speciesLatin READ speciesLatin NOTIFY changed)
  Q_PROPERTY(QVariantList speciesList READ speciesList NOTIFY changed)
  Q_PROPERTY(QStringList systemLabels READ systemLabels NOTIFY changed)
  Q_PROPERTY(QStringList packIds READ packIds NOTIFY speciesChanged)
  Q_PROPERTY(int peelLevel READ peelLevel NOTIFY changed)
  Q_PROPERTY(int side READ sideValue NOTIFY changed)
  Q_PROPERTY(int view READ viewValue NOTIFY changed)
  Q_PROPERTY(bool showPoints READ showPoints NOTIFY changed)
  Q_PROPERTY(bool hasPoints READ hasPoints NOTIFY changed)
  Q_PROPERTY(bool hiddenParts READ hiddenParts NOTIFY changed)
  Q_PROPERTY(bool hasScene READ hasScene NOTIFY changed)
  Q_PROPERTY(bool persistViews READ persistViews NOTIFY changed)
  Q_PROPERTY(QString selectedId READ selectedId NOTIFY changed)
  Q_PROPERTY(QString selectedMesh READ selectedMesh NOTIFY changed)
  Q_PROPERTY(QVariantMap card READ card NOTIFY changed)
  Q_PROPERTY(QVariantList pointMarkers READ pointMarkers NOTIFY markersChanged)
  Q_PROPERTY(bool darkBackground READ darkBackground NOTIFY changed)
 public:
  explicit AnimalAtlasScreenState(QObject* parent = nullptr);
  ~AnimalAtlasScreenState() override;

  QString speciesId() const { return speciesId_; }
  void setSpeciesId(const QString& id);
  QString pointId() const { return focusPoint_ ? focusPoint_->id : pointId_; }
  void setPointId(const QString& id);
  bool contentReady() const { return content_ != nullptr; }
  const content::AnimalContent* content() const { return content_; }
  const content::AnimalSpecies* species() const;
  QString speciesName() const;
  QString speciesLatin() const;
  QVariantList speciesList() const;
  QStringList systemLabels() const;
  QStringList packIds() const { return {QStringLiteral("animal.") + speciesId_}; }
  int peelLevel() const { return peelLevel_; }
  AnimalSide side() const { return side_; }
  int sideValue() const { return int(side_); }
  AnimalView3 view() const { return view_; }
  int viewValue() const { return int(view_); }
  bool showPoints() const { return showPoints_; }
  bool hasPoints() const;
  bool darkBackground() const;
  bool hiddenParts() const { return hiddenParts_; }
  bool hasScene() const { return scene_ != nullptr; }
  bool persistViews() const { return persistViews_; }
  bool restoring() const { return restoring_; }
  const content::AnimalStructure* selected() const { return selected_; }
  QString selectedId() const { return selected_ ? selected_->id : QString(); }
  QString selectedMesh() const { return selectedMesh_; }
  QVariantMap card() const;
  QVariantList pointMarkers() const { return markers_; }
  AnimalSceneController* scene() const { return scene_; }
  bool viewSavePending() const { return viewSaver_.pending(); }

  // The content is loaded (the screen waits for it at start).
  void setContent(const content::AnimalContent* content);
  // The viewer's scene and camera exist.
  void onSceneReady(AnimalSceneController* scene);
  Q_INVOKABLE void attachViewer(veltrisa::AnimalViewerHost* host);

  void select(const content::AnimalStructure* s, const QString& mesh = {});
  Q_INVOKABLE void selectById(const QString& mesh);
  Q_INVOKABLE void selectStructure(const QString& structureId);
  Q_INVOKABLE void setPeel(int level);
  Q_INVOKABLE void setView(int view);
  Q_INVOKABLE void resetView();
  Q_INVOKABLE void revealSelected();
  Q_INVOKABLE void frameSelected();
  Q_INVOKABLE void hideSelected();
  Q_INVOKABLE void showAllParts();
  Q_INVOKABLE void togglePoints(bool on);
  Q_INVOKABLE void setSide(int side);
  Q_INVOKABLE void switchSpecies(const QString& id);
  // Shows a structure chosen outside the view: its layer uncovered, selected and framed.
  Q_INVOKABLE void showStructure(const QString& structureId);
  // The point's sheet: marks the point and answers what the sheet shows.
  Q_INVOKABLE QVariantMap openPointSheet(const QString& pointId);
  // Pushes the selected structure's page; its show-in-3D action comes back here.
  Q_INVOKABLE void openStructurePage();
  Q_INVOKABLE void setOverlaySize(double width, double height);

  void scheduleViewSave();
  void saveView();
  void restoreView();

 signals:
  void changed();
  void speciesChanged();
  void markersChanged();

 private:
  void start();
  void listenToScene();
  void projectMarkers();

  const content::AnimalContent* content_ = nullptr;
  QString speciesId_ = QStringLiteral("dog");
  QPointer<AnimalSceneController> scene_;
  int peelLevel_ = 1;
  AnimalSide side_ = AnimalSide::both;
  AnimalView3 view_ = AnimalView3::left;
  const content::AnimalStructure* selected_ = nullptr;
  QString selectedMesh_;
  bool hiddenParts_ = false, restoring_ = false, showPoints_ = false, persistViews_ = true;
  const content::AnimalPoint* focusPoint_ = nullptr;
  QString pointId_;
  Debouncer viewSaver_;
  QMetaObject::Connection sceneChanges_;
  QVariantList markers_;
  double overlayW_ = 0, overlayH_ = 0;
  ScreenHandleRef screen_;
};

// The reference page of one animal structure.
class AnimalStructurePageState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString structureId READ structureId WRITE setStructureId NOTIFY changed)
  Q_PROPERTY(bool valid READ valid NOTIFY changed)
  Q_PROPERTY(QString header READ header NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString latin READ latin NOTIFY changed)
  Q_PROPERTY(QString summary READ summary NOTIFY changed)
  Q_PROPERTY(bool shown READ shown NOTIFY changed)
  Q_PROPERTY(bool paired READ paired NOTIFY changed)
  Q_PROPERTY(bool caution READ caution NOTIFY changed)
  Q_PROPERTY(QString badge READ badge NOTIFY changed)
  Q_PROPERTY(QString fidelityNoteText READ fidelityNoteText NOTIFY changed)
  Q_PROPERTY(QVariantList keyPoints READ keyPoints NOTIFY changed)
  Q_PROPERTY(QVariantList sections READ sections NOTIFY changed)
  Q_PROPERTY(QVariantList conditions READ conditions NOTIFY changed)
  Q_PROPERTY(QVariantList related READ related NOTIFY changed)
  Q_PROPERTY(QString credit READ credit NOTIFY changed)
  Q_PROPERTY(bool bookmarked READ bookmarked NOTIFY changed)
  Q_PROPERTY(QString note READ note NOTIFY changed)
  Q_PROPERTY(QString speciesId READ speciesId NOTIFY changed)
 public:
  explicit AnimalStructurePageState(QObject* parent = nullptr);
  QString structureId() const { return id_; }
  void setStructureId(const QString& id);
  const content::AnimalStructure* structure() const;
  bool valid() const { return structure() != nullptr; }
  QString header() const;
  QString title() const;
  QString latin() const;
  QString summary() const;
  bool shown() const;
  bool paired() const;
  bool caution() const;
  QString badge() const;
  QString fidelityNoteText() const;
  QVariantList keyPoints() const;
  QVariantList sections() const;
  QVariantList conditions() const;
  QVariantList related() const;
  QString credit() const;
  bool bookmarked() const;
  QString note() const;
  QString speciesId() const { return structure() ? structure()->species : QString(); }
  Q_INVOKABLE void toggleBookmark();
  Q_INVOKABLE void setNote(const QString& text);
  Q_INVOKABLE void reportError();

 signals:
  void changed();

 private:
  QString id_;
};

// The page of one disease article, for the species the learner came from.
class AnimalConditionPageState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString articleId READ articleId WRITE setArticleId NOTIFY changed)
  Q_PROPERTY(QString speciesId READ speciesId WRITE setSpeciesId NOTIFY changed)
  Q_PROPERTY(QString header READ header NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString summary READ summary NOTIFY changed)
  Q_PROPERTY(QVariantList keyPoints READ keyPoints NOTIFY changed)
  Q_PROPERTY(QVariantList sections READ sections NOTIFY changed)
  Q_PROPERTY(QVariantList structures READ structures NOTIFY changed)
  Q_PROPERTY(QVariantList references READ references NOTIFY changed)
  Q_PROPERTY(QString credit READ credit NOTIFY changed)
 public:
  explicit AnimalConditionPageState(QObject* parent = nullptr);
  QString articleId() const { return id_; }
  void setArticleId(const QString& id);
  QString speciesId() const { return species_; }
  void setSpeciesId(const QString& id);
  const content::AnimalArticle* article() const;
  QString header() const;
  QString title() const;
  QString summary() const;
  QVariantList keyPoints() const;
  QVariantList sections() const;
  // The structures involved: those of the species the learner came from, or all of them
  // when the article names one species.
  QVariantList structures() const;
  QVariantList references() const;
  QString credit() const;

 signals:
  void changed();

 private:
  QString id_, species_;
};

}  // namespace veltrisa
