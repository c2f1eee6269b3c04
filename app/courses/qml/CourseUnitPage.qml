import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltrisa.App

// One unit of a course: its progress, a quiz over what can be asked on the model, and one
// section per topic with its lessons, notes and entries.
Rectangle {
    id: page
    objectName: "courseUnitPage"
    color: Theme.paper
    property string courseId
    property string unitId
    signal closed(var result)
    Keys.onEscapePressed: page.closed(undefined)

    CourseUnitState { id: state; courseId: page.courseId; unitId: page.unitId }
    // Rows of a repeater reach the state through the page: inside a row "state" is the row's own property.
    function openEntry(row) { state.openEntry(row) }

    function modeLabel(m) {
        return m === "find" ? L10n.quizModeFindIt : (m === "type" ? L10n.quizModeTypeIt : L10n.quizModeNameIt)
    }

    CoursePageBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        title: state.courseTitle
        onBack: page.closed(undefined)
    }
    AnimalContentGate {
        id: gate
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        courseId: page.courseId
        // The animal entries exist once their content has loaded.
        onOpenChanged: if (open) state.rebuild()
    }
    MaxWidthBox {
        visible: gate.open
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
                    objectName: "unit_title"
                    Layout.fillWidth: true
                    text: state.title
                    color: Theme.ink
                    font.family: Theme.fontFamily
                    font.pixelSize: 22
                    font.weight: 700
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignLeft
                }
                CourseProgressBar {
                    Layout.fillWidth: true
                    value: state.progress
                    text: state.progressText
                }
                SegmentedChoice {
                    objectName: "unit_modes"
                    Layout.fillWidth: true
                    visible: state.canPlay
                    values: state.modes
                    labels: state.modes.map(m => page.modeLabel(m))
                    selected: state.mode
                    onActivated: value => state.mode = value
                }
                PrimaryButton {
                    objectName: "unit_play"
                    Layout.fillWidth: true
                    visible: state.canPlay
                    text: L10n.courseStudyUnit
                    onClicked: state.playQuiz()
                }
                Text {
                    objectName: "unit_quiz_scope"
                    Layout.fillWidth: true
                    text: state.quizScopeText
                    color: "#4A535E"
                    font.family: Theme.fontFamily
                    font.pixelSize: state.quizCount > 0 ? 12 : 13
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignLeft
                }
                TextButton {
                    objectName: "unit_build_quiz"
                    visible: state.canBuildQuiz
                    text: L10n.courseBuildQuiz
                    onClicked: state.openQuizSetup()
                }
                TextButton {
                    objectName: "unit_assign"
                    visible: state.canAssign
                    text: L10n.courseAssignUnit
                    onClicked: state.shareAsAssignment()
                }
                Repeater {
                    model: state
                    delegate: Loader {
                        id: rowLoader
                        required property int index
                        required property var model
                        Layout.fillWidth: true
                        Layout.topMargin: model.kind === "topic" ? 14 : 0
                        sourceComponent: model.kind === "topic" ? topicRow
                                       : model.kind === "lesson" ? lessonRow
                                       : model.kind === "entry" ? entryRow : noteRow
                        Component {
                            id: topicRow
                            RowLayout {
                                spacing: 8
                                Text {
                                    Layout.fillWidth: true
                                    text: model.title
                                    color: Theme.ink
                                    font.family: Theme.fontFamily
                                    font.pixelSize: 16
                                    font.weight: 700
                                    wrapMode: Text.Wrap
                                    Accessible.role: Accessible.Heading
                                    horizontalAlignment: Text.AlignLeft
                                }
                                AppIcon {
                                    visible: model.done
                                    name: "check_circle"
                                    color: "#1E3A6C"
                                    Accessible.name: model.doneLabel
                                }
                                Text {
                                    visible: !model.done && model.text.length > 0
                                    text: model.text
                                    color: "#4A535E"
                                    font.family: Theme.fontFamily
                                    font.pixelSize: 13
                                }
                            }
                        }
                        Component {
                            id: noteRow
                            RowLayout {
                                spacing: 6
                                AppIcon {
                                    visible: model.kind === "note"
                                    Layout.alignment: Qt.AlignTop
                                    name: "info"
                                    size: 16
                                    color: "#4A535E"
                                }
                                Text {
                                    Layout.fillWidth: true
                                    text: model.text
                                    color: "#4A535E"
                                    font.family: Theme.fontFamily
                                    font.pixelSize: 13
                                    wrapMode: Text.Wrap
                                    horizontalAlignment: Text.AlignLeft
                                }
                            }
                        }
                        Component {
                            id: lessonRow
                            Rectangle {
                                id: lesson
                                property bool expanded: false
                                objectName: "unit_lesson_" + rowLoader.index
                                radius: 14
                                color: "#FFF4CC"
                                implicitHeight: lessonColumn.implicitHeight + 24
                                Column {
                                    id: lessonColumn
                                    x: 14
                                    y: 12
                                    width: parent.width - 28
                                    spacing: 8
                                    RowLayout {
                                        width: parent.width
                                        spacing: 10
                                        AppIcon { name: "menu_book"; color: "#142A52" }
                                        Column {
                                            Layout.fillWidth: true
                                            Text {
                                                width: parent.width
                                                text: model.title
                                                color: Theme.ink
                                                font.family: Theme.fontFamily
                                                font.pixelSize: 15
                                                font.weight: 600
                                                wrapMode: Text.Wrap
                                                horizontalAlignment: Text.AlignLeft
                                            }
                                            Text {
                                                width: parent.width
                                                text: model.subtitle
                                                color: "#4A535E"
                                                font.family: Theme.fontFamily
                                                font.pixelSize: 12
                                                horizontalAlignment: Text.AlignLeft
                                            }
                                        }
                                        AppIcon { name: lesson.expanded ? "expand_less" : "expand_more"; color: "#4A535E" }
                                    }
                                    Text {
                                        visible: lesson.expanded
                                        width: parent.width
                                        text: model.text
                                        color: Theme.ink
                                        font.family: Theme.fontFamily
                                        font.pixelSize: 14
                                        lineHeight: 1.4
                                        wrapMode: Text.Wrap
                                        horizontalAlignment: Text.AlignLeft
                                    }
                                }
                                MouseArea {
                                    anchors.fill: parent
                                    cursorShape: Qt.PointingHandCursor
                                    onClicked: lesson.expanded = !lesson.expanded
                                }
                            }
                        }
                        Component {
                            id: entryRow
                            Rectangle {
                                objectName: "unit_entry_" + model.itemKey
                                color: "#FFFFFF"
                                border.color: "#E3DFD6"
                                border.width: 1
                                radius: model.first || model.last ? 14 : 0
                                implicitHeight: Math.max(52, entryContent.implicitHeight + 20)
                                Accessible.role: Accessible.Button
                                Accessible.name: model.title
                                Rectangle {
                                    visible: !model.first
                                    width: parent.width; height: 1; color: "#EEEAE2"
                                }
                                RowLayout {
                                    id: entryContent
                                    anchors.left: parent.left
                                    anchors.right: parent.right
                                    anchors.verticalCenter: parent.verticalCenter
                                    anchors.leftMargin: 14
                                    anchors.rightMargin: 10
                                    spacing: 12
                                    AppIcon { name: model.icon; color: "#1E3A6C"; size: 20 }
                                    Column {
                                        Layout.fillWidth: true
                                        spacing: 2
                                        Text {
                                            width: parent.width
                                            text: model.title
                                            color: Theme.ink
                                            font.family: Theme.fontFamily
                                            font.pixelSize: 15
                                            wrapMode: Text.Wrap
                                            horizontalAlignment: Text.AlignLeft
                                        }
                                        Text {
                                            width: parent.width
                                            text: model.subtitle
                                            color: "#4A535E"
                                            font.family: Theme.fontFamily
                                            font.pixelSize: 12
                                            horizontalAlignment: Text.AlignLeft
                                        }
                                    }
                                    AppIcon {
                                        objectName: "unit_entry_done"
                                        visible: model.done
                                        name: "check"
                                        color: "#1E3A6C"
                                        Accessible.name: model.doneLabel
                                    }
                                    AppIcon {
                                        name: page.LayoutMirroring.enabled ? "chevron_left" : "chevron_right"
                                        color: "#4A535E"
                                    }
                                }
                                MouseArea {
                                    anchors.fill: parent
                                    cursorShape: Qt.PointingHandCursor
                                    onClicked: page.openEntry(rowLoader.index)
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
