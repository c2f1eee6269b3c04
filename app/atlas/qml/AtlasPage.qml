import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltrisa.App

// The atlas: the human body in 3D with the controls over it (search, layers, chips, the
// view pad, the region jump and the tools), the selection panel, the two sheets and the
// keyboard shortcuts. Everything it shows comes from its AtlasScreenState.
Rectangle {
    id: page
    property string title
    property bool shown: true
    // A view received in a link (its JSON object as text): the page then opens on it as a
    // full-screen route with a back button, and keeps no views.
    property string sharedView
    signal closed(var result)
    readonly property alias atlas: atlas
    readonly property bool docked: atlas.wide && atlas.hasSelection
    readonly property real rightInset: docked ? 420 : 12
    readonly property bool sheetOpen: toolsSheet.opened || layersSheet.opened
    color: atlas.darkBackground ? "#0A0B0D" : "#E4E0DA"
    clip: true

    AtlasScreenState {
        id: atlas
        objectName: "atlasState"
        shown: page.shown
        width: page.width
        viewSave: viewSave
        sharedView: page.sharedView
    }
    // The tab keeps its view per model: put back at start, saved after each change.
    AtlasViewSave {
        id: viewSave
        objectName: "atlasViewSave"
        keepsViews: page.sharedView.length === 0
    }

    // --- the viewer slot ---
    Item {
        id: slot
        objectName: "viewerSlot"
        anchors.fill: parent
        anchors.topMargin: 60
        Repeater {
            // A new model choice or an un-parked atlas builds a new viewer.
            model: atlas.parked || atlas.femaleMissing ? [] : [atlas.viewerGeneration]
            delegate: AtlasViewer {
                id: viewer
                objectName: "atlasViewer"
                width: slot.width
                height: slot.height
                wholeBody: atlas.wholeBody
                limb: atlas.limb
                female: atlas.female
                viewDir: atlas.viewDirection
                active: page.shown
                selectsOnTap: false
                showsPickedName: false
                landmarksShown: atlas.landmarkMode && atlas.boneView
                landmarkLayer.selectedPart: atlas.selectedPart
                markerLayer.pins: atlas.pinMarkers
                markerLayer.selectedPinId: atlas.selectedPinId
                Component.onCompleted: atlas.attachHost(viewer.host)
                onPartTapped: (part) => atlas.onPartTapped(part)
                onDoubleTapped: atlas.onDoubleTapped()
                onPatchTapped: (muscle, end, bone) => atlas.onPatchTapped(muscle)
                onLongPressed: (part, exact, x, y, z) => atlas.onLongPressed(part, exact, x, y, z)
                // A landmark a reference page asked for is marked on the overlay.
                Connections {
                    target: atlas
                    function onViewChanged() { viewer.landmarkLayer.selectedKey = atlas.highlightedLandmark }
                }
                Connections {
                    target: viewer.markerLayer
                    function onPinTapped(id) { atlas.openPinSheet(id) }
                }
                Connections {
                    target: viewer.landmarkLayer.overlayState
                    function onSelectedKeyChanged() {
                        const key = viewer.landmarkLayer.overlayState.selectedKey
                        atlas.openLandmark(key, viewer.landmarkLayer.overlayState.selectedLabel)
                    }
                }
            }
        }
        // The female model needs its download first; until then it offers the male body.
        PackGate {
            objectName: "femaleGate"
            visible: atlas.femaleMissing && !atlas.parked
            anchors.fill: parent
            packIds: visible ? ["female"] : []
            note: L10n.femaleBodyWhereUsed
            cancelLabel: L10n.downloadShowMaleBody
            handlesCancel: true
            darkBackdrop: atlas.darkBackground
            onCancelled: atlas.setBodySex(false)
            onOpenChanged: if (open && visible) atlas.onPacksReady()
        }
    }
    // The attachment maps of an isolation, asked for when they are not on the device.
    PackDialog {
        id: packDialog
        x: (page.width - width) / 2
        y: (page.height - height) / 2
        onAnswered: (ready) => atlas.packsAnswered(ready)
    }
    Connections {
        target: atlas
        function onPacksNeeded(ids) {
            packDialog.packIds = ids
            packDialog.open()
        }
    }

    // --- the chrome ---
    ColumnLayout {
        id: chrome
        objectName: "atlasChrome"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: 12
        anchors.rightMargin: page.rightInset
        anchors.topMargin: 8
        spacing: 0
        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 44
            spacing: 8
            opacity: atlas.chromeVisible ? 1 : 0
            enabled: atlas.chromeVisible
            Behavior on opacity { NumberAnimation { duration: 200 } }
            ToolbarButton {
                objectName: "atlas_back"
                visible: atlas.receivedView
                iconName: LayoutMirroring.enabled ? "arrow_forward" : "arrow_back"  // back points the way the page reads
                label: L10n.commonBack
                onClicked: page.closed(true)
            }
            AtlasSearchField {
                Layout.fillWidth: true
                hint: L10n.atlasSearchMusclesBonesNerves
                onClicked: atlas.search()
            }
            ToolbarButton {
                objectName: "atlas_layers"
                iconName: "layers"
                label: L10n.layersTitle
                onClicked: layersSheet.open()
            }
        }
        // The loading bar does not fade with the chrome.
        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: 3
            Rectangle {
                objectName: "loadingBar"
                visible: atlas.loadProgress >= 0
                height: 3
                width: parent.width * Math.max(0, Math.min(1, atlas.loadProgress))
                color: "#1E3A6C"
            }
        }
        Item { Layout.preferredHeight: 6 }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            opacity: atlas.chromeVisible ? 1 : 0
            enabled: atlas.chromeVisible
            Behavior on opacity { NumberAnimation { duration: 200 } }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: 0
                Flow {
                    objectName: "chipRow"
                    Layout.fillWidth: true
                    visible: atlas.chips.length > 0
                    spacing: 6
                    Repeater {
                        model: atlas.chips
                        delegate: Loader {
                            required property string modelData
                            sourceComponent: modelData === "isolation" ? legendChip : removableChip
                            property string chipKey: modelData
                        }
                    }
                }
                Item { visible: atlas.hasSectionCut; Layout.preferredHeight: 8 }
                SectionCutBar {
                    objectName: "sectionBar"
                    visible: atlas.hasSectionCut
                    axis: atlas.sectionAxis
                    position: atlas.sectionPosition
                    onChanged: (axis, position) => atlas.setSectionCut(axis, position)
                }
                Text {
                    objectName: "landmarkHint"
                    visible: atlas.landmarkHint
                    Layout.fillWidth: true
                    leftPadding: 2
                    topPadding: 6
                    text: L10n.atlasLandmarkTapHint
                    wrapMode: Text.Wrap
                    font.pixelSize: 12
                    font.family: Theme.fontFamily
                    color: atlas.darkBackground ? "#A9ADB3" : "#4A535E"
                }
                // What a reference page lit up, with its legend.
                RelationHighlightBar {
                    visible: atlas.hasRelationHighlight
                    Layout.topMargin: 8
                    kind: atlas.relationHighlightKind || "branches"
                    title: atlas.relationHighlightTitle
                    vein: atlas.relationHighlightVein
                    onCloseRequested: atlas.clearRelationHighlight()
                }
            }
            ViewDirectionPad {
                objectName: "viewPad"
                Layout.alignment: Qt.AlignTop
                current: atlas.viewDirection
                leftRightLabels: atlas.leftRightLabels
                onChoose: (d) => atlas.setViewDirection(d)
                onReset: atlas.resetView()
            }
        }
    }

    Component {
        id: removableChip
        RemovableChip {
            readonly property string key: parent ? parent.chipKey : ""
            objectName: key
            removable: key !== "chip_showAll"
            iconName: ({ "chip_scene": "crop_free", "chip_peel": "layers", "chip_landmarks": "adjust", "chip_xray": "blur_on",
                         "chip_section": "content_cut", "chip_showAll": "visibility" })[key] || ""
            label: key === "chip_scene" ? atlas.modelTitle
                 : key === "chip_peel" ? atlas.peelName
                 : key === "chip_landmarks" ? L10n.layerLandmarks
                 : key === "chip_xray" ? L10n.atlasXray
                 : key === "chip_section" ? L10n.sectionLabel
                 : L10n.atlasShowAll
            onClicked: {
                if (key === "chip_scene") atlas.switchToWholeBody()
                else if (key === "chip_peel") atlas.applyPeelLevel(0)
                else if (key === "chip_landmarks") atlas.setBoneMode(false)
                else if (key === "chip_xray") atlas.setFocusMode(false)
                else if (key === "chip_section") atlas.clearSectionCut()
                else atlas.clearHighlights()
            }
        }
    }
    Component {
        id: legendChip
        IsolationLegend {
            objectName: "isolationLegend"
            onExit: atlas.exitIsolation()
        }
    }

    // --- the region jump, at the right edge once zoomed in on the whole body ---
    RegionJumpControl {
        id: regionJump
        objectName: "regionJump"
        visible: atlas.regionJumpAvailable
        opacity: atlas.regionJumpShown ? 1 : 0
        enabled: atlas.regionJumpShown
        Behavior on opacity { NumberAnimation { duration: 200 } }
        anchors.right: parent.right
        anchors.rightMargin: page.docked ? 420 : 8
        y: 60 + 84 + (page.height - 60 - 84 - 72 - height) / 2
        selected: atlas.regionJumpSelected
        onJump: (i) => atlas.jumpToRegion(i)
    }

    ToolbarButton {
        objectName: "atlas_tools"
        visible: !atlas.hasSelection || atlas.wide
        anchors.right: parent.right
        anchors.rightMargin: page.rightInset
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 12
        iconName: "build"
        label: L10n.atlasTools
        opacity: atlas.chromeVisible ? 1 : 0
        enabled: atlas.chromeVisible
        Behavior on opacity { NumberAnimation { duration: 200 } }
        onClicked: toolsSheet.open()
    }

    GestureHint {
        visible: atlas.gestureHintShown
        x: 16 + (page.width - 32 - width) / 2
        y: 60 + (page.height - 60 - height) * 0.725
        maxWidth: page.width - 32
        hintText: atlas.gestureHintText
        onDismiss: atlas.dismissGestureHint()
    }

    SelectionPanel {
        id: selectionPanel
        visible: atlas.hasSelection
        atlas: atlas
        docked: atlas.wide
        width: docked ? 396 : Math.min(page.width - 24, 560)
        height: docked ? page.height - 12 - 16 : implicitHeight
        x: docked ? page.width - 16 - width : (page.width - width) / 2
        y: docked ? 12 : page.height - height - 8
    }

    // The note of a received view: what was sent and the sender's message.
    LinkDialog {
        objectName: "receivedViewNote"
        visible: atlas.receivedView && !noteClosed
        property bool noteClosed: false
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.top: chrome.bottom
        anchors.topMargin: 10
        message: atlas.receivedMessage
        sharedPins: atlas.receivedPinCount
        onCloseRequested: noteClosed = true
    }
    AtlasPinsAndSharing { atlas: atlas }

    ToolsSheet { id: toolsSheet; atlas: atlas }
    LayersSheet { id: layersSheet; atlas: atlas }

    // --- keys, on the whole screen while it is shown ---
    Shortcut { sequences: ["L"]; enabled: page.shown && !page.sheetOpen; onActivated: layersSheet.open() }
    Shortcut { sequences: ["T"]; enabled: page.shown && !page.sheetOpen; onActivated: toolsSheet.open() }
    Shortcut { sequences: ["/", "Ctrl+F", "Meta+F"]; enabled: page.shown && !page.sheetOpen; onActivated: atlas.search() }
    Shortcut { sequences: ["H"]; enabled: page.shown && !page.sheetOpen; onActivated: atlas.toggleChrome() }
    Shortcut { sequences: ["Escape"]; enabled: page.shown && !page.sheetOpen; onActivated: atlas.unwind() }
}
