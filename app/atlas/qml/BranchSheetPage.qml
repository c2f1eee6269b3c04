import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltrisa.App

// The branches of a vessel or nerve segment: where it comes from, the segment, and what
// leaves it. Tapping a row makes it the current segment and lights its branches.
ReferencePageFrame {
    id: page
    objectName: "branchSheetPage"
    property string itemId
    closeOnAtlasRequest: false
    BranchSheetState { id: sheet; objectName: "branchSheetState"; itemId: page.itemId }

    Text {
        horizontalAlignment: Text.AlignLeft
        objectName: "branch_title"
        Layout.fillWidth: true
        text: sheet.title
        color: Theme.ink
        font.family: Theme.fontFamily
        font.pixelSize: 19
        font.weight: 800
        wrapMode: Text.WordWrap
    }
    Text {
        horizontalAlignment: Text.AlignLeft
        visible: text.length > 0
        text: sheet.chainCaption
        color: Theme.slate
        font.family: Theme.fontFamily
        font.pixelSize: 12
        font.weight: 700
        font.letterSpacing: 0.6
    }
    Repeater {
        model: sheet.rows
        ColumnLayout {
            id: branchRow
            required property var modelData
            required property int index
            Layout.fillWidth: true
            spacing: 0
            readonly property bool current: branchRow.modelData.kind === "current"
            Rectangle {
                visible: branchRow.current && index > 0
                Layout.fillWidth: true
                Layout.topMargin: 8
                Layout.bottomMargin: 8
                height: 1
                color: "#EEEAE2"
            }
            AbstractButton {
                objectName: "branch_" + branchRow.modelData.nodeId
                Layout.fillWidth: true
                enabled: !branchRow.current
                implicitHeight: rowContent.implicitHeight + 18
                onClicked: sheet.choose(branchRow.modelData.nodeId)
                contentItem: RowLayout {
                    id: rowContent
                    spacing: 8
                    Item { implicitWidth: branchRow.modelData.level * 14 }
                    AppIcon {
                        size: 16
                        name: branchRow.current ? "radio_button_checked" : (branchRow.modelData.level === 0 ? "radio_button_unchecked" : "subdirectory_arrow_right")
                        color: branchRow.current ? Theme.navy : Theme.slate
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 1
                        Text {
                            horizontalAlignment: Text.AlignLeft
                            Layout.fillWidth: true
                            text: branchRow.modelData.name
                            color: Theme.ink
                            font.family: Theme.fontFamily
                            font.pixelSize: 15
                            font.weight: branchRow.current ? 800 : 600
                            wrapMode: Text.WordWrap
                        }
                        Text {
                            horizontalAlignment: Text.AlignLeft
                            visible: branchRow.modelData.notDrawn
                            text: sheet.notDrawnNote
                            color: Theme.slate
                            font.family: Theme.fontFamily
                            font.pixelSize: 12
                        }
                    }
                }
            }
            Text {
                objectName: "branch_none"
                horizontalAlignment: Text.AlignLeft
                visible: branchRow.current && sheet.noBranches
                Layout.topMargin: 8
                Layout.bottomMargin: 8
                text: sheet.noBranchesText
                color: Theme.slate
                font.family: Theme.fontFamily
                font.pixelSize: 13
            }
        }
    }
}
