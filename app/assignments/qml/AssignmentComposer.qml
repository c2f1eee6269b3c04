import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltrisa.App

// Builds an assignment: title, message, the teacher's name, a due date, how to ask, and
// what to study (a course unit or hand-picked items); creating it stores it among the sent
// ones and opens its share page.
Rectangle {
    id: page
    objectName: "assignmentComposer"
    color: Theme.paper
    property var items: []
    property string title
    property string mode: "name"
    property string source
    signal closed(var result)
    Keys.onEscapePressed: page.closed(undefined)

    AssignmentComposerState {
        id: composer
        items: page.items
        title: page.title
        mode: page.mode
        source: page.source
        onTitleReplaced: text => titleField.text = text
        onCreated: page.closed(undefined)
    }

    component Label: Text {
        Layout.fillWidth: true
        color: Theme.ink
        font.family: Theme.fontFamily
        font.pixelSize: 16
        font.weight: 700
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignLeft
    }

    CoursePageBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        title: L10n.assignmentCreate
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
                spacing: 12
                Text {
                    Layout.fillWidth: true
                    text: L10n.assignmentComposerIntro
                    color: "#4A535E"
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignLeft
                }
                AppTextField {
                    id: titleField
                    objectName: "composerTitle"
                    Layout.fillWidth: true
                    label: L10n.assignmentTitleLabel
                    placeholderText: L10n.assignmentTitleHint
                    maximumLength: 80
                    text: page.title
                    onTextChanged: composer.title = text
                }
                AppTextArea {
                    objectName: "composerMessage"
                    Layout.fillWidth: true
                    label: L10n.shareMessageOptional
                    placeholderText: L10n.assignmentMessageHint
                    onTextChanged: {
                        if (text.length > 300) text = text.substring(0, 300)
                        composer.message = text
                    }
                }
                AppTextField {
                    objectName: "composerName"
                    Layout.fillWidth: true
                    label: L10n.assignmentTeacherNameLabel
                    placeholderText: L10n.assignmentTeacherNameHint
                    maximumLength: 60
                    text: composer.sender
                    onTextChanged: composer.sender = text
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    Text {
                        objectName: "composerDue"
                        Layout.fillWidth: true
                        text: composer.dueText
                        color: Theme.ink
                        font.family: Theme.fontFamily
                        font.pixelSize: 14
                        horizontalAlignment: Text.AlignLeft
                    }
                    AppIconButton {
                        objectName: "composerClearDue"
                        visible: composer.hasDue
                        iconName: "close"
                        tooltip: L10n.assignmentRemoveDueDate
                        onClicked: composer.clearDue()
                    }
                    OutlinedButton {
                        objectName: "composerDueButton"
                        fullWidth: false
                        text: L10n.assignmentDueDateButton
                        onClicked: composer.pickDueDate()
                    }
                }
                Label { text: L10n.assignmentHowToAsk; Layout.topMargin: 6 }
                Flow {
                    Layout.fillWidth: true
                    spacing: 8
                    Repeater {
                        model: [["name", L10n.quizModeNameIt], ["find", L10n.quizModeFindIt], ["type", L10n.assignmentModeTypeIt]]
                        delegate: Rectangle {
                            required property var modelData
                            readonly property bool current: composer.mode === modelData[0]
                            objectName: "composerMode_" + modelData[0]
                            width: chip.implicitWidth + 32
                            height: 38
                            radius: 19
                            color: current ? "#15202B" : "#FFFFFF"
                            border.width: current ? 0 : 1
                            border.color: "#E3DFD6"
                            Accessible.role: Accessible.RadioButton
                            Accessible.name: modelData[1]
                            Accessible.checked: current
                            Text {
                                id: chip
                                anchors.centerIn: parent
                                text: parent.modelData[1]
                                color: parent.current ? "#FFFFFF" : "#15202B"
                                font.family: Theme.fontFamily
                                font.pixelSize: 14
                                font.weight: 600
                            }
                            MouseArea {
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                onClicked: composer.mode = parent.modelData[0]
                            }
                        }
                    }
                }
                Label { text: L10n.assignmentWhatToStudy; Layout.topMargin: 6 }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 10
                    OutlinedButton {
                        objectName: "composerCourseUnit"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        fullWidth: false
                        text: L10n.assignmentCourseUnit
                        onClicked: composer.pickChapter()
                    }
                    OutlinedButton {
                        objectName: "composerPickItems"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        fullWidth: false
                        text: L10n.assignmentPickItems
                        onClicked: composer.pickItems()
                    }
                }
                Text {
                    objectName: "composerCount"
                    Layout.fillWidth: true
                    text: composer.countText
                    color: Theme.ink
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                    font.weight: 600
                    horizontalAlignment: Text.AlignLeft
                }
                Text {
                    objectName: "composerPreview"
                    Layout.fillWidth: true
                    visible: composer.itemCount > 0
                    text: composer.previewText
                    color: "#4A535E"
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignLeft
                }
                PrimaryButton {
                    objectName: "composerCreate"
                    Layout.fillWidth: true
                    Layout.topMargin: 6
                    enabled: composer.canCreate
                    text: L10n.assignmentCreateAndShare
                    onClicked: composer.create()
                }
                Text {
                    Layout.fillWidth: true
                    text: L10n.shareEverythingInLink
                    color: "#4A535E"
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignLeft
                }
            }
        }
    }
}
