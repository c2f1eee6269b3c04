import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltrisa.App

// The home tab: the title with settings, the search entry, the cards that concern today,
// the last muscle, bookmarks and pins, and the muscles by body region and by movement. In a
// wide window the chosen muscle's page stays beside the list.
Rectangle {
    id: page
    objectName: "todayPage"
    color: Theme.paper
    property string title
    property bool shown: true
    readonly property bool wide: today.isWide(width)

    TodayPageState { id: today }

    component LimbHeader: Text {
        color: "#5A6170"
        font.family: Theme.fontFamily
        font.pixelSize: 12
        font.weight: 700
        font.letterSpacing: page.LayoutMirroring.enabled ? 0 : 0.6  // none for joined scripts
        horizontalAlignment: Text.AlignLeft
    }

    Component {
        id: listBody
        Flickable {
            id: flick
            objectName: "today_list"
            contentHeight: column.implicitHeight + 44
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            ColumnLayout {
                id: column
                x: 20
                y: 12
                width: flick.width - 40
                spacing: 0

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 10
                    Item {
                        implicitWidth: 30
                        implicitHeight: 30
                        LogoMark { size: 30 }
                    }
                    Text {
                        objectName: "today_title"
                        Layout.fillWidth: true
                        text: "Veltrisa"
                        color: Theme.ink
                        font.family: Theme.fontFamily
                        font.pixelSize: 26
                        font.weight: 800
                        font.letterSpacing: -0.3
                        horizontalAlignment: Text.AlignLeft
                    }
                    AppIconButton {
                        objectName: "open_settings"
                        iconName: "settings"
                        tooltip: L10n.settingsTitle
                        onClicked: today.openSettings()
                    }
                }

                AppCard {
                    objectName: "today_search"
                    Layout.fillWidth: true
                    Layout.topMargin: 16
                    tappable: true
                    Accessible.role: Accessible.Button
                    Accessible.name: L10n.atlasSearchMuscles
                    implicitHeight: searchRow.implicitHeight + 2 * padding
                    onTapped: today.openSearch()
                    RowLayout {
                        id: searchRow
                        width: parent.width
                        spacing: 10
                        AppIcon { name: "search"; size: 20; color: "#9AA1B5" }
                        Text {
                            Layout.fillWidth: true
                            text: L10n.atlasSearchMusclesBonesNerves
                            color: "#9AA1B5"
                            font.family: Theme.fontFamily
                            font.pixelSize: 15
                            elide: Text.ElideRight
                            horizontalAlignment: Text.AlignLeft
                        }
                    }
                }

                CourseStrip {
                    Layout.fillWidth: true
                }

                ReviewDueCard {
                    objectName: "today_review"
                    visible: today.learnerWithGoal
                    Layout.fillWidth: true
                    Layout.topMargin: 16
                    line: L10n.reviewDueCount(today.reviewCount)
                    onTapped: today.openLearnTab()
                }

                ExplainTipsCard {
                    objectName: "today_explain"
                    visible: today.explainTips
                    Layout.fillWidth: true
                    Layout.topMargin: 22
                }

                AppCard {
                    objectName: "today_last"
                    visible: today.lastMuscleId.length > 0
                    Layout.fillWidth: true
                    Layout.topMargin: 16
                    tappable: true
                    implicitHeight: lastRow.implicitHeight + 2 * padding
                    onTapped: today.openLastMuscle(page.wide)
                    RowLayout {
                        id: lastRow
                        width: parent.width
                        Column {
                            Layout.fillWidth: true
                            spacing: 3
                            Text {
                                width: parent.width
                                text: L10n.todayContinueExploring
                                color: "#5A6170"
                                font.family: Theme.fontFamily
                                font.pixelSize: 12
                                font.weight: 600
                                horizontalAlignment: Text.AlignLeft
                            }
                            Text {
                                width: parent.width
                                text: today.lastMuscleTitle
                                color: "#15202B"
                                font.family: Theme.fontFamily
                                font.pixelSize: 16
                                font.weight: 700
                                elide: Text.ElideRight
                                horizontalAlignment: Text.AlignLeft
                            }
                            Text {
                                width: parent.width
                                text: today.lastMuscleSubtitle
                                color: "#5A6170"
                                font.family: Theme.fontFamily
                                font.pixelSize: 13
                                elide: Text.ElideRight
                                horizontalAlignment: Text.AlignLeft
                            }
                        }
                        AppIcon { name: page.LayoutMirroring.enabled ? "chevron_left" : "chevron_right"; color: "#9AA1B5" }
                    }
                }

                SectionTitle {
                    objectName: "today_bookmarks"
                    visible: today.bookmarksShown
                    Layout.fillWidth: true
                    Layout.topMargin: 22
                    title: L10n.todayBookmarks
                }
                Flow {
                    visible: today.bookmarksShown
                    Layout.fillWidth: true
                    spacing: 8
                    Repeater {
                        model: today.bookmarks
                        delegate: PillButton {
                            required property var modelData
                            required property int index
                            objectName: "bookmark_" + modelData.itemId
                            label: modelData.label
                            backgroundColor: "#FFFFFF"
                            textColor: "#15202B"
                            onClicked: today.openBookmark(index, page.wide)
                        }
                    }
                }

                SectionTitle {
                    visible: today.pins.length > 0
                    Layout.fillWidth: true
                    Layout.topMargin: 22
                    title: L10n.pinsTitle
                }
                Flow {
                    visible: today.pins.length > 0
                    Layout.fillWidth: true
                    spacing: 8
                    Repeater {
                        model: today.pins
                        delegate: PinChip {
                            required property var modelData
                            objectName: "pin_" + modelData.id
                            text: modelData.label
                            onTapped: today.openPin(modelData.id)
                        }
                    }
                }

                ReviewDueCard {
                    objectName: "today_review_shortcut"
                    visible: today.reviewShortcut
                    Layout.fillWidth: true
                    Layout.topMargin: 22
                    title: L10n.tipReviewWhenYouLike
                    line: L10n.tipCardsReady(today.reviewCount)
                    onTapped: today.openLearnTab()
                }
                StudyPlanBanner {
                    objectName: "today_plan"
                    visible: today.planOffer
                    dismissible: true
                    Layout.fillWidth: true
                    Layout.topMargin: 22
                    onDismissed: today.hidePlanOffer()
                    onStartRequested: today.openStudyPlan()
                }

                SectionTitle {
                    Layout.fillWidth: true
                    Layout.topMargin: 22
                    title: L10n.todayExploreByRegion
                    trailing: TextButton {
                        objectName: "today_atlas"
                        text: L10n.atlasShortcut
                        onClicked: today.openAtlasTab()
                    }
                }
                Repeater {
                    model: today.limbs
                    delegate: ColumnLayout {
                        required property var modelData
                        Layout.fillWidth: true
                        Layout.bottomMargin: 10
                        spacing: 8
                        LimbHeader { Layout.topMargin: 4; text: modelData.label }
                        // A positioner, not a grid layout: the cards are rebuilt when the
                        // language changes, and a layout can still hold a card just deleted.
                        Grid {
                            id: regionGrid
                            Layout.fillWidth: true
                            columns: 2
                            columnSpacing: 10
                            rowSpacing: 10
                            Repeater {
                                model: modelData.regions
                                delegate: AppCard {
                                    required property var modelData
                                    objectName: "region_" + modelData.id
                                    width: (regionGrid.width - regionGrid.columnSpacing) / 2
                                    tappable: true
                                    padding: 14
                                    implicitHeight: regionColumn.implicitHeight + 2 * padding
                                    Accessible.role: Accessible.Button
                                    Accessible.name: modelData.name
                                    onTapped: today.openRegion(modelData.id)
                                    Column {
                                        id: regionColumn
                                        width: parent.width
                                        spacing: 2
                                        Text {
                                            width: parent.width
                                            text: modelData.name
                                            color: "#15202B"
                                            font.family: Theme.fontFamily
                                            font.pixelSize: 14
                                            font.weight: 700
                                            elide: Text.ElideRight
                                            horizontalAlignment: Text.AlignLeft
                                        }
                                        Text {
                                            width: parent.width
                                            text: modelData.countText
                                            color: "#5A6170"
                                            font.family: Theme.fontFamily
                                            font.pixelSize: 12
                                            horizontalAlignment: Text.AlignLeft
                                        }
                                    }
                                }
                            }
                        }
                    }
                }

                SectionTitle {
                    Layout.fillWidth: true
                    Layout.topMargin: 12
                    title: L10n.todayExploreByMovement
                }
                Repeater {
                    model: today.limbs
                    delegate: ColumnLayout {
                        required property var modelData
                        Layout.fillWidth: true
                        Layout.bottomMargin: 10
                        spacing: 8
                        LimbHeader { text: modelData.label }
                        Flow {
                            Layout.fillWidth: true
                            spacing: 8
                            Repeater {
                                model: modelData.movements
                                delegate: PillButton {
                                    required property var modelData
                                    objectName: "movement_" + modelData.id
                                    label: modelData.name
                                    backgroundColor: "#E4EAF5"
                                    textColor: "#142A52"
                                    onClicked: today.openMovement(modelData.id)
                                }
                            }
                        }
                    }
                }

                Text {
                    Layout.fillWidth: true
                    Layout.topMargin: 12
                    text: L10n.todayMusclesCoverage
                    color: "#5A6170"
                    font: Theme.font("bodySmall")
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignLeft
                }
            }
        }
    }

    Loader {
        anchors.fill: parent
        sourceComponent: page.wide ? splitBody : listBody
    }
    Component {
        id: splitBody
        SplitPane {
            sideWidth: 520
            side: listBody
            main: Component {
                MuscleDetailPane { muscleId: today.selectedMuscle; hint: L10n.todayOpenMuscleHint }
            }
        }
    }
}
