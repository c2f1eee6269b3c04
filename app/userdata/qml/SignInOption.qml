import QtQuick
import QtQuick.Controls.Basic
import Veltrisa.App

// One provider button: dark (black, white label) or light (outlined).
Button {
    id: option
    property bool dark: false
    property string iconText
    property string iconName
    implicitHeight: 50

    hoverEnabled: true
    background: Rectangle {
        radius: 14
        color: option.dark ? (option.hovered ? "#222" : "#000") : (option.hovered ? "#F6F8FB" : "#FFFFFF")
        border.width: option.dark ? 0 : (option.visualFocus ? 2 : 1)
        border.color: option.visualFocus ? Theme.navy : "#C9D3E6"
        opacity: option.enabled ? 1 : 0.5
    }
    contentItem: Row {
        spacing: 10
        anchors.centerIn: parent
        AppIcon {
            visible: option.iconName.length > 0
            name: option.iconName
            size: 24
            color: option.dark ? "#FFFFFF" : "#15202B"
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            visible: option.iconText.length > 0
            text: option.iconText
            color: option.dark ? "#FFFFFF" : "#15202B"
            font.family: Theme.fontFamily
            font.pixelSize: option.dark ? 20 : 22
            font.weight: 800
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            text: option.text
            color: option.dark ? "#FFFFFF" : "#15202B"
            font.family: Theme.fontFamily
            font.pixelSize: 15
            font.weight: 600
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
