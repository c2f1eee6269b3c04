#pragma once
// The one state object of the atlas page: which human model is open, the visible systems,
// peel level, side, selection, isolation with its attachments, section cut, x-ray, landmark
// mode, view direction, the chrome and the two one-time hints, and the parking of the viewer
// while the atlas is out of sight. The page shows what it holds and calls its operations;
// every scene change goes through the viewer's ModelController and its looks.
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>
#include <set>

#include "app/atlas/atlas_focus.h"
#include "app/atlas/atlas_rules.h"
#include "app/atlas/atlas_view_save.h"
#include "app/atlas/shared_view.h"
#include "app/atlas/view_share_sheet_state.h"
#include "app/shell/screen_registry.h"
#include "app/userdata/notes_store.h"
#include "app/viewer/atlas_viewer.h"
#include "app/viewer/model_choice.h"
#include "app/viewer/section_cut.h"

namespace veltrisa {



// What the atlas hands to features built elsewhere (speech). Each is empty until its owner
// installs it; an empty hook leaves its control without effect.
struct AtlasScreenHooks {
  std::function<void(const QString& text)> speak;
  static AtlasScreenHooks& instance();
};

class AtlasScreenState : public QObject, public QQmlParserStatus {
  Q_OBJECT
  QML_ELEMENT
  Q_INTERFACES(QQmlParserStatus)
  // --- inputs from the page ---
  Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
  Q_PROPERTY(qreal width READ width WRITE setWidth NOTIFY widthChanged)
  Q_PROPERTY(veltrisa::AtlasViewSave* viewSave READ viewSave WRITE setViewSave NOTIFY viewSaveChanged)
  // --- model ---
  Q_PROPERTY(bool wholeBody READ wholeBody NOTIFY modelChanged)
  Q_PROPERTY(int limb READ limb NOTIFY modelChanged)
  Q_PROPERTY(bool female READ female NOTIFY modelChanged)
  Q_PROPERTY(QString modelKey READ modelKey NOTIFY modelChanged)
  Q_PROPERTY(QString modelTitle READ modelTitle NOTIFY textsChanged)
  Q_PROPERTY(bool femaleMissing READ femaleMissing NOTIFY modelChanged)
  Q_PROPERTY(int viewerGeneration READ viewerGeneration NOTIFY modelChanged)
  Q_PROPERTY(bool leftRightLabels READ leftRightLabels NOTIFY modelChanged)
  // --- what is shown ---
  Q_PROPERTY(QStringList visibleSystems READ visibleSystemNames NOTIFY viewChanged)
  Q_PROPERTY(int peelLevel READ peelLevel NOTIFY viewChanged)
  Q_PROPERTY(int sideFilter READ sideFilterIndex NOTIFY viewChanged)
  Q_PROPERTY(int viewDirection READ viewDirection NOTIFY viewChanged)
  Q_PROPERTY(bool boneView READ boneView NOTIFY viewChanged)
  Q_PROPERTY(bool landmarkMode READ landmarkMode NOTIFY viewChanged)
  Q_PROPERTY(bool landmarkHint READ landmarkHint NOTIFY viewChanged)
  Q_PROPERTY(bool xray READ xray NOTIFY viewChanged)
  Q_PROPERTY(bool hasSectionCut READ hasSectionCut NOTIFY viewChanged)
  Q_PROPERTY(int sectionAxis READ sectionAxis NOTIFY viewChanged)
  Q_PROPERTY(qreal sectionPosition READ sectionPosition NOTIFY viewChanged)
  Q_PROPERTY(bool partsChanged READ partsChanged NOTIFY viewChanged)
  Q_PROPERTY(QStringList chips READ chips NOTIFY viewChanged)
  Q_PROPERTY(QString peelName READ peelName NOTIFY viewChanged)
  Q_PROPERTY(QVariantList systemRows READ systemRows NOTIFY viewChanged)
  Q_PROPERTY(QVariantList toolTiles READ toolTileList NOTIFY viewChanged)
  Q_PROPERTY(bool bodySexShown READ bodySexShown NOTIFY modelChanged)
  Q_PROPERTY(bool bodySexFemale READ bodySexFemale NOTIFY modelChanged)
  // --- selection and isolation ---
  Q_PROPERTY(QString selectedPart READ selectedPart NOTIFY selectionChanged)
  Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY selectionChanged)
  Q_PROPERTY(QVariantMap panel READ panel NOTIFY selectionChanged)
  Q_PROPERTY(bool isolationActive READ isolationActive NOTIFY selectionChanged)
  Q_PROPERTY(bool isolating READ isolating NOTIFY selectionChanged)
  Q_PROPERTY(bool attachmentsShown READ attachmentsShown NOTIFY selectionChanged)
  Q_PROPERTY(QVariantList originMuscles READ originMuscles NOTIFY selectionChanged)
  Q_PROPERTY(QVariantList insertionMuscles READ insertionMuscles NOTIFY selectionChanged)
  // --- chrome, hints, camera ---
  Q_PROPERTY(bool wide READ wide NOTIFY widthChanged)
  Q_PROPERTY(bool chromeVisible READ chromeVisible NOTIFY chromeChanged)
  Q_PROPERTY(bool gestureHintShown READ gestureHintShown NOTIFY chromeChanged)
  Q_PROPERTY(QString gestureHintText READ gestureHintText NOTIFY textsChanged)
  Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
  Q_PROPERTY(qreal loadProgress READ loadProgress NOTIFY loadProgressChanged)  // -1: none
  Q_PROPERTY(bool regionJumpAvailable READ regionJumpAvailable NOTIFY cameraChanged)
  Q_PROPERTY(bool regionJumpShown READ regionJumpShownNow NOTIFY cameraChanged)
  Q_PROPERTY(int regionJumpSelected READ regionJumpSelected NOTIFY cameraChanged)
  // --- parking ---
  Q_PROPERTY(bool parked READ parked NOTIFY parkedChanged)
  Q_PROPERTY(bool parkedForAnimals READ parkedForAnimals NOTIFY parkedChanged)
  Q_PROPERTY(bool darkBackground READ darkBackground NOTIFY backgroundChanged)
  Q_PROPERTY(int textsVersion READ textsVersion NOTIFY textsChanged)
  // --- a relation highlight asked for by a reference page ---
  Q_PROPERTY(bool hasRelationHighlight READ hasRelationHighlight NOTIFY selectionChanged)
  Q_PROPERTY(QString relationHighlightTitle READ relationHighlightTitle NOTIFY selectionChanged)
  Q_PROPERTY(QString relationHighlightKind READ relationHighlightKind NOTIFY selectionChanged)
  Q_PROPERTY(bool relationHighlightVein READ relationHighlightVein NOTIFY selectionChanged)
  // The landmark the overlay marks (a landmark key; empty: none).
  Q_PROPERTY(QString highlightedLandmark READ highlightedLandmark NOTIFY viewChanged)
  // --- a view received in a link, and the pins ---
  // The received view's JSON object as text (set once, by the page that shows the link).
  Q_PROPERTY(QString sharedView READ sharedViewText WRITE setSharedViewText NOTIFY sharedViewChanged)
  Q_PROPERTY(bool receivedView READ receivedView NOTIFY sharedViewChanged)
  Q_PROPERTY(QString receivedMessage READ receivedMessage NOTIFY sharedViewChanged)
  Q_PROPERTY(int receivedPinCount READ receivedPinCount NOTIFY sharedViewChanged)
  // [{id, part, limb, x, y, z, label, surface}]: own pins of the model's regions, then received ones.
  Q_PROPERTY(QVariantList pinMarkers READ pinMarkers NOTIFY pinsChanged)
  Q_PROPERTY(QString selectedPinId READ selectedPinId NOTIFY pinsChanged)

 public:
  static constexpr int kSingleTapMs = 320;
  static constexpr int kParkMs = 45'000;
  static constexpr int kGestureHintMs = 7'000;
  static constexpr int kChromeTipMs = 3'000;
  static inline const QString chromeTipKey = QStringLiteral("atlas.chromeTip.v1");
  static inline const QString navCoachKey = QStringLiteral("atlas.navCoach.v1");

  explicit AtlasScreenState(QObject* parent = nullptr);
  ~AtlasScreenState() override;

  void classBegin() override {}
  void componentComplete() override;

  // App-wide values that outlive one page.
  static bool xrayMode();
  static void resetAppWideForTesting();

  bool shown() const { return shown_; }
  void setShown(bool on);
  qreal width() const { return width_; }
  void setWidth(qreal w);
  bool wide() const { return isWideLayout(width_); }
  AtlasViewSave* viewSave() const { return viewSave_; }
  void setViewSave(AtlasViewSave* save);

  const ModelChoice& modelChoice() const { return model_; }
  bool wholeBody() const { return model_.whole; }
  int limb() const { return int(regionOf(model_)); }
  bool female() const { return model_.female; }
  QString modelKey() const { return model_.modelKey(); }
  QString modelTitle() const;
  bool femaleMissing() const;
  int viewerGeneration() const { return generation_; }
  bool leftRightLabels() const { return model_.whole || regionOf(model_) == Limb::trunk || regionOf(model_) == Limb::headNeck; }

  const std::set<BodySystem>& visibleSystems() const { return systems_; }
  QStringList visibleSystemNames() const;
  int peelLevel() const { return peel_; }
  SideFilter sideFilterValue() const { return side_; }
  int sideFilterIndex() const { return int(side_); }
  int viewDirection() const { return int(viewDir_); }
  bool boneView() const { return isBoneView(systems_, peel_); }
  bool landmarkMode() const { return landmarkMode_; }
  bool landmarkHint() const;
  bool xray() const { return xrayMode(); }
  bool hasSectionCut() const { return cut_.has_value(); }
  const std::optional<SectionCut>& sectionCut() const { return cut_; }
  int sectionAxis() const { return cut_ ? int(cut_->axis) : int(SectionAxis::coronal); }
  qreal sectionPosition() const { return cut_ ? cut_->position : 0.5; }
  bool partsChanged() const { return partsChanged_; }
  QStringList chips() const;
  QString peelName() const;
  QVariantList systemRows() const;
  QVariantList toolTileList() const;
  bool bodySexFemale() const;
  bool bodySexShown() const { return model_.whole || regionOf(model_) == Limb::trunk; }

  QString selectedPart() const { return selected_ ? selected_->id : QString(); }
  bool hasSelection() const { return selected_ != nullptr; }
  QVariantMap panel() const;
  bool isolationActive() const { return isolation_.has_value(); }
  bool isolating() const { return isolating_; }
  bool attachmentsShown() const { return isolation_ && isolation_->bone; }
  QVariantList originMuscles() const;
  QVariantList insertionMuscles() const;

  bool chromeVisible() const { return chromeVisible_; }
  bool gestureHintShown() const { return gestureHint_; }
  QString gestureHintText() const;
  bool ready() const { return controller() != nullptr; }
  qreal loadProgress() const;
  bool regionJumpAvailable() const;
  bool regionJumpShownNow() const;
  int regionJumpSelected() const;

  bool parked() const { return parkedForAnimals_ || hiddenByScreens_ || parkedWhileInactive_; }
  bool parkedForAnimals() const { return parkedForAnimals_; }
  bool hiddenByScreens() const { return hiddenByScreens_; }
  bool parkedWhileInactive() const { return parkedWhileInactive_; }
  bool parkTimerActive() const { return parkTimer_.isActive(); }
  bool darkBackground() const;
  int textsVersion() const { return textsVersion_; }

  ModelController* controller() const;
  AtlasViewerHost* host() const { return host_; }
  bool hasRelationHighlight() const { return relationHighlight_ != nullptr; }
  QString relationHighlightTitle() const { return relationHighlight_ ? relationHighlight_->displayTitle() : QString(); }
  QString relationHighlightKind() const;
  bool relationHighlightVein() const { return relationHighlight_ && relationHighlight_->isVein(); }
  const QString& highlightedLandmark() const { return highlightedLandmark_; }
  // What "show in 3D" of a reference page asked for: taken from `AtlasFocus` while the
  // atlas is shown, applied at once when a viewer runs, else when the next one is ready.
  void takeFocusRequest();
  void applyFocusRequest(const AtlasFocusRequest& request);
  const std::optional<AtlasFocusRequest>& pendingFocus() const { return pendingFocus_; }

  // --- the viewer ---
  // The page's viewer item was made (or went: null); the state configures it before it starts.
  Q_INVOKABLE void attachHost(veltrisa::AtlasViewerHost* host);

  // --- model ---
  Q_INVOKABLE void switchModel(bool whole, int limb, bool female);
  Q_INVOKABLE void switchToWholeBody();
  Q_INVOKABLE void setBodySex(bool female);

  // --- selection and what is shown ---
  Q_INVOKABLE void selectPart(const QString& partId);
  Q_INVOKABLE void hideSelection();
  Q_INVOKABLE void fadeSelection();
  Q_INVOKABLE void fadeOtherMuscles();
  Q_INVOKABLE void isolateSelectedMuscle();
  Q_INVOKABLE void isolateSelection();
  // The answer of the pack dialog that `packsNeeded` opened: the isolation goes on once the
  // attachment pack is ready, and not at all when it was refused.
  Q_INVOKABLE void packsAnswered(bool ready);
  // A pack the open model waits for has come: the viewer is built again.
  Q_INVOKABLE void onPacksReady();
  // The attachment pack the shown sex uses.
  QString attachmentPackId() const;
  Q_INVOKABLE void exitIsolation(bool reselect = true);
  Q_INVOKABLE void toggleIsolation();
  Q_INVOKABLE void clearHighlights();
  Q_INVOKABLE void clearRelationHighlight();
  Q_INVOKABLE void applyPeelLevel(int level);
  Q_INVOKABLE void setSystemVisible(const QString& system, bool on);
  void setVisibleSystems(const std::set<BodySystem>& systems);
  Q_INVOKABLE void setSideFilter(int filter);
  Q_INVOKABLE void setSectionCut(int axis, qreal position);
  Q_INVOKABLE void clearSectionCut();
  Q_INVOKABLE void setFocusMode(bool on);
  Q_INVOKABLE void setBoneMode(bool on);
  Q_INVOKABLE void showBranchOfSelection();
  // A tap on a tool tile (the sheet has closed).
  Q_INVOKABLE void runTool(const QString& key);

  // --- camera ---
  Q_INVOKABLE void setViewDirection(int dir);
  Q_INVOKABLE void resetView();
  Q_INVOKABLE void jumpToRegion(int index);

  // --- taps, keys, chrome ---
  Q_INVOKABLE void onPartTapped(const QString& partId);
  Q_INVOKABLE void onDoubleTapped();
  Q_INVOKABLE void onPatchTapped(const QString& muscleId);
  Q_INVOKABLE void onLongPressed(const QString& partId, bool exact, double x, double y, double z);
  Q_INVOKABLE void toggleChrome();
  Q_INVOKABLE void unwind();
  Q_INVOKABLE void search();
  Q_INVOKABLE void dismissGestureHint();
  Q_INVOKABLE void openDetails();
  Q_INVOKABLE void openMuscle(const QString& muscleId);
  // A tapped landmark: its page once it exists, until then its name.
  Q_INVOKABLE void openLandmark(const QString& key, const QString& label);
  Q_INVOKABLE void openDetailedOrgans();
  Q_INVOKABLE void openAnimals();
  Q_INVOKABLE void speakSelection();
  Q_INVOKABLE bool canSpeak() const { return bool(AtlasScreenHooks::instance().speak); }

  // --- pins and sharing ---
  Q_INVOKABLE void pinSelection();
  // Opens the share sheet (shareSheetRequested) with the view, the offered and ticked pins.
  Q_INVOKABLE void shareCurrentView();
  ViewShareSheetState* makeShareSheet();
  // Opens the pins list (pinsListRequested); its choice comes back through focusPinById.
  Q_INVOKABLE void choosePin();
  SharedView currentView() const;
  // A new pin at a world point of a part: the editor opens for it; nothing is stored until saved.
  void addPin(const content::ModelPart& part, const render::Vec3& world, bool surface);
  // The pins list: the store's pins, oldest first: [{id, title, subtitle}].
  Q_INVOKABLE QVariantList pinListRows() const;
  // Brings a pin into view, switching to its region's model first when needed.
  Q_INVOKABLE void focusPinById(const QString& id);
  void focusPin(const Pin& pin);
  // A tap on a pin marker: the received pin's sheet or the own pin's editor.
  Q_INVOKABLE void openPinSheet(const QString& id);
  Q_INVOKABLE void pinSheetClosed();
  // {id, title, partName, note, received} of a marked pin (empty when none).
  Q_INVOKABLE QVariantMap pinInfo(const QString& id) const;
  // Keeps a received pin as one of the user's own (a new pin each time).
  Q_INVOKABLE void saveReceivedPin(const QString& id);

  QString sharedViewText() const { return sharedViewText_; }
  void setSharedViewText(const QString& json);
  void setSharedView(const SharedView& view);
  const std::optional<SharedView>& sharedView() const { return shared_; }
  bool receivedView() const { return shared_.has_value(); }
  QString receivedMessage() const { return shared_ ? shared_->message : QString(); }
  int receivedPinCount() const { return int(receivedPins_.size()); }
  const std::vector<Pin>& receivedPins() const { return receivedPins_; }
  // The pins drawn on the current model.
  std::vector<Pin> pinsOnModel() const;
  QVariantList pinMarkers() const;
  QString selectedPinId() const { return selectedPinId_; }
  const std::optional<Pin>& pinToOpen() const { return pinToOpen_; }

  // --- parking ---
  void parkViewer(bool hide);
  // The animal atlas (or another 3D screen) from the layers sheet: park until it is done.
  Q_INVOKABLE void setParkedForAnimals(bool on);
  void onScreensChanged();

  // Tests: the timers' actions now; the coach state as read from its preference.
  void fireSingleTapForTesting();
  void fireParkTimerForTesting();
  static std::optional<bool> navCoachStateForTesting();

 signals:
  void shownChanged();
  void widthChanged();
  void viewSaveChanged();
  void modelChanged();
  void viewChanged();
  void selectionChanged();
  void chromeChanged();
  void readyChanged();
  void loadProgressChanged();
  void cameraChanged();
  void parkedChanged();
  void backgroundChanged();
  void textsChanged();
  void sharedViewChanged();
  void pinsChanged();
  void shareSheetRequested(veltrisa::ViewShareSheetState* sheet);
  void pinsListRequested();
  // The pin editor for a pin: a new one (not stored yet) or one of the store's.
  void pinEditorRequested(const QString& limb, const QString& part, double x, double y, double z, bool surface,
                          bool isNew, const QString& pinId);
  void receivedPinRequested(const QString& pinId);
  // A snack message of the atlas (4 s, the chrome tip 3 s).
  void snack(const QString& text, int durationMs);
  // The isolation needs these packs first: the page asks for them in the pack dialog.
  void packsNeeded(const QStringList& ids);
  // A route that does not exist yet: the name of what would open.
  void wouldOpen(const QString& route, const QString& name);

 private:
  void initState();
  void onViewerReady(ModelController* c);
  void onControllerChanged();
  void syncFromController();
  void applySelectionLooks(bool pulse);
  void applyFocus();
  void applySection();
  void scheduleSave();
  void startGestureHintTimer();
  void singleTapOnEmpty();
  void releaseController();
  bool current(ModelController* c) const { return c && controller() == c && !c->disposed(); }
  void setSelected(const content::ModelPart* part);
  const content::ModelPart* catalogPart(const QString& id) const;
  void pushOrName(const QString& route, const QVariantMap& args, const QString& name);
  void rebuildAttachmentLists();
  void showSnack(const QString& text, int ms = 4000);
  void applySharedView(ModelController* c);
  void openPin(const Pin& pin);
  std::vector<Limb> modelLimbs() const;
  const Pin* markedPin(const QString& id) const;

  struct Isolation {
    const content::Bone* bone = nullptr;
    const content::Muscle* muscle = nullptr;
    std::vector<MuscleAttachment> attachments;
  };
  struct ParkedView {
    render::Vec3 eyeOffset, focus;
    int peel = 0;
    std::optional<QString> selected;
  };

  bool shown_ = true, completed_ = false;
  qreal width_ = 0;
  QPointer<AtlasViewSave> viewSave_;
  QPointer<AtlasViewerHost> host_;
  QPointer<ModelController> listened_;
  QMetaObject::Connection changesConn_, progressConn_;
  ModelChoice model_;
  int generation_ = 0;
  bool viewPersistence_ = true;
  std::set<BodySystem> systems_;
  std::optional<std::set<BodySystem>> systemsBeforeIsolation_;
  SideFilter side_ = SideFilter::both;
  int peel_ = 0;
  ViewDir viewDir_ = ViewDir::anterior;
  const content::ModelPart* selected_ = nullptr;
  bool partsChanged_ = false, landmarkMode_ = false;
  std::optional<Isolation> isolation_;
  bool isolating_ = false;
  AttachedMuscles attached_;
  std::optional<SectionCut> cut_;
  bool chromeVisible_ = true, gestureHint_ = false;
  QTimer singleTap_, parkTimer_, gestureTimer_;
  bool parkedForAnimals_ = false, hiddenByScreens_ = false, parkedWhileInactive_ = false;
  bool screensCheckQueued_ = false;
  std::optional<ParkedView> parkedView_;
  ScreenHandleRef handle_;
  int textsVersion_ = 0;
  bool selectingFromRestore_ = false;
  std::optional<AtlasFocusRequest> pendingFocus_;
  const content::ModelPart* isolationAwaitingPacks_ = nullptr;
  bool packsConfirmed_ = false;
  std::shared_ptr<const RelationHighlight> relationHighlight_;
  QString highlightedLandmark_;
  std::optional<SharedView> shared_;
  QString sharedViewText_;
  bool sharedApplied_ = false;
  std::vector<Pin> receivedPins_;
  std::optional<Pin> pinToOpen_;
  QString selectedPinId_;
  qint64 openedAtMs_ = 0;
  QPointer<ViewShareSheetState> shareSheet_;
};

}  // namespace veltrisa
