#pragma once
// The state of the close-up models screen: which close-up model is shown, its layer and
// view side, the selected structure and its card, the filter sheet's choices (side, arch,
// groups), and the saved view of each model ("detail:" + model id in the view memory:
// camera and layer), written a second after the last change of what is shown or of the
// camera. It drives the close-up scene of the screen's view once that view is ready.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

#include "app/content/detail_catalog.h"
#include "app/shell/debouncer.h"
#include "app/viewer/detail_scene.h"

namespace veltrisa {

class ViewMemory;

// The translated names of close-up models and structures.
QString detailModelName(const content::DetailModel& model);
QString detailStructureName(const content::DetailStructure& s);
QString detailGroupLabel(const content::DetailModel& model, const QString& groupId);

class DetailModelsScreen : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString modelId READ modelId WRITE setModelId NOTIFY modelChanged)
  Q_PROPERTY(QString structureId READ structureId WRITE setStructureId NOTIFY modelChanged)
  Q_PROPERTY(bool known READ known NOTIFY modelChanged)
  Q_PROPERTY(QString modelName READ modelName NOTIFY modelChanged)
  Q_PROPERTY(QString modelSubtitle READ modelSubtitle NOTIFY modelChanged)
  Q_PROPERTY(QStringList packIds READ packIds NOTIFY modelChanged)
  Q_PROPERTY(QVariantList models READ models NOTIFY modelChanged)
  Q_PROPERTY(QStringList layerLabels READ layerLabels NOTIFY modelChanged)
  Q_PROPERTY(int layerIndex READ layerIndex NOTIFY changed)
  Q_PROPERTY(int viewDir READ viewDirIndex NOTIFY changed)
  Q_PROPERTY(bool ready READ ready NOTIFY changed)
  Q_PROPERTY(bool showAllShown READ showAllShown NOTIFY changed)
  Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY changed)
  Q_PROPERTY(QVariantMap selection READ selection NOTIFY changed)
  Q_PROPERTY(bool hasSides READ hasSides NOTIFY modelChanged)
  Q_PROPERTY(bool hasArches READ hasArches NOTIFY modelChanged)
  Q_PROPERTY(int side READ sideIndex NOTIFY changed)
  Q_PROPERTY(int arch READ archIndex NOTIFY changed)
  Q_PROPERTY(QVariantList groups READ groups NOTIFY changed)
  Q_PROPERTY(bool remembersView READ remembersView NOTIFY modelChanged)
  Q_PROPERTY(bool darkBackground READ darkBackground NOTIFY backgroundChanged)
 public:
  explicit DetailModelsScreen(QObject* parent = nullptr);
  ~DetailModelsScreen() override;

  const QString& modelId() const { return modelId_; }
  void setModelId(const QString& id);
  const QString& structureId() const { return initialStructure_; }
  // The structure to show once the view is ready; a screen opened with one never restores
  // or writes the saved view.
  void setStructureId(const QString& id);
  bool known() const { return model_ != nullptr; }
  QString modelName() const;
  QString modelSubtitle() const;
  QStringList packIds() const;
  // The close-up models of the current one's kind (human or animal): [{id, name, current}].
  QVariantList models() const;
  QStringList layerLabels() const;
  int layerIndex() const { return layerIndex_; }
  DetailViewDir viewDir() const { return viewDir_; }
  int viewDirIndex() const { return int(viewDir_); }
  bool ready() const { return scene_ != nullptr; }
  bool showAllShown() const { return scene_ && scene_->anythingHidden(); }
  bool hasSelection() const { return selected_ != nullptr; }
  // {header, name, nodeLabel, latin, summary, structureId}
  QVariantMap selection() const;
  bool hasSides() const { return model_ && detailHasSides(*model_); }
  bool hasArches() const { return model_ && detailHasArches(*model_); }
  int sideIndex() const { return scene_ ? int(scene_->side()) : 0; }
  int archIndex() const { return scene_ ? int(scene_->arch()) : 0; }
  // [{id, label, shown}] when the model has two groups or more, else empty.
  QVariantList groups() const;
  bool remembersView() const { return rememberView_; }
  bool darkBackground() const;
  const content::DetailStructure* selected() const { return selected_; }
  DetailSceneController* scene() const { return scene_; }
  const content::DetailModel* model() const { return model_; }
  bool restoring() const { return restoring_; }
  bool savePending() const { return saver_.pending(); }

  // --- actions ---
  Q_INVOKABLE void chooseModel(const QString& id);
  Q_INVOKABLE void onSceneReady(QObject* scene);
  Q_INVOKABLE void onNodeTapped(const QString& node);
  Q_INVOKABLE void onCameraMoved();
  Q_INVOKABLE void setLayer(int index);
  Q_INVOKABLE void setViewDir(int dir);
  Q_INVOKABLE void resetView();
  Q_INVOKABLE void hideSelection();
  Q_INVOKABLE void seeThroughSelection();
  Q_INVOKABLE void isolateSelection();
  Q_INVOKABLE void fadeOthers();
  Q_INVOKABLE void frameSelection();
  Q_INVOKABLE void showAll();
  Q_INVOKABLE void closeSelection() { select(nullptr, {}); }
  Q_INVOKABLE void setSide(int side);
  Q_INVOKABLE void setArch(int arch);
  Q_INVOKABLE void setGroupShown(const QString& groupId, bool shown);
  Q_INVOKABLE void showStructure(const QString& structureId);
  Q_INVOKABLE void selectStructure(const QString& structureId) { select(structureById(structureId), {}); }
  // The selected structure's page; its show-in-3D shows the structure here again.
  Q_INVOKABLE void openDetails();
  // Runs a pending save now (the page calls it when it closes).
  Q_INVOKABLE void flushSave() { saver_.flush(); }

  void select(const content::DetailStructure* s, const QString& node);
  void restoreView();
  void saveView();
  // Tests: the view memory the screen reads and writes (default: the app-wide one).
  void setViewMemoryForTesting(ViewMemory* m) { memory_ = m; }

 signals:
  void modelChanged();
  void changed();
  void backgroundChanged();

 private:
  const content::DetailStructure* structureById(const QString& id) const;
  ViewMemory& memory() const;
  void onRevision();
  void dropScene();

  QString modelId_, initialStructure_;
  const content::DetailModel* model_ = nullptr;
  QPointer<DetailSceneController> scene_;
  QMetaObject::Connection revisionLink_;
  const content::DetailStructure* selected_ = nullptr;
  QString pickedNode_;
  int layerIndex_ = 0;
  DetailViewDir viewDir_ = DetailViewDir::anterior;
  bool rememberView_ = true;
  bool restoring_ = false;
  Debouncer saver_;
  ViewMemory* memory_ = nullptr;
};

// The page of one close-up structure: names, summary, facts, its nodes, the atlas card it
// belongs to, its sources and review state.
class DetailStructurePageState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString itemId READ itemId WRITE setItemId NOTIFY changed)
  Q_PROPERTY(bool known READ known NOTIFY changed)
  Q_PROPERTY(QString overline READ overline NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString latin READ latin NOTIFY changed)
  Q_PROPERTY(QString spokenName READ title NOTIFY changed)
  Q_PROPERTY(bool canBookmark READ canBookmark CONSTANT)
  Q_PROPERTY(bool bookmarked READ canBookmark CONSTANT)
  Q_PROPERTY(QString summary READ summary NOTIFY changed)
  Q_PROPERTY(QVariantList facts READ facts NOTIFY changed)
  Q_PROPERTY(QStringList nodeLabels READ nodeLabels NOTIFY changed)
  Q_PROPERTY(QString linkedName READ linkedName NOTIFY changed)
  Q_PROPERTY(QVariantList sources READ sources NOTIFY changed)
  Q_PROPERTY(bool reviewed READ reviewed NOTIFY changed)
 public:
  explicit DetailStructurePageState(QObject* parent = nullptr) : QObject(parent) {}
  const QString& itemId() const { return itemId_; }
  void setItemId(const QString& id);
  bool known() const { return s_ != nullptr; }
  QString overline() const;
  QString title() const { return s_ ? detailStructureName(*s_) : QString(); }
  QString latin() const { return s_ ? s_->latin : QString(); }
  bool canBookmark() const { return false; }
  QString summary() const;
  QVariantList facts() const;
  QStringList nodeLabels() const;  // with two nodes or more
  QString linkedName() const;      // the structure page it belongs to, or empty
  // [{text, url}]: the sources the structure names, else all of its model's.
  QVariantList sources() const;
  bool reviewed() const { return s_ && !s_->pending && !s_->unreviewed; }
  Q_INVOKABLE void openLinked();
  Q_INVOKABLE void openSource(const QString& url);
  // Opens the close-up screen on the structure (pages not opened from that screen).
  Q_INVOKABLE void openInCloseUp();

 signals:
  void changed();

 private:
  QString itemId_;
  const content::DetailStructure* s_ = nullptr;
};

// The list page of the human close-up models.
class CloseUpModelList : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QVariantList rows READ rows CONSTANT)
  Q_PROPERTY(QVariantList sources READ sources CONSTANT)
 public:
  explicit CloseUpModelList(QObject* parent = nullptr) : QObject(parent) {}
  // [{id, name, subtitle, count}] of every model without a species, in catalog order.
  QVariantList rows() const;
  // [{title, citation, link, url}] of every source of the close-up content, in order; the
  // link line is the licence and the DOI (or the address without one).
  QVariantList sources() const;
  Q_INVOKABLE void open(const QString& modelId);
  Q_INVOKABLE void openLicence(const QString& url);
};

}  // namespace veltrisa
