import QtQuick
import QtQuick.Layouts
import Veltrisa.App

// A label with its done-of-total line over a bar filled to done / total.
ColumnLayout {
    id: row
    property string label
    property string countText
    property real fraction: 0
    spacing: 6
    Accessible.role: Accessible.ProgressBar
    Accessible.name: label + ", " + countText

    RowLayout {
        Layout.fillWidth: true
        spacing: 10
        Text {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            text: row.label
            color: "#15202B"
            font.family: Theme.fontFamily
            font.pixelSize: 14
            font.weight: 600
            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
            horizontalAlignment: Text.AlignLeft
        }
        Text {
            objectName: "progressCount"
            text: row.countText
            color: "#4A535E"
            font.family: Theme.fontFamily
            font.pixelSize: 13
        }
    }
    Rectangle {
        objectName: "progressTrack"
        Layout.fillWidth: true
        implicitHeight: 8
        radius: 4
        antialiasing: true
        color: "#ECE8E0"
        Rectangle {
            objectName: "progressFill"
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            width: parent.width * Math.max(0, Math.min(1, row.fraction))
            visible: width > 0
            radius: 4
            antialiasing: true
            color: "#1E3A6C"
        }
    }
}
