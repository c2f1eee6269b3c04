import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltrisa.App

// Every assignment on this device: create one, open a pasted link, the received ones, the
// sent ones (with their results) and the received results.
Rectangle {
    id: page
    objectName: "assignmentsPage"
    color: Theme.paper
    signal closed(var result)
    Keys.onEscapePressed: page.closed(undefined)

    AssignmentsOverview { id: overview }
    AssignmentListModel { id: received; kind: "received" }
    AssignmentListModel { id: sent; kind: "sent" }
    AssignmentListModel { id: results; kind: "results" }

    component Grey: Text {
        Layout.fillWidth: true
        color: "#4A535E"
        font.family: Theme.fontFamily
        font.pixelSize: 13
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignLeft
    }

    CoursePageBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        title: L10n.assignmentsTitle
        onBack: page.closed(undefined)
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
                Grey { text: L10n.assignmentTeacherIntro }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 10
                    PrimaryButton {
                        objectName: "assignmentsCreate"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        fullWidth: false
                        text: "+  " + L10n.assignmentCreate
                        onClicked: overview.openComposer()
                    }
                    OutlinedButton {
                        objectName: "assignmentsOpenLink"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        fullWidth: false
                        enabled: overview.canOpenLink
                        text: L10n.shareOpenALink
                        onClicked: overview.openLinkDialog()
                    }
                }
                SectionTitle { Layout.fillWidth: true; Layout.topMargin: 10; title: L10n.assignmentFromTeacher }
                Repeater {
                    model: received
                    delegate: ReceivedAssignmentRow {
                        required property int index
                        required property var model
                        objectName: "receivedRow_" + index
                        Layout.fillWidth: true
                        title: model.title
                        subtitle: model.subtitle
                        overdue: model.overdue
                        complete: model.complete
                        progress: model.progress
                        onTapped: received.open(index)
                    }
                }
                Grey { visible: received.count === 0; text: L10n.assignmentReceivedEmpty }
                SectionTitle { Layout.fillWidth: true; Layout.topMargin: 10; title: L10n.assignmentSharedByYou }
                Repeater {
                    model: sent
                    delegate: AppCard {
                        required property int index
                        required property var model
                        objectName: "sentRow_" + index
                        Layout.fillWidth: true
                        tappable: true
                        padding: 14
                        implicitHeight: sentLine.implicitHeight + 2 * padding
                        onTapped: sent.open(index)
                        RowLayout {
                            id: sentLine
                            width: parent.width
                            spacing: 12
                            Column {
                                Layout.fillWidth: true
                                spacing: 2
                                Text {
                                    width: parent.width
                                    text: model.title
                                    color: "#15202B"
                                    font.family: Theme.fontFamily
                                    font.pixelSize: 15
                                    font.weight: 700
                                    wrapMode: Text.Wrap
                                    horizontalAlignment: Text.AlignLeft
                                }
                                Text {
                                    width: parent.width
                                    text: model.subtitle
                                    color: "#4A535E"
                                    font.family: Theme.fontFamily
                                    font.pointSize: 12.5 * 0.75
                                    horizontalAlignment: Text.AlignLeft
                                }
                            }
                            AppIcon {
                                name: sentLine.LayoutMirroring.enabled ? "chevron_left" : "chevron_right"
                                color: "#4A535E"
                            }
                        }
                    }
                }
                Grey { visible: sent.count === 0; text: L10n.assignmentSentEmpty }
                SectionTitle { Layout.fillWidth: true; Layout.topMargin: 10; title: L10n.resultsReceivedHeading }
                Repeater {
                    model: results
                    delegate: ResultRow {
                        required property int index
                        required property var model
                        objectName: "resultRow_" + index
                        Layout.fillWidth: true
                        percent: model.percent
                        learnerName: model.learnerName
                        subtitle: model.subtitle
                        onTapped: results.open(index)
                    }
                }
                Grey { visible: results.count === 0; text: L10n.resultsEmptyReceived }
                Grey { Layout.topMargin: 12; font.pixelSize: 12; text: L10n.shareEverythingInLink }
            }
        }
    }
}
