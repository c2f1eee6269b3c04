import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltrisa.App

// The animal atlas: one species on its 3D model behind the pack gate, the species picker,
// the layer chooser, the points and show-all pills, the view pad, the side sheet, the point
// sheet and the card of the selected structure.
Rectangle {
    id: page
    objectName: "animalAtlasPage"
    // Route arguments.
    property string species: "dog"
    property string pointId: ""
    readonly property alias atlas: atlasState
    readonly property var viewer: gateLoader.item ? gateLoader.item.viewerItem : null
    signal closed(var result)
    color: atlasState.darkBackground ? "#0A0B0D" : "#E4E0DA"
    Keys.onEscapePressed: page.closed(false)

    AnimalAtlasScreenState {
        id: atlasState
        speciesId: page.species
        pointId: page.pointId
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: !atlasState.contentReady
        running: visible
    }

    // The model area; a new species gets a new gate and viewer.
    Item {
        id: modelArea
        objectName: "animalModelArea"
        visible: atlasState.contentReady
        anchors.fill: parent
        anchors.topMargin: 104 + 8
        Loader {
            id: gateLoader
            anchors.fill: parent
            property string key: atlasState.speciesId
            active: atlasState.contentReady
            onKeyChanged: if (active) { active = false; active = Qt.binding(() => atlasState.contentReady) }
            sourceComponent: Item {
                property alias viewerItem: gate.viewerItem
                PackGate {
                    id: gate
                    property var viewerItem: null
                    anchors.fill: parent
                    packIds: atlasState.packIds
                    darkBackdrop: atlasState.darkBackground
                    onCloseRequested: page.closed(false)
                    content: Component {
                        AnimalViewer {
                            id: animalViewer
                            objectName: "animalViewer"
                            speciesId: atlasState.speciesId
                            initialPeel: atlasState.peelLevel
                            focusOnDoubleTap: true
                            Component.onCompleted: gate.viewerItem = animalViewer
                            onSceneReady: atlasState.attachViewer(host)
                            onPartTapped: (mesh) => atlasState.selectById(mesh)
                        }
                    }
                }
            }
        }
        // The species' points, drawn on the skin.
        Item {
            id: pointLayer
            objectName: "animalPointLayer"
            anchors.fill: parent
            visible: atlasState.showPoints && atlasState.hasScene
            onWidthChanged: atlasState.setOverlaySize(width, height)
            onHeightChanged: atlasState.setOverlaySize(width, height)
            Component.onCompleted: atlasState.setOverlaySize(width, height)
            Repeater {
                model: atlasState.pointMarkers
                delegate: Item {
                    required property var modelData
                    x: modelData.x
                    y: modelData.y
                    opacity: modelData.back ? 0.45 : 1
                    Rectangle {
                        id: dot
                        objectName: "animalPoint_" + modelData.id
                        width: modelData.selected ? 18 : 14
                        height: width
                        radius: width / 2
                        x: -width / 2
                        y: -height / 2
                        color: modelData.selected ? "#FFB80D" : "#1E3A6C"
                        border.width: 2
                        border.color: "white"
                        TapHandler { onTapped: page.openPointSheet(modelData.id) }
                    }
                    Rectangle {
                        x: 12
                        y: -height / 2
                        radius: 8
                        color: "#E6FFFFFF"
                        width: pointLabel.implicitWidth + 12
                        height: pointLabel.implicitHeight + 6
                        Text {
                            id: pointLabel
                            anchors.centerIn: parent
                            text: modelData.title
                            font.pixelSize: 12
                            font.weight: 600
                            font.family: Theme.fontFamily
                            color: "#15202B"
                        }
                        TapHandler { onTapped: page.openPointSheet(modelData.id) }
                    }
                }
            }
        }
    }

    // The header.
    ColumnLayout {
        id: header
        visible: atlasState.contentReady
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.topMargin: 8
        spacing: 0
        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 48
            spacing: 10
            AppIconButton {
                objectName: "animalBack"
                iconName: LayoutMirroring.enabled ? "arrow_forward" : "arrow_back"  // back points the way the page reads
                tooltip: L10n.commonBack
                onClicked: page.closed(false)
            }
            SpeciesPicker {
                objectName: "speciesPicker"
                Layout.fillWidth: true
                species: atlasState.speciesList
                name: atlasState.speciesName
                subtitle: atlasState.speciesLatin
                dark: atlasState.darkBackground
                onSelected: (id) => atlasState.switchSpecies(id)
            }
            AppIconButton {
                objectName: "animalOptions"
                iconName: "tune"
                tooltip: L10n.atlasSide
                onClicked: sideSheet.open()
            }
        }
        Item { Layout.preferredHeight: 8; Layout.fillWidth: true }
        Flickable {
            Layout.fillWidth: true
            Layout.preferredHeight: 40
            visible: atlasState.systemLabels.length >= 2
            id: peelStrip
            contentWidth: Math.max(width, peel.implicitWidth)
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentWidth > width
            AnimalPeelControl {
                id: peel
                objectName: "animalPeelControl"
                x: LayoutMirroring.enabled ? peelStrip.contentWidth - width : 0
                width: implicitWidth
                height: 40
                labels: atlasState.systemLabels
                level: atlasState.peelLevel
                onChosen: (level) => atlasState.setPeel(level)
            }
        }
        Item { Layout.preferredHeight: 10; Layout.fillWidth: true }
        RowLayout {
            Layout.fillWidth: true
            ColumnLayout {
                Layout.alignment: Qt.AlignTop
                spacing: 6
                PillButton {
                    objectName: "animalPointsPill"
                    visible: atlasState.hasPoints
                    label: L10n.animalPoints
                    backgroundColor: atlasState.showPoints ? "#1E3A6C" : "#FFFFFF"
                    textColor: atlasState.showPoints ? "#FFFFFF" : "#1E3A6C"
                    onClicked: atlasState.togglePoints(!atlasState.showPoints)
                }
                PillButton {
                    objectName: "animalShowAll"
                    visible: atlasState.hiddenParts
                    label: L10n.atlasShowAll
                    backgroundColor: "#FFFFFF"
                    textColor: "#1E3A6C"
                    onClicked: atlasState.showAllParts()
                }
                ProgressBar {
                    objectName: "animalLoadProgress"
                    Layout.topMargin: 8
                    Layout.preferredWidth: 140
                    visible: page.viewer !== null && page.viewer.host.loadProgress >= 0
                    value: page.viewer ? Math.max(0, page.viewer.host.loadProgress) : 0
                }
            }
            Item { Layout.fillWidth: true }
            AnimalViewPad {
                objectName: "animalViewPad"
                Layout.alignment: Qt.AlignTop
                current: atlasState.view
                onChoose: (v) => atlasState.setView(v)
                onReset: atlasState.resetView()
            }
        }
    }

    AnimalStructureCard {
        id: card
        objectName: "animalStructureCard"
        visible: atlasState.selectedId.length > 0
        data_: atlasState.card
        width: Math.min(560, page.width - 24)
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 12
        onHide: atlasState.hideSelected()
        onFrame: atlasState.frameSelected()
        onOpenPage: atlasState.openStructurePage()
        onDismiss: atlasState.selectStructure("")
    }

    function openPointSheet(id) {
        pointSheet.sheet = atlasState.openPointSheet(id)
        pointSheet.open()
    }

    Popup {
        id: sideSheet
        objectName: "animalSideSheet"
        modal: true
        width: Math.min(560, page.width)
        x: (page.width - width) / 2
        y: page.height - height
        padding: 20
        bottomPadding: 16
        background: Rectangle { color: "white"; radius: 22 }
        contentItem: ColumnLayout {
            spacing: 0
            Text { text: L10n.atlasSide; font.pixelSize: 20; font.weight: 800; font.family: Theme.fontFamily; color: "#15202B" }
            Text { text: atlasState.speciesName; font.pixelSize: 13; font.weight: 700; font.family: Theme.fontFamily; color: "#4A535E" }
            Item { Layout.preferredHeight: 14 }
            SegmentedChoice {
                objectName: "animalSideChoice"
                Layout.fillWidth: true
                values: [1, 0, 2]
                labels: [L10n.atlasSideLeft, L10n.animalBothSides, L10n.atlasSideRight]
                selected: atlasState.side
                onActivated: (value) => atlasState.setSide(value)
            }
            Item { Layout.preferredHeight: 8 }
            Text {
                Layout.fillWidth: true
                text: L10n.animalSidesExplained
                wrapMode: Text.Wrap
                lineHeight: 1.35
                font.pixelSize: 13
                font.family: Theme.fontFamily
                color: "#4A535E"
            }
        }
    }

    Popup {
        id: pointSheet
        objectName: "animalPointSheet"
        property var sheet: ({})
        modal: true
        width: Math.min(560, page.width)
        x: (page.width - width) / 2
        y: page.height - height
        padding: 20
        bottomPadding: 16
        background: Rectangle { color: "white"; radius: 22 }
        contentItem: ColumnLayout {
            spacing: 0
            Text { Layout.fillWidth: true; text: pointSheet.sheet.header || ""; font.pixelSize: 12; font.weight: 600; font.family: Theme.fontFamily; color: "#1E3A6C" }
            Item { Layout.preferredHeight: 4 }
            Text { objectName: "pointSheetTitle"; Layout.fillWidth: true; text: pointSheet.sheet.title || ""; wrapMode: Text.Wrap; font.pixelSize: 22; font.weight: 800; font.family: Theme.fontFamily; color: "#15202B" }
            Item { Layout.preferredHeight: 8 }
            Text { Layout.fillWidth: true; text: pointSheet.sheet.summary || ""; wrapMode: Text.Wrap; lineHeight: 1.4; font.pixelSize: 15; font.family: Theme.fontFamily; color: "#15202B" }
            ColumnLayout {
                visible: (pointSheet.sheet.structures || []).length > 0
                Layout.fillWidth: true
                Layout.topMargin: 14
                spacing: 6
                Text { text: L10n.animalBeneath; font.pixelSize: 13; font.weight: 700; font.family: Theme.fontFamily; color: "#4A535E" }
                Flow {
                    Layout.fillWidth: true
                    spacing: 6
                    Repeater {
                        model: pointSheet.sheet.structures || []
                        delegate: PillButton {
                            required property var modelData
                            label: modelData.title
                            backgroundColor: "#E4EAF5"
                            textColor: "#142A52"
                            onClicked: {
                                pointSheet.close()
                                RootNavigator.pushRoute("animal-structure", {"structureId": modelData.id})
                            }
                        }
                    }
                }
            }
            Text {
                Layout.fillWidth: true
                Layout.topMargin: 12
                text: pointSheet.sheet.review || ""
                wrapMode: Text.Wrap
                font.pixelSize: 12
                font.italic: true
                font.family: Theme.fontFamily
                color: "#4A535E"
            }
        }
    }
}
