import QtQuick
import QtQuick.Controls.Basic
import Veltrisa.App

// The one-time pill that tells how to move around the zoomed-in model; a tap dismisses it.
AbstractButton {
    id: hint
    property string hintText
    property real maxWidth: 480
    readonly property real textWidth: Math.max(40, Math.min(metrics.advanceWidth + 2, maxWidth - 14 - 16 - 8 - 6 - 16 - 8))
    signal dismiss()
    objectName: "gestureHint"
    implicitWidth: 14 + 16 + 8 + textWidth + 6 + 16 + 8
    implicitHeight: Math.max(34, label.implicitHeight + 18)
    Accessible.role: Accessible.Button
    Accessible.name: hintText
    onClicked: hint.dismiss()
    TextMetrics { id: metrics; text: hint.hintText; font: label.font }
    background: Rectangle { radius: Math.min(height / 2, 20); color: "#EB0C1A3A" }
    contentItem: Item {
        AppIcon { x: 14; anchors.verticalCenter: parent.verticalCenter; name: "pan_tool"; size: 16; color: "white" }
        Text {
            id: label
            x: 14 + 16 + 8
            anchors.verticalCenter: parent.verticalCenter
            width: hint.textWidth
            text: hint.hintText
            wrapMode: Text.Wrap
            color: "white"
            font.pixelSize: 13
            font.weight: Font.DemiBold
            font.family: Theme.fontFamily
        }
        AppIcon {
            x: 14 + 16 + 8 + hint.textWidth + 6
            anchors.verticalCenter: parent.verticalCenter
            name: "close"
            size: 16
            color: "#B3FFFFFF"
            Accessible.role: Accessible.Button
            Accessible.name: L10n.tourClose
        }
    }
}
