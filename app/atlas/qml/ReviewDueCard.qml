import QtQuick
import QtQuick.Layouts
import Veltrisa.App

// The day's review: a replay icon, a title over a count line and a chevron; tapping it
// opens the learn tab.
AppCard {
    id: card
    property string title: L10n.reviewToday
    property string line
    tappable: true
    Accessible.role: Accessible.Button
    Accessible.name: title + ", " + line
    implicitHeight: row.implicitHeight + 2 * padding
    RowLayout {
        id: row
        width: parent.width
        spacing: 12
        AppIcon { name: "replay"; color: "#1E3A6C"; size: 24 }
        Column {
            Layout.fillWidth: true
            spacing: 2
            Text {
                width: parent.width
                text: card.title
                color: "#15202B"
                font.family: Theme.fontFamily
                font.pixelSize: 16
                font.weight: 700
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
            Text {
                width: parent.width
                text: card.line
                color: "#5A6170"
                font.family: Theme.fontFamily
                font.pixelSize: 13
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }
        }
        AppIcon { name: card.LayoutMirroring.enabled ? "chevron_left" : "chevron_right"; color: "#9AA1B5" }
    }
}
