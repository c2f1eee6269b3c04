import QtQuick
import QtQuick.Controls.Basic

// A 44 x 44 round white button with a thin ring and an icon.
AbstractButton {
    id: button
    property string iconName
    property string tooltip
    implicitWidth: 44
    implicitHeight: 44
    hoverEnabled: true
    Accessible.name: tooltip
    AppToolTip {
        objectName: "tooltip"
        visible: button.hovered && button.tooltip.length > 0
        text: button.tooltip
    }

    background: Rectangle {
        radius: 22
        color: button.pressed ? "#EFEDE8" : (button.hovered ? "#F7F5F0" : "#FFFFFF")
        border.width: button.visualFocus ? 2 : 1
        border.color: button.visualFocus ? "#1E3A6C" : "#E3DFD6"
    }
    contentItem: AppIcon {
        name: button.iconName
        size: 20
        color: "#15202B"
    }
}
