import QtQuick
import QtQuick.Layouts
import Veltrisa.App

// The reference page of an organ, vessel, nerve, ligament or lymphatic structure.
ReferencePageFrame {
    id: page
    objectName: "structurePage"
    property string itemId
    StructurePageState { id: state; itemId: page.itemId }

    ReferenceTitleRow { state: state }
    Text {
        horizontalAlignment: Text.AlignLeft
        Layout.fillWidth: true
        text: state.summary
        color: Theme.ink
        font: Theme.font("bodyLarge")
        wrapMode: Text.WordWrap
    }
    Text {
        horizontalAlignment: Text.AlignLeft
        objectName: "structure_visibility"
        visible: text.length > 0
        Layout.fillWidth: true
        text: state.visibilityNote
        color: Theme.slate
        font.family: Theme.fontFamily
        font.pixelSize: 13
        font.italic: true
        wrapMode: Text.WordWrap
    }
    OutlinedButton {
        objectName: "structure_branches"
        visible: state.canTraceBranches
        fullWidth: false
        text: L10n.cardTraceBranches
        onClicked: state.traceBranches()
    }
    InfoRowsCard { objectName: "structure_facts"; rows: state.facts }
    SectionTitle { visible: state.clinical.length > 0; Layout.fillWidth: true; Layout.topMargin: 8; title: L10n.cardClinical }
    AppCard {
        visible: state.clinical.length > 0
        Layout.fillWidth: true
        implicitHeight: clinicalText.implicitHeight + 2 * padding
        Text { horizontalAlignment: Text.AlignLeft; id: clinicalText; width: parent.width; text: state.clinical; color: Theme.ink; font: Theme.font("bodyMedium"); wrapMode: Text.WordWrap }
    }
    RelatedConditionsSection { pills: state.relatedConditions }
    SectionTitle { Layout.fillWidth: true; Layout.topMargin: 8; title: L10n.cardYourNotes }
    NoteCard { noteKey: state.noteKey; minLines: 3 }
    ReportFooter { state: state }
}
