import QtQuick
import QtQuick.Layouts
import Veltrisa.App

// The overline, the name with its Latin name, the speaker and the bookmark of an entry.
ColumnLayout {
    id: root
    property var state
    spacing: 4
    Layout.fillWidth: true
    Text {
        horizontalAlignment: Text.AlignLeft
        objectName: "reference_overline"
        Layout.fillWidth: true
        text: root.state ? root.state.overline : ""
        visible: text.length > 0
        color: Theme.navy
        font.family: Theme.fontFamily
        font.pixelSize: 12
        font.weight: 600
        wrapMode: Text.WordWrap
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                horizontalAlignment: Text.AlignLeft
                objectName: "reference_title"
                Layout.fillWidth: true
                text: root.state ? root.state.title : ""
                color: Theme.ink
                font.family: Theme.fontFamily
                font.pixelSize: 28
                font.weight: 800
                font.letterSpacing: -0.4
                wrapMode: Text.WordWrap
            }
            Text {
                horizontalAlignment: Text.AlignLeft
                objectName: "reference_latin"
                Layout.fillWidth: true
                text: root.state ? root.state.latin : ""
                visible: text.length > 0
                color: Theme.slate
                font.family: Theme.fontFamily
                font.pixelSize: 14
                font.italic: true
                wrapMode: Text.WordWrap
            }
        }
        AppIconButton {
            objectName: "reference_speak"
            Layout.alignment: Qt.AlignTop
            visible: SpeakingNames.available
            iconName: "volume_up"
            tooltip: L10n.tourSayTheName
            onClicked: SpeakingNames.speakText(root.state.spokenName)
        }
        AppIconButton {
            objectName: "reference_bookmark"
            Layout.alignment: Qt.AlignTop
            visible: root.state ? root.state.canBookmark : false
            iconName: root.state && root.state.bookmarked ? "bookmark" : "bookmark_border"
            tooltip: root.state && root.state.bookmarked ? L10n.pinRemoveBookmark : L10n.pinBookmark
            onClicked: root.state.toggleBookmark()
        }
    }
}
