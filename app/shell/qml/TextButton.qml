import QtQuick
import QtQuick.Controls.Basic
import Veltrisa.App

// A text-only action in the accent colour.
Button {
    id: button
    property color textColor: Theme.accent
    flat: true
    hoverEnabled: true
    implicitHeight: 44
    implicitWidth: label.implicitWidth + 24
    font: Theme.font("titleSmall")
    background: Rectangle {
        radius: 10
        color: button.textColor
        opacity: button.pressed ? 0.12 : (button.hovered ? 0.06 : 0)
        border.width: button.visualFocus ? 1.5 : 0
        border.color: Theme.navy
    }
    contentItem: Text {
        id: label
        text: button.text
        font: button.font
        color: button.enabled ? button.textColor : Theme.muted
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
