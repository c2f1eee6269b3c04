import QtQuick
import QtQuick.Controls.Basic
import Veltrisa.App

// One model of the layers sheet (the whole body or a region).
AbstractButton {
    id: pill
    property string label
    property bool selected: false
    implicitHeight: 36
    implicitWidth: pillText.implicitWidth + 28
    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.selected: selected
    background: Rectangle {
        radius: height / 2
        color: pill.selected ? "#15202B" : (pill.pressed ? "#E0DCD3" : "#ECE8E0")
        border.width: pill.visualFocus ? 2 : 0
        border.color: Theme.accent
    }
    contentItem: Text {
        id: pillText
        text: pill.label
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.pixelSize: 14
        font.weight: Font.DemiBold
        font.family: Theme.fontFamily
        color: pill.selected ? "white" : "#15202B"
    }
}
