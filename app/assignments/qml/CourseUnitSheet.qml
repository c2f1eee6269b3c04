import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltrisa.App

// Picks a course unit for an assignment: each course's units with their quiz item count;
// a unit without quiz items cannot be chosen.
Rectangle {
    id: page
    objectName: "courseUnitSheet"
    color: Theme.paper
    signal closed(var result)
    Keys.onEscapePressed: page.closed(undefined)

    CourseUnitChoiceModel { id: units }

    CoursePageBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        title: L10n.assignmentCourseUnit
        onBack: page.closed(undefined)
    }
    MaxWidthBox {
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        maxWidth: 720
        ListView {
            id: list
            anchors.fill: parent
            anchors.leftMargin: 20
            anchors.rightMargin: 20
            clip: true
            model: units
            spacing: 4
            ScrollBar.vertical: ScrollBar {}
            delegate: Loader {
                id: rowLoader
                required property int index
                required property var model
                width: list.width
                sourceComponent: model.kind === "course" ? courseHeading : unitRow
                Component {
                    id: courseHeading
                    Text {
                        topPadding: 14
                        bottomPadding: 4
                        text: rowLoader.model.title
                        color: Theme.ink
                        font.family: Theme.fontFamily
                        font.pixelSize: 14
                        font.weight: 700
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignLeft
                    }
                }
                Component {
                    id: unitRow
                    AppCard {
                        objectName: "unitChoice_" + rowLoader.model.course + "_" + rowLoader.model.unit
                        tappable: rowLoader.model.usable
                        opacity: rowLoader.model.usable ? 1 : 0.45
                        padding: 12
                        implicitHeight: unitLine.implicitHeight + 2 * padding
                        onTapped: {
                            units.choose(rowLoader.index)
                            page.closed(undefined)
                        }
                        RowLayout {
                            id: unitLine
                            width: parent.width
                            Text {
                                Layout.fillWidth: true
                                text: rowLoader.model.title
                                color: Theme.ink
                                font.family: Theme.fontFamily
                                font.pixelSize: 14
                                wrapMode: Text.Wrap
                                horizontalAlignment: Text.AlignLeft
                            }
                            Text {
                                text: rowLoader.model.subtitle
                                color: "#4A535E"
                                font.family: Theme.fontFamily
                                font.pointSize: 12.5 * 0.75
                            }
                        }
                    }
                }
            }
        }
    }
}
