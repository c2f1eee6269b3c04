import QtQuick
import Veltrisa.App

// One animated picture card: the scene's pictures with its marks drawn over them, as the
// scene's frame at the moment t says (the frame comes from IntroMotion, which also holds
// the scene still when the desktop asks for less motion).
Item {
    id: scene
    property string kind
    property real t: 0.7
    property bool animals: false
    property string pictureBase
    property string tapLabel
    readonly property var f: IntroMotion.frame(kind, t, animals)
    clip: true

    function chipText(key) {
        switch (key) {
        case "sup": return L10n.viewerDepthShortSuperficial
        case "mid": return L10n.viewerDepthShortMiddle
        case "deep": return L10n.viewerDepthShortDeep
        case "bones": return L10n.quizKindBones
        case "skin": return L10n.animalSystemSkin
        case "muscles": return L10n.layerMuscles
        case "organs": return L10n.layerOrgans
        case "skeleton": return L10n.layerSkeleton
        case "points": return L10n.animalPoints
        }
        return ""
    }

    // The pictures: cover fit, aligned to the top; turned or zoomed as the scene says.
    Item {
        id: pictures
        anchors.fill: parent
        transform: [
            Rotation {
                origin.x: pictures.width / 2
                origin.y: pictures.height / 2
                axis { x: 0; y: 1; z: 0 }
                angle: scene.f.turn * 180 / Math.PI
            },
            Scale {
                origin.x: (scene.f.zoomX + 1) / 2 * pictures.width
                origin.y: (scene.f.zoomY + 1) / 2 * pictures.height
                xScale: scene.f.zoom
                yScale: scene.f.zoom
            }
        ]
        Image {
            anchors.fill: parent
            source: scene.pictureBase.length > 0 ? scene.pictureBase + scene.f.picture + ".svg" : ""
            fillMode: Image.PreserveAspectCrop
            verticalAlignment: Image.AlignTop
            sourceSize.width: 400
        }
        Image {
            anchors.fill: parent
            visible: scene.f.overPicture.length > 0 && scene.f.overOpacity > 0
            opacity: scene.f.overOpacity
            source: scene.f.overPicture.length > 0 && scene.pictureBase.length > 0 ? scene.pictureBase + scene.f.overPicture + ".svg" : ""
            fillMode: Image.PreserveAspectCrop
            verticalAlignment: Image.AlignTop
            sourceSize.width: 400
        }
    }

    // The tap's fading ring, or the pin's filling ring.
    Rectangle {
        visible: scene.f.ring > 0
        width: scene.f.ring
        height: width
        radius: width / 2
        x: scene.f.pointX * scene.width - width / 2
        y: scene.f.pointY * scene.height - height / 2
        color: scene.f.ringFills ? Qt.rgba(1, 0.76, 0.1, 0.35 * scene.f.ringOpacity) : "transparent"
        border.color: "#FFC21A"
        border.width: 3
        opacity: scene.f.ringFills ? 1 : scene.f.ringOpacity
    }
    Rectangle {
        visible: scene.f.marker
        width: 18
        height: 18
        radius: 9
        x: scene.f.pointX * scene.width - 9
        y: scene.f.pointY * scene.height - 9
        color: "#FFC21A"
        border.color: Theme.white
        border.width: 2
    }
    // The tap's label card: the part's name and "Details".
    Rectangle {
        visible: scene.f.label > 0
        opacity: scene.f.label
        x: 8
        width: scene.width - 16
        height: labelRow.implicitHeight + 14
        y: scene.height - height - 8 + 8 * (1 - scene.f.label)
        radius: 10
        color: Theme.white
        Row {
            id: labelRow
            anchors.verticalCenter: parent.verticalCenter
            x: 10
            width: parent.width - 20
            spacing: 8
            Text {
                width: parent.width - details.width - 8
                text: scene.tapLabel
                elide: Text.ElideRight
                font.family: Theme.fontFamily
                font.pixelSize: 13
                font.weight: 700
                color: Theme.ink
            }
            Text { id: details; text: L10n.cardDetails; font.family: Theme.fontFamily; font.pixelSize: 12; color: "#1E3A6C" }
        }
    }
    // The layer chips along the bottom.
    Row {
        visible: scene.f.chips.length > 1
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 8
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 4
        Repeater {
            model: scene.f.chips.length > 1 ? scene.f.chips : []
            delegate: Rectangle {
                required property string modelData
                required property int index
                width: chipLabel.implicitWidth + 10
                height: chipLabel.implicitHeight + 6
                radius: height / 2
                color: index === scene.f.chip ? "#FFC21A" : Qt.rgba(1, 1, 1, 0.85)
                Text {
                    id: chipLabel
                    anchors.centerIn: parent
                    text: scene.chipText(parent.modelData)
                    font.family: Theme.fontFamily
                    font.pixelSize: 10
                    font.weight: 700
                    color: Theme.ink
                }
            }
        }
    }
    // The points chip in the upper left.
    Rectangle {
        visible: scene.f.chips.length === 1
        x: 8
        y: 8
        width: pointsLabel.implicitWidth + 14
        height: pointsLabel.implicitHeight + 8
        radius: height / 2
        color: scene.f.chipFilled ? "#1E3A6C" : Qt.rgba(1, 1, 1, 0.85)
        Text {
            id: pointsLabel
            anchors.centerIn: parent
            text: L10n.animalPoints
            font.family: Theme.fontFamily
            font.pixelSize: 11
            font.weight: 700
            color: scene.f.chipFilled ? Theme.white : Theme.ink
        }
    }
    // The dog's points.
    Repeater {
        model: scene.f.points.length
        delegate: Rectangle {
            required property int index
            readonly property var spots: [[0.6, 0.35], [0.74, 0.5], [0.23, 0.38], [0.11, 0.74]]
            readonly property real size: 14 * scene.f.points[index]
            visible: size > 0.5
            width: size
            height: size
            radius: size / 2
            x: spots[index][0] * scene.width - size / 2
            y: spots[index][1] * scene.height - size / 2
            color: "#3B6FE0"
            border.color: Theme.white
            border.width: 2
        }
    }
    // The systems panel sliding in from the right edge, with a switch per row.
    Rectangle {
        visible: scene.f.panel > 0
        width: scene.width * 0.42
        height: panelColumn.implicitHeight + 16
        x: scene.width - width * scene.f.panel
        y: 12
        radius: 10
        color: Qt.rgba(1, 1, 1, 0.95)
        Column {
            id: panelColumn
            x: 8
            y: 8
            width: parent.width - 16
            spacing: 6
            Repeater {
                model: [L10n.layerMuscles, L10n.layerOrgans, L10n.layerNerves]
                delegate: Item {
                    required property string modelData
                    required property int index
                    width: panelColumn.width
                    height: 18
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 30
                        text: parent.modelData
                        elide: Text.ElideRight
                        font.family: Theme.fontFamily
                        font.pixelSize: 10
                        color: Theme.ink
                    }
                    Rectangle {
                        readonly property real on: scene.f.switches[parent.index] || 0
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        width: 24
                        height: 14
                        radius: 7
                        color: Qt.rgba(0.12 + 0 * on, 0.23, 0.42, 0.25 + 0.75 * on)
                        Rectangle {
                            width: 10
                            height: 10
                            radius: 5
                            y: 2
                            x: 2 + 10 * parent.on
                            color: Theme.white
                        }
                    }
                }
            }
        }
    }
    // The pin dropping onto its point, and its note.
    AppIcon {
        visible: scene.f.pin >= 0
        name: "push_pin"
        size: 30
        color: "#FFC21A"
        x: scene.f.pointX * scene.width - size / 2
        y: scene.f.pointY * scene.height - size - 30 * (1 - scene.f.pin)
    }
    Rectangle {
        visible: scene.f.note > 0
        opacity: scene.f.note
        x: Math.min(scene.width - width - 6, scene.f.pointX * scene.width + 16)
        y: scene.f.pointY * scene.height - height - 12
        width: noteText.implicitWidth + 14
        height: noteText.implicitHeight + 8
        radius: 8
        color: Theme.white
        Text { id: noteText; anchors.centerIn: parent; text: L10n.pinsMyNote; font.family: Theme.fontFamily; font.pixelSize: 11; color: Theme.ink }
    }
    // The compass at the lower right, its view labels lit as the scene says.
    Rectangle {
        visible: scene.f.compassLit.length > 0
        width: scene.width * 0.4
        height: width
        radius: width / 2
        x: scene.width - width - 8
        y: scene.height - height - 8
        color: Qt.rgba(1, 1, 1, 0.92)
        border.color: "#1E3A6C"
        border.width: 2
        LogoMark { anchors.centerIn: parent; size: parent.width * 0.3 }
        component CompassLabel: Text {
            property bool lit: false
            font.family: Theme.fontFamily
            font.pixelSize: 9
            font.weight: 800
            color: lit ? "#D9480F" : "#4A535E"
        }
        CompassLabel { anchors.top: parent.top; anchors.topMargin: 4; anchors.horizontalCenter: parent.horizontalCenter; text: L10n.animalViewDorsalShort }
        CompassLabel { anchors.bottom: parent.bottom; anchors.bottomMargin: 4; anchors.horizontalCenter: parent.horizontalCenter; text: L10n.animalViewCranialShort; lit: scene.f.compassLit === "cranial" }
        CompassLabel { anchors.left: parent.left; anchors.leftMargin: 5; anchors.verticalCenter: parent.verticalCenter; text: L10n.atlasSideLetterLeft; lit: scene.f.compassLit === "left" }
        CompassLabel { anchors.right: parent.right; anchors.rightMargin: 5; anchors.verticalCenter: parent.verticalCenter; text: L10n.atlasSideLetterRight }
    }
    // Where a finger or pointer acts.
    Repeater {
        model: scene.f.dots
        delegate: Rectangle {
            required property var modelData
            readonly property real size: modelData.pressed ? 22.1 : 26
            width: size
            height: size
            radius: size / 2
            x: modelData.x * scene.width - size / 2
            y: modelData.y * scene.height - size / 2
            color: "#80FFFFFF"
            border.color: Theme.white
            border.width: 2
        }
    }
}
