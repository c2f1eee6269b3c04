import QtQuick
import QtQuick.Controls.Basic
import Veltrisa.App

// The main action of a page or panel: filled navy, bold label, 50 high, full width.
Button {
    id: button
    property bool fullWidth: true
    property bool busy: false
    implicitHeight: 50
    implicitWidth: fullWidth ? (parent ? parent.width : 320) : contentItem.implicitWidth + 40
    hoverEnabled: true
    font.family: Theme.fontFamily
    font.pixelSize: 15
    font.weight: 700
    background: Rectangle {
        radius: 14
        color: button.enabled ? "#1E3A6C" : Theme.mist
        Rectangle {
            anchors.fill: parent
            radius: 14
            color: "#FFFFFF"
            opacity: button.pressed ? 0.16 : (button.hovered ? 0.08 : 0)
        }
        border.width: button.visualFocus ? 2 : 0
        border.color: Theme.indigo
    }
    contentItem: Item {
        implicitWidth: label.implicitWidth
        implicitHeight: label.implicitHeight
        Text {
            id: label
            anchors.centerIn: parent
            visible: !button.busy
            text: button.text
            font: button.font
            color: button.enabled ? "#FFFFFF" : Theme.muted
        }
        ButtonSpinner {
            anchors.centerIn: parent
            visible: button.busy
        }
    }
}
