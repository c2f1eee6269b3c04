import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltrisa.App

// The quizzes of one species: the mode, the species review, and one quiz per body system.
Rectangle {
    id: page
    objectName: "speciesQuizPage"
    color: Theme.paper
    // The species' id and the learn tab's mode when the page was opened.
    property string species
    property var mode: 0
    signal closed(var result)
    Keys.onEscapePressed: page.closed(undefined)

    SpeciesQuizState {
        id: quiz
        species: page.species
    }
    Component.onCompleted: {
        const modes = ["name", "find", "type"]
        quiz.mode = typeof page.mode === "string" ? Math.max(0, modes.indexOf(page.mode)) : Number(page.mode)
    }

    CoursePageBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        title: quiz.title
        onBack: page.closed(undefined)
    }
    Flickable {
        id: flick
        objectName: "species_list"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentHeight: column.implicitHeight + 8 + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            width: Math.min(720, flick.width) - 40
            x: (flick.width - width) / 2
            y: 8
            spacing: 12

            QuizStartCard {
                objectName: "species_start"
                Layout.fillWidth: true
                mode: quiz.mode
                modes: [0, 1]
                kind: "structure"
                onModeChosen: (m) => quiz.mode = m
            }

            AppCard {
                objectName: "species_review"
                Layout.fillWidth: true
                tappable: quiz.reviewCount > 0 && quiz.quizOpens
                implicitHeight: reviewRow.implicitHeight + 2 * padding
                Accessible.role: Accessible.Button
                Accessible.name: quiz.reviewTitle + ", " + quiz.reviewLine
                onTapped: quiz.openReview()
                RowLayout {
                    id: reviewRow
                    width: parent.width
                    spacing: 12
                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        spacing: 3
                        Text {
                            Layout.fillWidth: true
                            text: quiz.reviewTitle
                            color: "#15202B"
                            font.family: Theme.fontFamily
                            font.pixelSize: 16
                            font.weight: 700
                            wrapMode: Text.Wrap
                            horizontalAlignment: Text.AlignLeft
                        }
                        Text {
                            objectName: "species_review_line"
                            Layout.fillWidth: true
                            text: quiz.reviewLine
                            color: "#4A535E"
                            font.family: Theme.fontFamily
                            font.pixelSize: 13
                            wrapMode: Text.Wrap
                            horizontalAlignment: Text.AlignLeft
                        }
                    }
                    AppIcon {
                        visible: quiz.reviewCount > 0 && quiz.quizOpens
                        name: "play_circle"
                        size: 36
                        color: "#1E3A6C"
                    }
                }
            }

            SectionTitle {
                Layout.fillWidth: true
                Layout.topMargin: 10
                title: L10n.learnPractiseSystem
            }
            Repeater {
                model: quiz.rows
                delegate: QuizTopicRow {
                    required property int index
                    required property var model
                    objectName: "systemRow_" + model.key
                    Layout.fillWidth: true
                    title: model.title
                    count: model.countText
                    opens: quiz.quizOpens
                    onTapped: quiz.openRow(index)
                }
            }
            Text {
                Layout.fillWidth: true
                Layout.topMargin: 6
                text: L10n.quizShownStructuresOnly
                color: "#4A535E"
                font.family: Theme.fontFamily
                font.pixelSize: 12
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }
        }
    }
}
