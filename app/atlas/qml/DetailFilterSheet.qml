import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltrisa.App

// The close-up screen's filters: side, arch and groups, each only where the model has them.
AtlasSheet {
    id: sheet
    objectName: "detail_filterSheet"
    property var screen
    title: L10n.detailFilters

    Column {
        width: parent.width
        spacing: 8
        visible: sheet.screen && sheet.screen.hasSides
        Item { width: 1; height: 6 }
        Text { text: L10n.atlasSide; font: Theme.font("titleSmall"); color: "#15202B" }
        SegmentedChoice {
            objectName: "detail_sideChoice"
            width: parent.width
            values: [2, 0, 1]
            labels: [L10n.atlasSideRight, L10n.atlasSideBoth, L10n.atlasSideLeft]
            selected: sheet.screen ? sheet.screen.side : 0
            onActivated: (v) => sheet.screen.setSide(v)
        }
    }
    Column {
        width: parent.width
        spacing: 8
        visible: sheet.screen && sheet.screen.hasArches
        Item { width: 1; height: 6 }
        Text { text: L10n.detailArch; font: Theme.font("titleSmall"); color: "#15202B" }
        SegmentedChoice {
            objectName: "detail_archChoice"
            width: parent.width
            values: [1, 0, 2]
            labels: [L10n.detailArchUpper, L10n.atlasSideBoth, L10n.detailArchLower]
            selected: sheet.screen ? sheet.screen.arch : 0
            onActivated: (v) => sheet.screen.setArch(v)
        }
    }
    Column {
        width: parent.width
        spacing: 8
        visible: sheet.screen && sheet.screen.groups.length >= 2
        Item { width: 1; height: 6 }
        Text { text: L10n.detailGroups; font: Theme.font("titleSmall"); color: "#15202B" }
        Flow {
            width: parent.width
            spacing: 8
            Repeater {
                model: sheet.screen ? sheet.screen.groups : []
                AbstractButton {
                    id: chip
                    required property var modelData
                    objectName: "detail_group_" + modelData.id
                    checkable: true
                    checked: modelData.shown
                    height: 34
                    leftPadding: 12
                    rightPadding: 14
                    Accessible.role: Accessible.CheckBox
                    Accessible.name: modelData.label
                    Accessible.checked: chip.checked
                    onClicked: sheet.screen.setGroupShown(modelData.id, !modelData.shown)
                    background: Rectangle {
                        radius: 10
                        color: chip.modelData.shown ? "#E6ECF5" : "#FFFFFF"
                        border.color: chip.modelData.shown ? "#1E3A6C" : "#D5D1C8"
                    }
                    contentItem: Row {
                        spacing: 6
                        AppIcon { visible: chip.modelData.shown; name: "check"; size: 16; color: "#1E3A6C"; anchors.verticalCenter: parent.verticalCenter }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: chip.modelData.label
                            font.pixelSize: 14
                            font.family: Theme.fontFamily
                            color: "#15202B"
                        }
                    }
                }
            }
        }
    }
    Item { width: 1; height: 16 }
}
