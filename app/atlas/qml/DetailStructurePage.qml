import QtQuick
import QtQuick.Layouts
import Veltrisa.App

// The page of one close-up structure. Opened from the close-up screen it closes with
// "show" when asked to show the structure in 3D; opened elsewhere it opens the close-up.
ReferencePageFrame {
    id: page
    objectName: "detailStructurePage"
    property string itemId
    property bool fromCloseUp: false
    DetailStructurePageState { id: state; itemId: page.itemId }

    ReferenceTitleRow { state: state }
    Text {
        Layout.fillWidth: true
        text: state.summary
        color: Theme.ink
        font: Theme.font("bodyLarge")
        wrapMode: Text.WordWrap
    }
    OutlinedButton {
        objectName: "detailStructure_show3d"
        fullWidth: false
        text: L10n.cardShowIn3d
        onClicked: {
            if (page.fromCloseUp) page.closed("show")
            else { state.openInCloseUp(); page.closed(false) }
        }
    }
    InfoRowsCard { objectName: "detailStructure_facts"; rows: state.facts }
    SectionTitle { visible: state.nodeLabels.length > 0; title: L10n.detailInThisModel }
    AppCard {
        visible: state.nodeLabels.length > 0
        Layout.fillWidth: true
        implicitHeight: nodes.implicitHeight + 2 * padding
        ColumnLayout {
            id: nodes
            width: parent.width
            Repeater {
                model: state.nodeLabels
                Text {
                    required property string modelData
                    Layout.fillWidth: true
                    text: modelData
                    color: Theme.ink
                    font.pixelSize: 14
                    font.family: Theme.fontFamily
                    wrapMode: Text.Wrap
                }
            }
        }
    }
    TextButton {
        objectName: "detailStructure_linked"
        visible: state.linkedName.length > 0
        text: L10n.detailAtlasCard(state.linkedName)
        onClicked: state.openLinked()
    }
    Repeater {
        model: state.sources
        Text {
            required property var modelData
            Layout.fillWidth: true
            text: modelData.text
            color: Theme.navy
            font.pixelSize: 13
            font.family: Theme.fontFamily
            font.underline: true
            wrapMode: Text.Wrap
            MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: state.openSource(modelData.url) }
        }
    }
    Text {
        Layout.fillWidth: true
        text: state.reviewed ? L10n.cardReviewedByClinicians : L10n.cardNotYetReviewed
        color: Theme.slate
        font.pixelSize: 12
        font.family: Theme.fontFamily
        wrapMode: Text.Wrap
    }
}
