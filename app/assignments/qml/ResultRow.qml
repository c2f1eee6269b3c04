import QtQuick
import QtQuick.Layouts
import Veltrisa.App

// One stored result in a list: the percentage badge, the learner and the title with the date.
AppCard {
    id: row
    property int percent
    property string learnerName
    property string subtitle
    tappable: true
    padding: 14
    implicitHeight: line.implicitHeight + 2 * padding
    RowLayout {
        id: line
        width: parent.width
        spacing: 12
        Rectangle {
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            radius: 20
            color: "#E4EAF5"
            Text {
                anchors.centerIn: parent
                text: row.percent + "%"
                color: "#142A52"
                font.family: Theme.fontFamily
                font.pointSize: 12.5 * 0.75
                font.weight: 700
            }
        }
        Column {
            Layout.fillWidth: true
            spacing: 2
            Text {
                width: parent.width
                text: row.learnerName
                color: "#15202B"
                font.family: Theme.fontFamily
                font.pixelSize: 15
                font.weight: 600
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
            Text {
                width: parent.width
                text: row.subtitle
                color: "#4A535E"
                font.family: Theme.fontFamily
                font.pointSize: 12.5 * 0.75
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
        }
        AppIcon {
            name: row.LayoutMirroring.enabled ? "chevron_left" : "chevron_right"
            color: "#4A535E"
        }
    }
}
