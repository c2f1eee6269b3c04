import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltrisa.App

// The reference page of one structure of an animal model: its names, how faithful its
// shape is, the summary, key points and sections, related diseases and structures, the
// learner's note and bookmark, the credits and an error report.
ReferencePageFrame {
    id: page
    objectName: "animalStructurePage"
    property alias structureId: pageState.structureId
    // Opened from the 3D view: the page offers to show the structure there.
    property bool showIn3d: false

    AnimalStructurePageState { id: pageState }

    Text {
        objectName: "animalPageHeader"
        Layout.fillWidth: true
        text: pageState.header
        wrapMode: Text.Wrap
        font.pixelSize: 12
        font.family: Theme.fontFamily
        color: "#1E3A6C"
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                objectName: "animalPageTitle"
                Layout.fillWidth: true
                text: pageState.title
                wrapMode: Text.Wrap
                font.pixelSize: 28
                font.weight: 700
                font.family: Theme.fontFamily
                color: "#15202B"
            }
            Text {
                Layout.fillWidth: true
                visible: text.length > 0
                text: pageState.latin
                wrapMode: Text.Wrap
                font.pixelSize: 14
                font.italic: true
                font.family: Theme.fontFamily
                color: "#4A535E"
            }
        }
        AppIconButton {
            visible: SpeakingNames.available
            iconName: "volume_up"
            tooltip: L10n.tourSayTheName
            onClicked: SpeakingNames.speakText(pageState.title)
        }
        AppIconButton {
            objectName: "animalPageBookmark"
            iconName: pageState.bookmarked ? "bookmark" : "bookmark_border"
            tooltip: pageState.bookmarked ? L10n.pinRemoveBookmark : L10n.pinBookmark
            onClicked: pageState.toggleBookmark()
        }
    }
    Text {
        Layout.fillWidth: true
        text: pageState.summary
        textFormat: Text.StyledText
        wrapMode: Text.Wrap
        lineHeight: 1.35
        font.pixelSize: 15
        font.family: Theme.fontFamily
        color: "#15202B"
    }
    Flow {
        Layout.fillWidth: true
        spacing: 6
        ContentBadge {
            objectName: "animalPageFidelity"
            text: pageState.badge
            caution: pageState.caution
        }
        ContentBadge {
            visible: pageState.paired
            text: L10n.animalPaired
            background: "#ECE8E0"
            foreground: "#15202B"
        }
    }
    Text {
        Layout.fillWidth: true
        visible: text.length > 0
        text: pageState.fidelityNoteText
        wrapMode: Text.Wrap
        font.pixelSize: 13
        font.family: Theme.fontFamily
        color: "#4A535E"
    }
    PillButton {
        objectName: "animalPageShowIn3d"
        visible: page.showIn3d && pageState.shown
        label: L10n.cardShowIn3d
        onClicked: page.closed("show3d")
    }
    SectionTitle {
        visible: pageState.keyPoints.length > 0
        Layout.fillWidth: true
        title: L10n.animalKeyPoints
    }
    AppCard {
        visible: pageState.keyPoints.length > 0
        Layout.fillWidth: true
        implicitHeight: keyBlocks.implicitHeight + 2 * padding
        ArticleBlocks { id: keyBlocks; width: parent.width; blocks: pageState.keyPoints }
    }
    Repeater {
        model: pageState.sections
        delegate: ColumnLayout {
            required property var modelData
            Layout.fillWidth: true
            spacing: 10
            SectionTitle { Layout.fillWidth: true; title: modelData.title }
            AppCard {
                Layout.fillWidth: true
                implicitHeight: secBlocks.implicitHeight + 2 * padding
                ArticleBlocks { id: secBlocks; width: parent.width; blocks: modelData.blocks }
            }
        }
    }
    SectionTitle {
        visible: pageState.conditions.length > 0
        Layout.fillWidth: true
        title: L10n.animalDiseases
    }
    AppCard {
        visible: pageState.conditions.length > 0
        Layout.fillWidth: true
        implicitHeight: condColumn.implicitHeight + 2 * padding
        ColumnLayout {
            id: condColumn
            width: parent.width
            Repeater {
                model: pageState.conditions
                delegate: ColumnLayout {
                    required property var modelData
                    Layout.fillWidth: true
                    TapHandler { onTapped: RootNavigator.pushRoute("animal-condition", {"articleId": modelData.id, "speciesId": pageState.speciesId}) }
                    Text { Layout.fillWidth: true; text: modelData.title; font.pixelSize: 15; font.weight: 600; font.family: Theme.fontFamily; color: "#15202B"; wrapMode: Text.Wrap }
                    Text { Layout.fillWidth: true; text: modelData.summary; textFormat: Text.StyledText; maximumLineCount: 4; elide: Text.ElideRight; wrapMode: Text.Wrap; font.pixelSize: 13; font.family: Theme.fontFamily; color: "#4A535E" }
                }
            }
        }
    }
    SectionTitle {
        visible: pageState.related.length > 0
        Layout.fillWidth: true
        title: L10n.animalRelated
    }
    Flow {
        visible: pageState.related.length > 0
        Layout.fillWidth: true
        spacing: 8
        Repeater {
            model: pageState.related
            delegate: PillButton {
                required property var modelData
                label: modelData.title
                backgroundColor: "#E4EAF5"
                textColor: "#142A52"
                onClicked: RootNavigator.pushRoute("animal-structure", {"structureId": modelData.id})
            }
        }
    }
    SectionTitle { Layout.fillWidth: true; title: L10n.cardYourNotes }
    NoteCard { noteKey: pageState.structureId; minLines: 6 }
    Text {
        objectName: "animalPageCredit"
        Layout.fillWidth: true
        text: pageState.credit
        wrapMode: Text.Wrap
        font.pixelSize: 12
        font.family: Theme.fontFamily
        color: "#4A535E"
    }
    TextButton {
        Layout.alignment: Qt.AlignRight
        text: L10n.cardReportError
        onClicked: pageState.reportError()
    }
}
