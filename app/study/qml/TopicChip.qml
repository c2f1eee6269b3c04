import QtQuick
import Veltrisa.App

// One topic of the learn tab: its icon, its name and a count line; selected or not.
Rectangle {
    id: chip
    property int topic: 0
    property string icon
    property string label
    property string text
    property bool selected: false
    signal tapped()

    radius: 16
    antialiasing: true
    clip: true
    color: selected ? "#E4EAF5" : "#FFFFFF"
    border.width: selected ? 2 : 1
    border.color: selected ? "#1E3A6C" : "#E3DFD6"
    implicitHeight: column.implicitHeight + 24
    implicitWidth: 120
    Accessible.role: Accessible.Button
    Accessible.name: label + ", " + text
    Accessible.checkable: true
    Accessible.checked: selected

    Column {
        id: column
        x: 12
        y: 12
        width: chip.width - 24
        spacing: 4
        AppIcon {
            name: chip.icon
            size: 22
            color: chip.selected ? "#1E3A6C" : "#4A535E"
        }
        Text {
            width: parent.width
            text: chip.label
            color: chip.selected ? "#142A52" : "#15202B"
            font.family: Theme.fontFamily
            font.pixelSize: 14
            font.weight: 700
            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
            maximumLineCount: 2
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
        }
        Text {
            width: parent.width
            text: chip.text
            color: chip.selected ? "#142A52" : "#4A535E"
            font.family: Theme.fontFamily
            font.pixelSize: 12
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
        }
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: chip.tapped()
    }
}
