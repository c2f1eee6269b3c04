import QtQuick
import QtQuick.Layouts
import Veltrisa.App

// A card row with an icon, a title, an optional subtitle and a chevron.
SurfaceCard {
    id: card
    property string iconName
    property string title
    property string subtitle
    tappable: true
    implicitHeight: rowLayout.implicitHeight + 32
    Accessible.role: Accessible.Button
    Accessible.name: title
    RowLayout {
        id: rowLayout
        width: parent.width
        spacing: 14
        AppIcon { visible: card.iconName !== ""; name: card.iconName; color: Theme.slate }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text { Layout.fillWidth: true; text: card.title; wrapMode: Text.Wrap; font: Theme.font("titleSmall"); color: Theme.ink }
            Text { Layout.fillWidth: true; visible: card.subtitle !== ""; text: card.subtitle; wrapMode: Text.Wrap; font: Theme.font("bodySmall"); color: Theme.slate }
        }
        AppIcon { name: Qt.application.layoutDirection === Qt.RightToLeft ? "chevron_left" : "chevron_right"; color: Theme.muted }
    }
}
