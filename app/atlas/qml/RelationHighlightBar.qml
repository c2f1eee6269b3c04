import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltrisa.App

// The bar over the 3D view while a relation highlight is on: what is lit, its colour
// legend, a close button and, when the atlas offers it, the list of the branches.
Rectangle {
    id: bar
    objectName: "relationHighlightBar"
    property string kind: "branches"   // "condition" or "branches"
    property string title
    property bool vein: false
    property bool showList: false
    signal closeRequested()
    signal listRequested()
    readonly property var legend: AtlasFocus.legendFor(kind, vein)
    width: Math.min(300, implicitWidth)
    implicitWidth: 300
    implicitHeight: content.implicitHeight + 24
    radius: 14
    color: Qt.rgba(1, 1, 1, 0.94)
    border.color: Theme.border
    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 12
        spacing: 6
        RowLayout {
            spacing: 8
            AppIcon { Layout.alignment: Qt.AlignTop; name: bar.kind === "condition" ? "healing" : "account_tree"; size: 16; color: Theme.navy }
            Text { horizontalAlignment: Text.AlignLeft; Layout.fillWidth: true; text: bar.title; color: Theme.ink; font.family: Theme.fontFamily; font.pixelSize: 14; font.weight: 700; maximumLineCount: 4; elide: Text.ElideRight; wrapMode: Text.WordWrap }
            AbstractButton {
                objectName: "relationHighlight_close"
                implicitWidth: 28; implicitHeight: 28
                Accessible.name: L10n.tourClose
                onClicked: bar.closeRequested()
                contentItem: AppIcon { name: "close"; size: 18; color: Theme.slate }
            }
        }
        Flow {
            Layout.fillWidth: true
            spacing: 10
            Repeater {
                model: bar.legend
                Row {
                    required property var modelData
                    spacing: 6
                    Rectangle { anchors.verticalCenter: parent.verticalCenter; width: 10; height: 10; radius: 5; color: modelData.colour }
                    Text { horizontalAlignment: Text.AlignLeft; text: modelData.label; color: Theme.ink; font.family: Theme.fontFamily; font.pixelSize: 12 }
                }
            }
        }
        TextButton {
            objectName: "relationHighlight_list"
            visible: bar.showList
            text: "\u2630  " + (bar.vein ? L10n.cardTributaries : L10n.cardBranches)
            onClicked: bar.listRequested()
        }
    }
}
