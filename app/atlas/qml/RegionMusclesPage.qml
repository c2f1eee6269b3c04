import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltrisa.App

// The muscles of one body region, what each does and whether it is known, with a quiz over
// the whole region; in a wide window the chosen muscle's page stays beside the list.
Rectangle {
    id: page
    objectName: "regionMusclesPage"
    color: Theme.paper
    property string regionId
    signal closed()
    readonly property bool wide: width >= 900
    Keys.onEscapePressed: page.closed()

    RegionMusclesModel { id: muscles; regionId: page.regionId }

    TopBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        title: ""
        color: Theme.paper
        RowLayout {
            parent: bar
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            spacing: 12
            AppIconButton {
                objectName: "regionpage_back"
                iconName: page.LayoutMirroring.enabled ? "arrow_forward" : "arrow_back"
                tooltip: L10n.commonBack
                onClicked: page.closed()
            }
            Text {
                objectName: "regionpage_title"
                Layout.fillWidth: true
                text: muscles.regionName
                color: Theme.ink
                font: Theme.font("titleLarge")
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
        }
    }

    Component {
        id: listBody
        Flickable {
            contentHeight: column.implicitHeight + 40
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            ColumnLayout {
                id: column
                x: 20
                y: 8
                width: parent.width - 40
                spacing: 16
                PrimaryButton {
                    objectName: "regionpage_practise"
                    Layout.fillWidth: true
                    visible: muscles.quizAvailable
                    text: muscles.practiseLabel
                    onClicked: muscles.practise()
                }
                AppCard {
                    Layout.fillWidth: true
                    padding: 0
                    implicitHeight: rows.implicitHeight
                    Column {
                        id: rows
                        width: parent.width
                        Repeater {
                            model: muscles
                            delegate: EntryRow {
                                required property int index
                                required property var model
                                objectName: "region_muscle_" + model.itemId
                                width: rows.width
                                title: model.title
                                subtitle: model.subtitle
                                subtitleLines: 2
                                known: model.known
                                showTrailing: true
                                topRule: index > 0
                                selected: page.wide && model.selected
                                onClicked: muscles.activate(index, page.wide)
                            }
                        }
                    }
                }
            }
        }
    }

    Loader {
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        sourceComponent: page.wide ? splitBody : narrowBody
    }
    Component {
        id: narrowBody
        MaxWidthBox {
            maxWidth: 720
            Loader { anchors.fill: parent; sourceComponent: listBody }
        }
    }
    Component {
        id: splitBody
        SplitPane {
            sideWidth: 400
            side: listBody
            main: Component {
                MuscleDetailPane { muscleId: muscles.selectedMuscle }
            }
        }
    }
}
