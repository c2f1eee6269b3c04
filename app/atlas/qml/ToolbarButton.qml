import QtQuick
import QtQuick.Controls.Basic
import Veltrisa.App

// A pill with an icon and a label over the 3D view (the layers and tools buttons).
AbstractButton {
    id: button
    property string iconName
    property string label
    implicitHeight: 40
    implicitWidth: row.implicitWidth + 12 + 14
    hoverEnabled: true
    Accessible.role: Accessible.Button
    Accessible.name: label
    background: Rectangle {
        radius: height / 2
        color: button.pressed ? "#FFEFEDE8" : "#F0FFFFFF"
        border.width: button.visualFocus ? 2 : 0
        border.color: Theme.accent
    }
    contentItem: Item {
        Row {
            id: row
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: button.iconName
                size: 20
                color: "#15202B"
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: button.label
                color: "#15202B"
                font.pixelSize: 14
                font.weight: Font.DemiBold
                font.family: Theme.fontFamily
            }
        }
    }
}
