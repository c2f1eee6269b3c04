import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veltrisa.App

// One received assignment: the teacher's message, progress, the last run, the play button
// (a tracked quiz attempt), sending the results, its items with their state, and deleting.
Rectangle {
    id: page
    objectName: "receivedAssignmentPage"
    color: Theme.paper
    property string assignmentId
    signal closed(var result)
    Keys.onEscapePressed: page.closed(undefined)

    ReceivedAssignmentState {
        id: state
        assignmentId: page.assignmentId
        onSendOffered: nameDialog.open()
    }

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
        title: state.exists ? L10n.assignmentPageTitle : ""
        onBack: page.closed(undefined)
        AppIconButton {
            objectName: "receivedDelete"
            parent: bar
            visible: state.exists
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            iconName: "delete_outline"
            tooltip: L10n.commonDelete
            onClicked: deleteDialog.open()
        }
    }
    Text {
        objectName: "receivedGone"
        visible: !state.exists
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 480)
        text: L10n.assignmentRemoved
        color: "#4A535E"
        font.family: Theme.fontFamily
        font.pixelSize: 15
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
    }
    MaxWidthBox {
        visible: state.exists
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
                    objectName: "receivedTitle"
                    Layout.fillWidth: true
                    text: state.title
                    color: Theme.ink
                    font.family: Theme.fontFamily
                    font.pixelSize: 22
                    font.weight: 700
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignLeft
                }
                Grey { objectName: "receivedInfo"; text: state.infoLine }
                AppCard {
                    visible: state.message.length > 0
                    Layout.fillWidth: true
                    implicitHeight: messageText.implicitHeight + 2 * padding
                    Text {
                        id: messageText
                        width: parent.width
                        text: state.message
                        color: Theme.ink
                        font.family: Theme.fontFamily
                        font.pixelSize: 14
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignLeft
                    }
                }
                Text {
                    objectName: "receivedProgress"
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    text: state.progressText
                    color: Theme.ink
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                    font.weight: 600
                    horizontalAlignment: Text.AlignLeft
                }
                Rectangle {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 8
                    radius: 4
                    color: "#E3DFD6"
                    Rectangle {
                        width: parent.width * state.progress
                        height: parent.height
                        radius: 4
                        color: "#1E3A6C"
                        x: page.LayoutMirroring.enabled ? parent.width - width : 0
                    }
                }
                Grey { objectName: "receivedLastRun"; visible: state.hasAttempt; text: state.lastRunText }
                PrimaryButton {
                    objectName: "receivedPlay"
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    enabled: state.canPlay
                    text: "▶  " + state.playLabel
                    onClicked: state.play()
                }
                Grey { objectName: "receivedMissing"; visible: state.missingCount > 0; text: state.missingText }
                OutlinedButton {
                    objectName: "receivedSend"
                    visible: state.hasAttempt
                    Layout.fillWidth: true
                    text: L10n.resultsSendToTeacher
                    onClicked: nameDialog.open()
                }
                SectionTitle { Layout.fillWidth: true; Layout.topMargin: 12; title: L10n.assignmentItems }
                Repeater {
                    model: state.items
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
        objectName: "receivedDeleteDialog"
        message: L10n.assignmentRemoveFromDeviceConfirm
        onConfirmed: {
            state.remove()
            page.closed(undefined)
        }
    }

    // Asks for the learner's name before the results go out.
    Dialog {
        id: nameDialog
        objectName: "resultsNameDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        width: Math.min(460, parent ? parent.width - 48 : 460)
        padding: 24
        background: Rectangle { color: Theme.white; radius: 26 }
        onAboutToShow: nameField.text = state.lastLearnerName
        header: Text {
            text: L10n.resultsSendToTeacher
            font: Theme.font("titleLarge")
            color: Theme.ink
            leftPadding: 24; rightPadding: 24; topPadding: 24
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
        }
        contentItem: ColumnLayout {
            spacing: 14
            Text {
                Layout.fillWidth: true
                text: L10n.resultsSendExplanation
                color: "#4A535E"
                font: Theme.font("bodyMedium")
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }
            AppTextField {
                id: nameField
                objectName: "resultsNameField"
                Layout.fillWidth: true
                label: L10n.resultsNameLabel
                placeholderText: L10n.resultsNameHint
                maximumLength: 60
            }
        }
        footer: RowLayout {
            spacing: 8
            Item { Layout.fillWidth: true }
            TextButton { text: L10n.actionCancel; onClicked: nameDialog.reject() }
            PrimaryButton {
                objectName: "resultsNameContinue"
                fullWidth: false
                text: L10n.shareContinue
                onClicked: {
                    nameDialog.accept()
                    state.sendResults(nameField.text)
                }
            }
            Item { Layout.preferredWidth: 16 }
        }
    }
}
