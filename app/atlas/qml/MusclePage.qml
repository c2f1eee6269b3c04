import QtQuick
import QtQuick.Layouts
import Veltrisa.App

// The reference card of one muscle: names, where it sits, what it does, its movements,
// clinical notes, the learner's note, a bookmark and the ways on into the atlas.
ReferencePageFrame {
    id: page
    objectName: "musclePage"
    property string itemId
    MusclePageState { id: state; objectName: "muscleState"; itemId: page.itemId }

    ReferenceTitleRow { state: state }
    Text {
        horizontalAlignment: Text.AlignLeft
        objectName: "muscle_partsLine"
        visible: text.length > 0
        text: state.partsLine
        color: Theme.slate
        font.family: Theme.fontFamily
        font.pixelSize: 13
    }
    SegmentedChoice {
        objectName: "muscle_tabs"
        Layout.fillWidth: true
        Layout.topMargin: 6
        values: [0, 1, 2, 3]
        labels: state.tabLabels
        selected: state.tab
        onActivated: (value) => state.tab = value
    }
    InfoRowsCard { objectName: "muscle_overview"; visible: state.tab === 0; rows: state.overviewRows }
    InfoRowsCard { visible: state.tab === 1 && state.exerciseRows.length > 0; rows: state.exerciseRows }
    Repeater {
        model: state.tab === 1 ? state.movements : []
        AppCard {
            required property var modelData
            objectName: "muscle_movement_" + modelData.movementId
            Layout.fillWidth: true
            implicitHeight: moveRow.implicitHeight + 2 * padding
            tappable: ScreenRoutes.routeUrl("movement").toString().length > 0
            onTapped: RootNavigator.pushRoute("movement", {"itemId": modelData.movementId})
            RowLayout {
                id: moveRow
                width: parent.width
                spacing: 8
                Text {
                    horizontalAlignment: Text.AlignLeft
                    Layout.fillWidth: true
                    text: modelData.name
                    color: Theme.ink
                    font.family: Theme.fontFamily
                    font.pixelSize: 15
                    font.weight: 600
                    wrapMode: Text.WordWrap
                }
                Rectangle {
                    radius: 8
                    color: modelData.badgeColor
                    implicitWidth: badge.implicitWidth + 16
                    implicitHeight: badge.implicitHeight + 8
                    Text {
                        horizontalAlignment: Text.AlignLeft
                        id: badge
                        anchors.centerIn: parent
                        text: modelData.roleLabel
                        color: modelData.badgeText
                        font.family: Theme.fontFamily
                        font.pixelSize: 12
                        font.weight: 700
                    }
                }
            }
        }
    }
    InfoRowsCard {
        visible: state.tab === 1 && state.movements.length === 0
        rows: []
        emptyText: L10n.cardNoMovementsLinked
    }
    InfoRowsCard {
        objectName: "muscle_clinical"
        visible: state.tab === 2
        rows: state.clinicalRows
        emptyText: L10n.cardClinicalNotesComing
    }
    NoteCard { visible: state.tab === 3; noteKey: state.noteKey }

    RelatedConditionsSection { pills: state.relatedConditions }
    Text {
        horizontalAlignment: Text.AlignLeft
        objectName: "muscle_reviewLine"
        visible: text.length > 0
        Layout.fillWidth: true
        text: state.reviewLine
        color: Theme.slate
        font.family: Theme.fontFamily
        font.pixelSize: 13
        wrapMode: Text.WordWrap
    }
    RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: 8
        spacing: 10
        PrimaryButton {
            objectName: "muscle_showIn3d"
            visible: state.hasParts
            Layout.fillWidth: true
            text: L10n.cardShowIn3d
            onClicked: state.showIn3d(false)
        }
        OutlinedButton {
            objectName: "muscle_quiz"
            visible: state.quizAvailable
            Layout.fillWidth: true
            text: L10n.quizMe
            onClicked: state.startQuiz()
        }
    }
    OutlinedButton {
        objectName: "muscle_attachments"
        visible: state.hasParts
        Layout.fillWidth: true
        text: L10n.attachmentsShow
        onClicked: state.showIn3d(true)
    }
    ReportFooter { state: state }
}
