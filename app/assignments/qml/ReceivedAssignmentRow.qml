import QtQuick
import QtQuick.Layouts
import Veltrisa.App

// One received assignment as a card: its title (a tick once taken in full), what it holds
// and when it is due (red when overdue), and a progress bar.
AppCard {
    id: row
    property string title
    property string subtitle
    property bool overdue: false
    property bool complete: false
    property real progress: 0
    tappable: true
    padding: 14
    implicitHeight: column.implicitHeight + 2 * padding
    ColumnLayout {
        id: column
        width: parent.width
        spacing: 6
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Text {
                Layout.fillWidth: true
                text: row.title
                color: "#15202B"
                font.family: Theme.fontFamily
                font.pixelSize: 15
                font.weight: 700
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }
            AppIcon {
                objectName: "receivedDoneTick"
                visible: row.complete
                name: "check_circle"
                size: 20
                color: "#1E3A6C"
            }
        }
        Text {
            objectName: "receivedSubtitle"
            Layout.fillWidth: true
            text: row.subtitle
            color: row.overdue ? "#B3261E" : "#4A535E"
            font.family: Theme.fontFamily
            font.pointSize: 12.5 * 0.75
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 6
            radius: 3
            color: "#E3DFD6"
            Rectangle {
                width: parent.width * Math.max(0, Math.min(1, row.progress))
                height: parent.height
                radius: 3
                color: "#1E3A6C"
                x: row.LayoutMirroring.enabled ? parent.width - width : 0
            }
        }
    }
}
