import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltrisa.App

// The progress tab: the streak and the counts as stat cards, what is known per muscle
// region, body region and species as bars, and the most missed items with their quiz.
Rectangle {
    id: page
    objectName: "progressPage"
    property string title
    property bool shown: true
    color: Theme.paper

    ProgressDashboardState { id: dash }

    component ProgressCard: AppCard {
        id: progressCard
        property string heading
        property alias model: rowRepeater.model
        default property alias footer: footerSlot.data
        implicitHeight: cardColumn.implicitHeight + 2 * padding
        ColumnLayout {
            id: cardColumn
            width: parent.width
            spacing: 12
            SectionTitle {
                Layout.fillWidth: true
                title: progressCard.heading
            }
            Repeater {
                id: rowRepeater
                delegate: ProgressRow {
                    required property var model
                    objectName: "progress_" + model.key
                    Layout.fillWidth: true
                    label: model.title
                    countText: model.countText
                    fraction: model.fraction
                }
            }
            Item {
                id: footerSlot
                Layout.fillWidth: true
                implicitHeight: childrenRect.height
                visible: children.length > 0
            }
        }
    }

    Flickable {
        id: flick
        objectName: "progress_list"
        anchors.fill: parent
        contentHeight: column.implicitHeight + 16 + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            width: Math.min(720, flick.width) - 40
            x: (flick.width - width) / 2
            y: 16
            spacing: 14

            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                Text {
                    objectName: "progress_title"
                    Layout.fillWidth: true
                    text: L10n.tabProgress
                    color: Theme.ink
                    font.family: Theme.fontFamily
                    font.pixelSize: 26
                    font.weight: 800
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                }
                AppIconButton {
                    objectName: "open_settings"
                    iconName: "settings"
                    tooltip: L10n.settingsTitle
                    onClicked: RootNavigator.pushRoute("settings")
                }
            }

            RowLayout {
                objectName: "progress_stats"
                Layout.fillWidth: true
                spacing: 10
                StatCard {
                    objectName: "stat_streak"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.fillHeight: true
                    icon: "local_fire_department"
                    value: String(dash.streak)
                    label: L10n.current.reviewDayStreak(dash.streak)
                }
                StatCard {
                    objectName: "stat_known"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.fillHeight: true
                    icon: "check_circle"
                    value: String(dash.knownCount)
                    label: L10n.reviewKnownLabel
                }
                StatCard {
                    objectName: "stat_tomorrow"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.fillHeight: true
                    icon: "event"
                    value: String(dash.dueTomorrow)
                    label: L10n.reviewDueTomorrow
                }
            }

            ProgressCard {
                objectName: "progress_muscles"
                Layout.fillWidth: true
                heading: L10n.learnMusclesByRegion
                model: dash.muscleRows
                Text {
                    width: parent.width
                    text: L10n.reviewKnownExplainer
                    color: "#4A535E"
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignLeft
                }
            }

            ProgressCard {
                objectName: "progress_bones"
                Layout.fillWidth: true
                heading: L10n.learnBonesByBodyPart
                model: dash.boneRows
            }

            ProgressCard {
                objectName: "progress_animals"
                visible: dash.animalsShown
                Layout.fillWidth: true
                heading: L10n.tourAnimals
                model: dash.animalRows
            }

            AppCard {
                objectName: "progress_missed"
                Layout.fillWidth: true
                implicitHeight: missedColumn.implicitHeight + 2 * padding
                ColumnLayout {
                    id: missedColumn
                    width: parent.width
                    spacing: 0
                    SectionTitle {
                        Layout.fillWidth: true
                        title: L10n.reviewTroubleSpots
                    }
                    Text {
                        objectName: "missed_none"
                        visible: dash.missed.count === 0
                        Layout.fillWidth: true
                        text: L10n.reviewTroubleSpotsEmpty
                        color: "#4A535E"
                        font.family: Theme.fontFamily
                        font.pixelSize: 13
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignLeft
                    }
                    Repeater {
                        model: dash.missed
                        delegate: Item {
                            id: missedRow
                            required property int index
                            required property var model
                            objectName: "missed_" + index
                            Layout.fillWidth: true
                            implicitHeight: Math.max(44, missedLine.implicitHeight + 12)
                            Accessible.role: Accessible.Button
                            Accessible.name: model.title + ", " + model.countText
                            RowLayout {
                                id: missedLine
                                anchors.left: parent.left
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 10
                                Text {
                                    Layout.fillWidth: true
                                    Layout.preferredWidth: 1
                                    text: missedRow.model.title
                                    color: "#15202B"
                                    font.family: Theme.fontFamily
                                    font.pixelSize: 14
                                    font.weight: 600
                                    wrapMode: Text.Wrap
                                    horizontalAlignment: Text.AlignLeft
                                }
                                Text {
                                    objectName: "missed_count"
                                    text: missedRow.model.countText
                                    color: "#B3261E"
                                    font.family: Theme.fontFamily
                                    font.pixelSize: 13
                                    font.weight: 600
                                }
                            }
                            MouseArea {
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                onClicked: dash.openMissed(missedRow.index)
                            }
                        }
                    }
                    Button {
                        id: drill
                        objectName: "missed_practise"
                        visible: dash.missed.count > 0
                        Layout.fillWidth: true
                        Layout.topMargin: 10
                        implicitHeight: 50
                        text: L10n.current.reviewDrillNow(dash.missed.count)
                        onClicked: dash.practiseMissed()
                        contentItem: Text {
                            text: drill.text
                            color: "#FFFFFF"
                            font.family: Theme.fontFamily
                            font.pixelSize: 15
                            font.weight: 700
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            wrapMode: Text.Wrap
                        }
                        background: Rectangle {
                            radius: 14
                            color: drill.down ? "#2A3644" : "#15202B"
                        }
                    }
                }
            }
        }
    }
}
