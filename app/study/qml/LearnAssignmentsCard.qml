import QtQuick
import QtQuick.Layouts
import Veltrisa.App

// The learn tab's assignments entry while no assignment has come in: the assignments title
// over the results line; it opens the assignments page once the app has one.
AppCard {
    id: card
    property bool opens: false
    signal opened()
    tappable: opens
    implicitHeight: row.implicitHeight + 2 * padding
    Accessible.role: Accessible.Button
    Accessible.name: L10n.assignmentsTitle
    onTapped: card.opened()
    RowLayout {
        id: row
        width: parent.width
        spacing: 12
        AppIcon { name: "assignment"; outlined: true; color: "#1E3A6C" }
        Column {
            Layout.fillWidth: true
            spacing: 2
            Text {
                width: parent.width
                text: L10n.assignmentsTitle
                color: "#15202B"
                font.family: Theme.fontFamily
                font.pixelSize: 15
                font.weight: 700
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }
            Text {
                width: parent.width
                text: L10n.current.resultsReceivedCount(0)
                color: "#4A535E"
                font.family: Theme.fontFamily
                font.pixelSize: 13
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }
        }
        AppIcon {
            visible: card.opens
            name: card.LayoutMirroring.enabled ? "chevron_left" : "chevron_right"
            color: "#9AA1B5"
        }
    }
}
