import QtQuick
import QtQuick.Layouts
import Veltrisa.App

// Where the close-up content comes from: a word on how it was made, then one card per
// source with its citation and licence.
ReferencePageFrame {
    id: page
    objectName: "closeUpSourcesPage"
    barTitle: L10n.sourceDetailedOrgansTitle
    CloseUpModelList { id: list }

    Text {
        Layout.fillWidth: true
        text: L10n.detailSourcesIntro
        color: Theme.ink
        font: Theme.font("bodyLarge")
        wrapMode: Text.WordWrap
    }
    Text {
        Layout.fillWidth: true
        text: L10n.sourceOwnTextCredit
        color: Theme.slate
        font.pixelSize: 13
        font.family: Theme.fontFamily
        wrapMode: Text.WordWrap
    }
    Repeater {
        model: list.sources
        AppCard {
            required property var modelData
            Layout.fillWidth: true
            implicitHeight: sourceColumn.implicitHeight + 2 * padding
            ColumnLayout {
                id: sourceColumn
                width: parent.width
                spacing: 6
                Text { Layout.fillWidth: true; text: modelData.title; font: Theme.font("titleSmall"); color: Theme.ink; wrapMode: Text.Wrap }
                Text { Layout.fillWidth: true; text: modelData.citation; font.pixelSize: 13; font.family: Theme.fontFamily; color: Theme.ink; wrapMode: Text.Wrap }
                Text {
                    objectName: "closeup_licence"
                    Layout.fillWidth: true
                    text: modelData.link
                    color: Theme.navy
                    font.pixelSize: 13
                    font.family: Theme.fontFamily
                    font.underline: true
                    wrapMode: Text.Wrap
                    MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: list.openLicence(modelData.url) }
                }
            }
        }
    }
}
