import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltrisa.App

// One learner's result as the teacher received it: the card, whose assignment it is, the
// figures, each item right or missed, sharing and deleting.
Rectangle {
    id: page
    objectName: "resultsPage"
    color: Theme.paper
    property int resultSerial
    signal closed(var result)
    Keys.onEscapePressed: page.closed(undefined)

    ResultViewState { id: result; serial: page.resultSerial }

    CoursePageBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        title: L10n.resultsPageTitle
        onBack: page.closed(undefined)
        AppIconButton {
            objectName: "resultsDelete"
            visible: result.valid
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            iconName: "delete_outline"
            tooltip: L10n.commonDelete
            onClicked: deleteDialog.open()
        }
    }
    MaxWidthBox {
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        maxWidth: 720
        Flickable {
            anchors.fill: parent
            contentHeight: column.implicitHeight + 36
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            ColumnLayout {
                id: column
                x: 20
                y: 4
                width: parent.width - 40
                spacing: 10
                ResultSummaryCard { Layout.fillWidth: true; result: result }
                Text {
                    objectName: "resultsNote"
                    Layout.fillWidth: true
                    text: result.note
                    color: "#4A535E"
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignLeft
                }
                AppCard {
                    Layout.fillWidth: true
                    implicitHeight: infos.implicitHeight + 2 * padding
                    Column {
                        id: infos
                        width: parent.width
                        InfoRow { width: parent.width; label: L10n.resultsScore; value: result.scoreText; objectName: "resultsScoreRow" }
                        InfoRow { width: parent.width; label: L10n.resultsTimeSpent; value: result.timeText }
                        InfoRow { width: parent.width; label: L10n.resultsFinished; value: result.dateText; last: result.weakLabels.length === 0 }
                        InfoRow { width: parent.width; visible: result.weakLabels.length > 0; label: L10n.resultsWeakAreas; value: result.weakLabels; last: true }
                    }
                }
                SectionTitle { Layout.fillWidth: true; Layout.topMargin: 10; title: L10n.assignmentItems }
                Repeater {
                    model: result.items
                    delegate: ItemStateRow {
                        required property var model
                        Layout.fillWidth: true
                        label: model.label
                        itemState: model.itemState
                        stateText: model.stateText
                    }
                }
                OutlinedButton {
                    objectName: "resultsShare"
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    visible: result.valid
                    text: L10n.shareEllipsis
                    onClicked: result.share()
                }
            }
        }
    }
    AssignmentConfirmDialog {
        id: deleteDialog
        message: L10n.resultsRemoveConfirm
        onConfirmed: {
            result.remove()
            page.closed(undefined)
        }
    }
}
