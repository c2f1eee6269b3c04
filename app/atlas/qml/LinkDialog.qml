import QtQuick
import QtQuick.Layouts
import Veltrisa.App

// The note over a view opened from a shared link: its title, the sender's message, close.
Rectangle {
    id: dialog
    property string message
    property int sharedPins: 0
    signal closeRequested()
    color: Qt.rgba(1, 1, 1, 0.96)
    radius: 12
    width: 260
    implicitHeight: row.implicitHeight + 16
    RowLayout {
        id: row
        x: 12
        y: 8
        width: parent.width - 16
        spacing: 8
        AppIcon { Layout.alignment: Qt.AlignTop; Layout.topMargin: 2; name: "link"; size: 16; color: "#1E3A6C" }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                objectName: "linkDialogTitle"
                Layout.fillWidth: true
                text: L10n.current, SharedControls.linkDialogTitle(dialog.sharedPins)
                color: "#15202B"
                font.family: Theme.fontFamily
                font.pointSize: 12.5 * 0.75
                font.weight: 800
                wrapMode: Text.Wrap
            }
            Text {
                objectName: "linkDialogMessage"
                Layout.fillWidth: true
                visible: dialog.message.length > 0
                text: dialog.message
                textFormat: Text.PlainText
                color: "#15202B"
                font.family: Theme.fontFamily
                font.pointSize: 12.5 * 0.75
                wrapMode: Text.Wrap
                maximumLineCount: 8
                elide: Text.ElideRight
            }
        }
        Rectangle {
            Layout.alignment: Qt.AlignTop
            width: 28; height: 28; radius: 14
            color: closeArea.pressed ? "#EEEAE2" : "transparent"
            Accessible.role: Accessible.Button
            Accessible.name: L10n.tourClose
            AppIcon { anchors.centerIn: parent; name: "close"; size: 16; color: "#4A535E" }
            MouseArea { id: closeArea; anchors.fill: parent; onClicked: dialog.closeRequested() }
        }
    }
}
