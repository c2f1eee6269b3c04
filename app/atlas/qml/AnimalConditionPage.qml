import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltrisa.App

// The page of one disease of an animal: its species and kind, the summary, key points and
// sections, the structures involved and the references.
ReferencePageFrame {
    id: page
    objectName: "animalConditionPage"
    property alias articleId: pageState.articleId
    property alias speciesId: pageState.speciesId

    AnimalConditionPageState { id: pageState }

    Text {
        Layout.fillWidth: true
        text: pageState.header
        wrapMode: Text.Wrap
        font.pixelSize: 12
        font.family: Theme.fontFamily
        color: "#1E3A6C"
    }
    Text {
        objectName: "animalConditionTitle"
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
        text: pageState.summary
        textFormat: Text.StyledText
        wrapMode: Text.Wrap
        lineHeight: 1.35
        font.pixelSize: 15
        font.family: Theme.fontFamily
        color: "#15202B"
    }
    SectionTitle { visible: pageState.keyPoints.length > 0; Layout.fillWidth: true; title: L10n.animalKeyPoints }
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
    SectionTitle { visible: pageState.structures.length > 0; Layout.fillWidth: true; title: L10n.atlasStructures }
    Flow {
        visible: pageState.structures.length > 0
        Layout.fillWidth: true
        spacing: 8
        Repeater {
            model: pageState.structures
            delegate: PillButton {
                required property var modelData
                label: modelData.title
                backgroundColor: "#E4EAF5"
                textColor: "#142A52"
                onClicked: RootNavigator.pushRoute("animal-structure", {"structureId": modelData.id})
            }
        }
    }
    SectionTitle { visible: pageState.references.length > 0; Layout.fillWidth: true; title: L10n.animalReferences }
    AppCard {
        visible: pageState.references.length > 0
        Layout.fillWidth: true
        implicitHeight: refBlocks.implicitHeight + 2 * padding
        ArticleBlocks { id: refBlocks; width: parent.width; blocks: pageState.references }
    }
    Text {
        Layout.fillWidth: true
        text: pageState.credit
        wrapMode: Text.Wrap
        font.pixelSize: 12
        font.family: Theme.fontFamily
        color: "#4A535E"
    }
}
