#pragma once
// The atlas's memory of its view: when the atlas viewer comes up it puts back the view last
// left on this model (layers, peel, side, selection, x-ray, section cut, landmarks, camera),
// and from then on every camera or scene change saves the view again after a quiet second.
// The pending save runs at once when the view memory flushes (app pause, hide, quit) and
// when the viewer is released.
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>
#include <optional>

#include "app/atlas/shared_view.h"
#include "app/atlas/view_save.h"
#include "app/shell/debouncer.h"
#include "app/viewer/atlas_viewer.h"

namespace veltrisa {

class AtlasViewSave : public QObject, public QQmlParserStatus {
  Q_OBJECT
  QML_ELEMENT
  Q_INTERFACES(QQmlParserStatus)
  Q_PROPERTY(veltrisa::AtlasViewerHost* host READ host WRITE setHost NOTIFY hostChanged)
  // On for an atlas opened plainly; one opened on a focus, entry, pin, landmark group,
  // relation highlight or shared view neither restores nor saves. Fixed once the view is read.
  Q_PROPERTY(bool keepsViews READ keepsViews WRITE setKeepsViews NOTIFY keepsViewsChanged)
  Q_PROPERTY(bool landmarksShown READ landmarksShown WRITE setLandmarksShown NOTIFY landmarksShownChanged)
  Q_PROPERTY(bool xray READ xray WRITE setXray NOTIFY xrayChanged)
  // True from reading a stored view until the viewer has it on screen.
  Q_PROPERTY(bool storedViewPending READ storedViewPending NOTIFY storedViewPendingChanged)
  // True once changes of the view are being saved.
  Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
 public:
  static constexpr int kDelayMs = 1000;

  explicit AtlasViewSave(QObject* parent = nullptr);
  ~AtlasViewSave() override;

  AtlasViewerHost* host() const { return host_; }
  void setHost(AtlasViewerHost* host);
  bool keepsViews() const { return keepsViews_; }
  void setKeepsViews(bool on);
  bool landmarksShown() const { return landmarksShown_; }
  void setLandmarksShown(bool on);
  bool xray() const { return xray_; }
  void setXray(bool on);
  bool storedViewPending() const { return stored_.has_value(); }
  bool saving() const { return saving_; }
  bool savePending() const { return debouncer_.pending(); }

  // Restarts the quiet time of the save (the atlas's own view-changing commands call it).
  Q_INVOKABLE void schedule();
  // Runs a pending save now.
  Q_INVOKABLE void flush();
  // The save itself; false when a guard kept it from writing.
  Q_INVOKABLE bool saveNow();
  // What the save would write now.
  AtlasViewState currentState() const;

  void classBegin() override { building_ = true; }
  void componentComplete() override;

 signals:
  void hostChanged();
  void keepsViewsChanged();
  void landmarksShownChanged();
  void xrayChanged();
  void storedViewPendingChanged();
  void savingChanged();
  // The stored view selected a part again; `name` is the name to show for it.
  void selectionRestored(const QString& partId, const QString& name);
  // The stored view had the landmark overlay shown.
  void landmarksRestored();

 private:
  // The controller's focus mode follows x-ray, with the selected part's scene parts in focus.
  void applyFocus();
  void prepare();
  void onViewerReady();
  void continueRestore(ModelController* c, SharedView view);
  void finishRestore(ModelController* c);
  void startSaving(ModelController* c);
  void onReleasing();
  bool current(ModelController* c) const;

  QPointer<AtlasViewerHost> host_;
  QPointer<ModelController> listened_;
  bool keepsViews_ = true, landmarksShown_ = false, xray_ = false;
  bool building_ = false, prepared_ = false, saving_ = false, storedLandmarks_ = false;
  std::optional<SharedView> stored_;
  Debouncer debouncer_;
  QMetaObject::Connection createdConn_, releasingConn_, selectionConn_, changesConn_, focusSelectionConn_;
};

}  // namespace veltrisa
