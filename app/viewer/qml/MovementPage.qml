import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltrisa.App

// One joint movement: the region's model from the movement's side with the acting muscles
// in their role colours and, where the joint has a rig, the path of the moving segment and
// the looping motion; beside it the prime movers, synergists and antagonists.
Rectangle {
    id: page
    objectName: "movementPage"
    property string itemId
    signal closed(var result)
    color: Theme.paper
    Keys.onEscapePressed: page.closed(false)

    JointMovementScreen { id: screen; movementId: page.itemId }

    Rectangle {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        height: 64
        color: Theme.topBar
        z: 1
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 20
            spacing: 12
            AppIconButton {
                objectName: "movement_back"
                iconName: "close"
                tooltip: L10n.commonBack
                onClicked: page.closed(false)
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                Text {
                    text: L10n.movementCaption
                    color: Theme.slate
                    font.pixelSize: 12
                    font.family: Theme.fontFamily
                }
                Text {
                    objectName: "movement_title"
                    Layout.fillWidth: true
                    text: screen.title
                    color: Theme.ink
                    font: Theme.font("titleLarge")
                    elide: Text.ElideRight
                }
            }
        }
    }

    Item {
        id: viewSlot
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        width: parent.width * 0.42
        AtlasViewer {
            id: viewer
            objectName: "movementViewer"
            anchors.fill: parent
            visible: screen.known
            wholeBody: false
            limb: screen.limb
            viewDir: screen.viewDir
            host.distanceOverride: screen.viewDistance
            showsPickedName: true
        }
        Connections {
            target: viewer.host
            function onCreated() { screen.onViewerCreated(viewer.host) }
        }
        OverlayProjector {
            id: projector
            host: viewer.host
            viewWidth: viewSlot.width
            viewHeight: viewSlot.height
            points: screen.pathPoints
        }
        MovementPathTrail {
            objectName: "movement_path"
            anchors.fill: parent
            visible: screen.hasRig
            points: projector.projections
            enabled: false
        }
        Flow {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 12
            spacing: 8
            PillButton {
                objectName: "movement_play"
                visible: screen.hasRig
                label: screen.playing ? L10n.motionPause : L10n.motionPlay
                onClicked: screen.setPlaying(!screen.playing)
            }
            PillButton {
                objectName: "movement_others"
                label: screen.hideOthers ? L10n.movementShowOthersFaded : L10n.movementHideOthers
                backgroundColor: "#FFFFFF"
                textColor: "#15202B"
                onClicked: screen.toggleHideOthers()
            }
        }
        Rectangle {
            visible: screen.rangeLabel.length > 0
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            anchors.margins: 12
            width: Math.min(rangeText.implicitWidth + 20, parent.width - 24)
            height: rangeText.implicitHeight + 10
            radius: 10
            color: "#D9FFFFFF"
            Text {
                id: rangeText
                objectName: "movement_range"
                anchors.centerIn: parent
                width: parent.width - 20
                text: screen.rangeLabel
                color: "#15202B"
                font.pixelSize: 13
                font.family: Theme.fontFamily
                elide: Text.ElideRight
            }
        }
    }

    Flickable {
        id: panel
        anchors.top: bar.bottom
        anchors.left: viewSlot.right
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentHeight: column.implicitHeight + 40
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        ColumnLayout {
            id: column
            x: 20
            y: 16
            width: panel.width - 40
            spacing: 14
            MovementRoleCard {
                objectName: "movement_prime"
                Layout.fillWidth: true
                title: L10n.movementPrimeMovers
                accent: "#F2B705"; fill: "#FFF4CC"; ink: "#4A3A00"
                muscles: screen.primeMovers
                onOpened: (id) => screen.openMuscle(id)
            }
            MovementRoleCard {
                objectName: "movement_synergists"
                visible: screen.synergists.length > 0
                Layout.fillWidth: true
                title: L10n.movementSynergists
                accent: "#3FBFB4"; fill: "#E3F1EF"; ink: "#0B3E3B"
                muscles: screen.synergists
                onOpened: (id) => screen.openMuscle(id)
            }
            MovementRoleCard {
                objectName: "movement_antagonists"
                visible: screen.antagonists.length > 0
                Layout.fillWidth: true
                title: L10n.movementAntagonists
                accent: "#2E4D9E"; fill: "#ECE8E0"; ink: "#15202B"
                muscles: screen.antagonists
                onOpened: (id) => screen.openMuscle(id)
            }
            Text {
                objectName: "movement_note"
                Layout.fillWidth: true
                visible: text.length > 0
                text: screen.note
                color: Theme.ink
                font: Theme.font("bodyLarge")
                wrapMode: Text.Wrap
            }
            Text {
                objectName: "movement_notShown"
                Layout.fillWidth: true
                visible: text.length > 0
                text: screen.notShownText
                color: Theme.slate
                font.pixelSize: 13
                font.family: Theme.fontFamily
                wrapMode: Text.Wrap
            }
        }
    }
}
