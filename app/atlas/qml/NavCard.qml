import QtQuick
import QtQuick.Layouts
import Veltrisa.App

// A card that leads somewhere: an icon, a title over a grey line, and a chevron.
AppCard {
    id: card
    property string iconName
    property bool iconOutlined: false
    property string title
    property string subtitle
    tappable: true
    implicitHeight: row.implicitHeight + 2 * padding
    Accessible.role: Accessible.Button
    Accessible.name: title
    RowLayout {
        id: row
        width: parent.width
        spacing: 12
        AppIcon { name: card.iconName; outlined: card.iconOutlined; size: 26; color: "#1E3A6C" }
        Column {
            Layout.fillWidth: true
            spacing: 2
            Text {
                width: parent.width
                text: card.title
                color: "#15202B"
                font.family: Theme.fontFamily
                font.pixelSize: 15
                font.weight: 700
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }
            Text {
                width: parent.width
                visible: text.length > 0
                text: card.subtitle
                color: "#4A535E"
                font.family: Theme.fontFamily
                font.pixelSize: 13
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }
        }
        AppIcon { name: card.LayoutMirroring.enabled ? "chevron_left" : "chevron_right"; color: "#9AA1B5" }
    }
}
