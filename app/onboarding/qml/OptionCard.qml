import QtQuick
import QtQuick.Layouts
import Veltrisa.App

// A selectable card of the questionnaire: icon or art, title, subtitle, optional tag.
Rectangle {
    id: card
    property bool selected: false
    property string title
    property string subtitle
    property string iconName
    property string tag
    property Component art: null
    signal tapped()
    implicitHeight: Math.max(72, row.implicitHeight + 28)
    radius: 18
    color: selected ? Theme.lavender : Theme.white
    border.width: selected ? 2 : 1
    border.color: selected ? Theme.indigo : Theme.border
    Behavior on color { ColorAnimation { duration: 200 } }
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.checkable: true
    Accessible.checked: selected
    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 14
        spacing: 14
        Rectangle {
            visible: card.iconName !== "" && !card.art
            Layout.preferredWidth: 44; Layout.preferredHeight: 44
            radius: 12
            color: card.selected ? Theme.indigo : Theme.mist
            AppIcon { anchors.centerIn: parent; name: card.iconName; color: card.selected ? Theme.white : Theme.navy }
        }
        Loader { visible: card.art !== null; sourceComponent: card.art }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            RowLayout {
                spacing: 8
                Text {
                    Layout.fillWidth: true
                    text: card.title; wrapMode: Text.Wrap
                    font: Theme.font("titleSmall"); color: Theme.ink
                }
                Rectangle {
                    visible: card.tag !== ""
                    radius: 8; color: Theme.indigo
                    implicitWidth: tagText.implicitWidth + 12; implicitHeight: tagText.implicitHeight + 4
                    Text { id: tagText; anchors.centerIn: parent; text: card.tag; color: Theme.white; font: Theme.font("labelSmall") }
                }
            }
            Text {
                visible: card.subtitle !== ""
                Layout.fillWidth: true
                text: card.subtitle; wrapMode: Text.Wrap
                font: Theme.font("bodySmall"); color: Theme.slate
            }
        }
        AppIcon {
            name: card.selected ? "check_circle" : "radio_button_unchecked"
            color: card.selected ? Theme.indigo : Theme.muted
        }
    }
    MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: card.tapped() }
}
