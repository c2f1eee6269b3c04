import QtQuick
import QtQuick.Controls.Basic
import Veltrisa.App

// One active setting of the view; a tap anywhere on it undoes it (or runs its tap action).
AbstractButton {
    id: chip
    property string iconName
    property string label
    property bool removable: true   // shows the close icon
    implicitHeight: Math.max(30, row.implicitHeight + 12)
    implicitWidth: row.implicitWidth + 10 + (removable ? 6 : 12)
    hoverEnabled: true
    Accessible.role: Accessible.Button
    Accessible.name: label
    background: Rectangle {
        radius: height / 2
        color: chip.pressed ? "#FFEFEDE8" : "#F0FFFFFF"
        border.width: chip.visualFocus ? 2 : 0
        border.color: Theme.accent
    }
    contentItem: Item {
        Row {
            id: row
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            spacing: 5
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: chip.iconName
                size: 16
                color: "#15202B"
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: chip.label
                color: "#15202B"
                font.pixelSize: 13
                font.weight: Font.DemiBold
                font.family: Theme.fontFamily
            }
            Item {
                visible: chip.removable
                width: 4 + 16
                height: 16
                anchors.verticalCenter: parent.verticalCenter
                AppIcon {
                    x: 4
                    name: "close"
                    size: 16
                    color: "#4A535E"
                    Accessible.role: Accessible.Button
                    Accessible.name: L10n.tourClose
                }
            }
        }
    }
}
