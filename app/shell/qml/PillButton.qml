import QtQuick
import QtQuick.Controls.Basic
import Veltrisa.App

// A rounded button of the given colours.
AbstractButton {
    id: button
    property string label
    property color backgroundColor: "#1E3A6C"
    property color textColor: "#FFFFFF"
    hoverEnabled: true
    implicitHeight: Math.max(40, contentItem.implicitHeight + 18)
    implicitWidth: contentItem.implicitWidth + 24
    Accessible.name: label

    background: Rectangle {
        radius: 10
        color: button.backgroundColor
        Rectangle {
            anchors.fill: parent
            radius: 10
            color: button.textColor
            opacity: button.pressed ? 0.14 : (button.hovered ? 0.06 : 0)
        }
        border.width: button.visualFocus ? 2 : 0
        border.color: Theme.navy
    }
    contentItem: Text {
        text: button.label
        color: button.textColor
        font.family: Theme.fontFamily
        font.pixelSize: 14
        font.weight: 600
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
