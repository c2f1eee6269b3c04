import QtQuick
import Veltrisa.App

// A course or unit's progress: a thin bar over its "done of total" line.
Column {
    id: root
    property real value: 0
    property string text
    spacing: 6
    Rectangle {
        width: root.width
        height: 6
        radius: 4
        color: "#EEEAE2"
        Accessible.role: Accessible.ProgressBar
        Accessible.name: root.text
        Rectangle {
            x: root.LayoutMirroring.enabled ? parent.width - width : 0
            width: parent.width * Math.max(0, Math.min(1, root.value))
            height: parent.height
            radius: 4
            color: "#1E3A6C"
        }
    }
    Text {
        width: root.width
        text: root.text
        color: "#4A535E"
        font.family: Theme.fontFamily
        font.pixelSize: 12
        horizontalAlignment: Text.AlignLeft
    }
}
