import QtQuick
import QtQuick.Layouts
import Veltrisa.App

// The card that leads to the list of conditions, with how many the content holds.
AppCard {
    id: tile
    objectName: "conditionsTile"
    tappable: true
    implicitHeight: tileRow.implicitHeight + 2 * padding
    onTapped: RootNavigator.pushRoute("conditions", {})
    ConditionsPageState { id: counts }
    RowLayout {
        id: tileRow
        width: parent.width
        spacing: 12
        Rectangle {
            width: 40; height: 40; radius: 12; color: "#E4EAF5"
            AppIcon { anchors.centerIn: parent; name: "healing"; outlined: true; color: Theme.navy }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text { horizontalAlignment: Text.AlignLeft; text: L10n.cardConditions; color: Theme.ink; font.family: Theme.fontFamily; font.pixelSize: 15; font.weight: 700 }
            Text { horizontalAlignment: Text.AlignLeft; Layout.fillWidth: true; text: L10n.current, counts.countLine(); color: Theme.slate; font: Theme.font("bodySmall"); wrapMode: Text.WordWrap }
        }
        AppIcon { name: tile.LayoutMirroring.enabled ? "chevron_left" : "chevron_right"; color: Theme.slate }
    }
}
