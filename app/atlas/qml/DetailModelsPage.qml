import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltrisa.App

// The close-up models screen: one close-up model in its own 3D view behind its pack, the
// model picker, the layer strip, the filter sheet, the view pad, a show-all button and the
// card of the selected structure.
Rectangle {
    id: page
    objectName: "detailModelsPage"
    property string modelId
    property string structureId
    signal closed(var result)
    readonly property bool dark: screen.darkBackground
    color: page.dark ? "#0A0B0D" : "#E4E0DA"
    Keys.onEscapePressed: page.closed(false)

    DetailModelsScreen {
        id: screen
        structureId: page.structureId
        modelId: page.modelId
    }
    Component.onDestruction: screen.flushSave()

    // 1. The view, behind the model's pack.
    PackGate {
        id: gate
        anchors.fill: parent
        anchors.topMargin: 104
        packIds: screen.packIds
        darkBackdrop: page.dark
        onCloseRequested: page.closed(false)
        content: Component {
            Loader {
                objectName: "detailViewerSlot"
                // Keyed by the model: another model makes a new view.
                property string key: screen.modelId
                onKeyChanged: { active = false; active = true }
                sourceComponent: Component {
                    DetailViewer {
                        modelId: screen.modelId
                        onSceneReady: (scene) => screen.onSceneReady(scene)
                        onNodeTapped: (node) => screen.onNodeTapped(node)
                        onCameraMoved: screen.onCameraMoved()
                    }
                }
            }
        }
    }

    Text {
        objectName: "detail_notAvailable"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        visible: !screen.known
        text: L10n.detailNotAvailable
        color: page.dark ? "#F3F5F9" : Theme.ink
        font: Theme.font("titleMedium")
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
    }

    // 2. The chrome.
    ColumnLayout {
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
                objectName: "detail_back"
                iconName: page.LayoutMirroring.enabled ? "arrow_forward" : "arrow_back"
                tooltip: L10n.commonBack
                onClicked: page.closed(false)
            }
            DetailModelPicker {
                Layout.fillWidth: true
                screen: screen
                dark: page.dark
            }
            AppIconButton {
                objectName: "detail_filters"
                iconName: "tune"
                tooltip: L10n.detailFilters
                enabled: screen.ready
                onClicked: filterSheet.open()
            }
        }
        Item { Layout.preferredHeight: 8; Layout.fillWidth: true }
        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: 40
            DetailLayerBar {
                anchors.fill: parent
                visible: screen.layerLabels.length >= 2
                labels: screen.layerLabels
                index: screen.layerIndex
                onChosen: (i) => screen.setLayer(i)
            }
        }
        Item { Layout.preferredHeight: 10; Layout.fillWidth: true }
        RowLayout {
            Layout.fillWidth: true
            PillButton {
                objectName: "detail_showAll"
                visible: screen.showAllShown
                label: L10n.atlasShowAll
                backgroundColor: "#FFFFFF"
                textColor: "#15202B"
                onClicked: screen.showAll()
            }
            Item { Layout.fillWidth: true }
            DetailViewPad {
                objectName: "detail_viewPad"
                current: screen.viewDir
                onChoose: (d) => screen.setViewDir(d)
                onReset: screen.resetView()
            }
        }
    }

    // 3. The card of the selected structure.
    DetailSelectionCard {
        objectName: "detail_card"
        visible: screen.hasSelection
        screen: screen
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 12
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(560, parent.width - 24)
    }

    DetailFilterSheet {
        id: filterSheet
        screen: screen
    }
}
