import QtQuick
import QtQuick.Controls.Basic
import Veltrisa.App

// Finds muscles, bones, structures, close-up structures, animal structures and conditions
// as the user types; in a wide window the chosen muscle's page stays beside the results.
Rectangle {
    id: page
    objectName: "searchPage"
    color: Theme.paper
    signal closed()
    readonly property bool wide: results.isWide(width)
    Keys.onEscapePressed: page.closed()

    SearchModel { id: results }

    Rectangle {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        height: 64
        color: Theme.paper
        AppIconButton {
            id: back
            objectName: "search_back"
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            iconName: page.LayoutMirroring.enabled ? "arrow_forward" : "arrow_back"
            tooltip: L10n.commonBack
            onClicked: page.closed()
        }
        TextField {
            id: field
            objectName: "search_field"
            anchors.left: back.right
            anchors.leftMargin: 12
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            placeholderText: L10n.atlasSearchTryExamples
            placeholderTextColor: "#9AA1B5"
            font.family: Theme.fontFamily
            font.pixelSize: 17
            color: Theme.ink
            background: Item {}
            inputMethodHints: Qt.ImhNoPredictiveText
            EnterKey.type: Qt.EnterKeySearch
            focus: true
            onTextChanged: results.query = text
            Component.onCompleted: forceActiveFocus()
        }
    }

    Component {
        id: resultList
        Item {
            ListView {
                id: list
                objectName: "search_results"
                anchors.fill: parent
                clip: true
                model: results
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                // New results start at the top.
                Connections {
                    target: results
                    function onQueryChanged() { list.positionViewAtBeginning() }
                }
                delegate: Loader {
                    id: rowLoader
                    required property int index
                    required property string rowKind
                    required property string title
                    required property string subtitle
                    required property string category
                    required property string itemId
                    required property bool selected
                    width: ListView.view.width
                    sourceComponent: rowKind === "header" ? headerRow : entryRow
                    Component {
                        id: headerRow
                        Item {
                            implicitHeight: 40
                            Text {
                                anchors.left: parent.left
                                anchors.leftMargin: 16
                                anchors.right: parent.right
                                anchors.bottom: parent.bottom
                                anchors.bottomMargin: 6
                                text: rowLoader.title
                                color: "#5A6170"
                                font.family: Theme.fontFamily
                                font.pixelSize: 12
                                font.weight: 700
                                // Joined scripts take no letter spacing.
                                font.letterSpacing: page.LayoutMirroring.enabled ? 0 : 0.6
                                horizontalAlignment: Text.AlignLeft
                            }
                        }
                    }
                    Component {
                        id: entryRow
                        EntryRow {
                            objectName: "result_" + rowLoader.category + "_" + rowLoader.itemId
                            title: rowLoader.title
                            subtitle: rowLoader.subtitle
                            selected: page.wide && rowLoader.selected
                            topRule: rowLoader.index > 0
                            onClicked: results.activate(rowLoader.index, page.wide)
                        }
                    }
                }
            }
            Text {
                objectName: "search_nothing"
                anchors.centerIn: parent
                visible: results.nothingMatches
                text: L10n.searchNothingMatches
                color: "#5A6170"
                font.family: Theme.fontFamily
                font.pixelSize: 15
            }
        }
    }

    Loader {
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        sourceComponent: page.wide ? splitBody : resultList
    }
    Component {
        id: splitBody
        SplitPane {
            sideWidth: 400
            side: resultList
            main: Component {
                MuscleDetailPane { muscleId: results.selectedMuscle }
            }
        }
    }
}
