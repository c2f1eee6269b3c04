import QtQuick
import QtQuick.Layouts
import Veltrisa.App

// One item of an assignment or a result with its state: to do, right, missed or not in
// this version of the app.
Item {
    id: row
    property string label
    property string itemState: "todo"
    property string stateText
    implicitHeight: content.implicitHeight + 12
    implicitWidth: content.implicitWidth
    Accessible.role: Accessible.StaticText
    Accessible.name: row.label + ", " + row.stateText

    RowLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10
        AppIcon {
            objectName: "itemStateIcon"
            size: 20
            name: row.itemState === "right" ? "check_circle"
                : row.itemState === "wrong" ? "cancel"
                : row.itemState === "missing" ? "help_outline" : "radio_button_unchecked"
            color: row.itemState === "right" ? "#1E3A6C"
                 : row.itemState === "wrong" ? "#B3261E"
                 : row.itemState === "missing" ? "#4A535E" : "#E3DFD6"
        }
        Text {
            Layout.fillWidth: true
            text: row.label
            color: row.itemState === "missing" ? "#4A535E" : "#15202B"
            font.family: Theme.fontFamily
            font.pixelSize: 14
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
        }
    }
}
