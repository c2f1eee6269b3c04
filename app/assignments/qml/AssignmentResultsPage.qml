import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltrisa.App

// One sent assignment with the results that came back: show its link again, the number
// of results and their average, each result, and the items missed most often.
Rectangle {
    id: page
    objectName: "assignmentResultsPage"
    color: Theme.paper
    property string assignmentId
    signal closed(var result)
    Keys.onEscapePressed: page.closed(undefined)

    AssignmentResultsState { id: state; assignmentId: page.assignmentId }
    AssignmentListModel { id: results; kind: "results"; assignmentId: page.assignmentId }

    CoursePageBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        title: L10n.assignmentPageTitle
        onBack: page.closed(undefined)
        AppIconButton {
            objectName: "assignmentResultsDelete"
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
                Text {
                    objectName: "assignmentResultsTitle"
                    Layout.fillWidth: true
                    text: state.title
                    color: Theme.ink
                    font.family: Theme.fontFamily
                    font.pixelSize: 22
                    font.weight: 700
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignLeft
                }
                Text {
                    Layout.fillWidth: true
                    text: state.infoLine
                    color: "#4A535E"
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                    horizontalAlignment: Text.AlignLeft
                }
                PrimaryButton {
                    objectName: "assignmentResultsShowAgain"
                    Layout.fillWidth: true
                    visible: state.exists
                    text: L10n.assignmentShowLinkAndQr
                    onClicked: state.shareAgain()
                }
                SectionTitle { Layout.fillWidth: true; Layout.topMargin: 10; title: L10n.resultsReceivedHeading }
                Text {
                    objectName: "assignmentResultsEmpty"
                    Layout.fillWidth: true
                    visible: state.resultCount === 0
                    text: L10n.resultsEmptyAssignment
                    color: "#4A535E"
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignLeft
                }
                Text {
                    objectName: "assignmentResultsSummary"
                    Layout.fillWidth: true
                    visible: state.resultCount > 0
                    text: state.summaryLine
                    color: Theme.ink
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                    font.weight: 600
                    horizontalAlignment: Text.AlignLeft
                }
                Repeater {
                    model: results
                    delegate: ResultRow {
                        required property int index
                        required property var model
                        Layout.fillWidth: true
                        percent: model.percent
                        learnerName: model.learnerName
                        subtitle: model.subtitle
                        onTapped: results.open(index)
                    }
                }
                SectionTitle {
                    Layout.fillWidth: true
                    Layout.topMargin: 10
                    visible: state.resultCount > 0
                    title: L10n.resultsMostMissed
                }
                Repeater {
                    model: state.resultCount > 0 ? state.missed : null
                    delegate: ItemStateRow {
                        required property var model
                        Layout.fillWidth: true
                        label: model.label
                        itemState: model.itemState
                        stateText: model.stateText
                    }
                }
            }
        }
    }
    AssignmentConfirmDialog {
        id: deleteDialog
        message: L10n.assignmentRemoveFromDeviceConfirm
        onConfirmed: {
            state.remove()
            page.closed(undefined)
        }
    }
}
