import QtQuick
import QtQuick.Controls.Basic
import Veltrisa.App

// The secondary action beside a primary one: white with a navy label and a thin border.
Button {
    id: button
    property bool fullWidth: true
    property color textColor: "#142A52"
    property color borderColor: "#C9D3E6"
    property string iconText: ""
    implicitHeight: 50
    implicitWidth: fullWidth ? (parent ? parent.width : 320) : contentItem.implicitWidth + 40
    hoverEnabled: true
    font.family: Theme.fontFamily
    font.pixelSize: 15
    font.weight: 700
    background: Rectangle {
        radius: 14
        color: button.pressed ? "#EEF1F7" : (button.hovered ? "#F6F8FB" : "#FFFFFF")
        border.width: button.visualFocus ? 2 : 1
        border.color: button.visualFocus ? Theme.navy : button.borderColor
    }
    contentItem: Row {
        spacing: 10
        Text {
            visible: button.iconText.length > 0
            text: button.iconText
            font.family: Theme.fontFamily
            font.pixelSize: 20
            font.weight: 800
            color: button.textColor
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            text: button.text
            font: button.font
            color: button.enabled ? button.textColor : Theme.muted
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
