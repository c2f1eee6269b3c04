import QtQuick
import QtQuick.Layouts
import Veltrisa.App

// A quiz of one topic: its title over an optional subtitle, a count and a chevron.
AppCard {
    id: row
    property string title
    property string subtitle
    property string count
    property bool opens: true
    tappable: opens
    padding: 14
    implicitHeight: content.implicitHeight + 2 * padding
    Accessible.role: Accessible.Button
    Accessible.name: title + ", " + count
    RowLayout {
        id: content
        width: parent.width
        spacing: 10
        ColumnLayout {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            spacing: 2
            Text {
                Layout.fillWidth: true
                text: row.title
                color: "#15202B"
                font.family: Theme.fontFamily
                font.pixelSize: 15
                font.weight: 700
                wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                horizontalAlignment: Text.AlignLeft
            }
            Text {
                Layout.fillWidth: true
                visible: row.subtitle.length > 0
                text: row.subtitle
                color: "#4A535E"
                font.family: Theme.fontFamily
                font.pixelSize: 12
                font.italic: true
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
        }
        Text {
            objectName: "count"
            text: row.count
            color: "#4A535E"
            font.family: Theme.fontFamily
            font.pixelSize: 13
        }
        AppIcon {
            visible: row.opens
            name: row.LayoutMirroring.enabled ? "chevron_left" : "chevron_right"
            color: "#9AA1B5"
        }
    }
}
