import QtQuick
import QtQuick.Layouts
import Veltrisa.App

// Six picture cards that teach the gestures; one 3.2 s cycle moves the marks on all of them.
Item {
    id: grid
    property string pictureBase
    property bool animalSet: false
    property real t: 0.7
    readonly property int columns: width >= 640 ? 3 : 2
    readonly property real cardWidth: (width - (columns - 1) * 12) / columns
    implicitHeight: flow.implicitHeight
    NumberAnimation on t { from: 0; to: 1; duration: 3200; loops: Animation.Infinite; running: grid.visible }

    readonly property var cards: animalSet ? [
        { title: L10n.tipTurnIt, text: L10n.tipDragToTurnAndTilt, picture: "dog_muscles", mark: "turn" },
        { title: L10n.tipZoom, text: L10n.tipPinchOrCommandScroll, picture: "dog_muscles", mark: "zoom" },
        { title: L10n.tipTapForTheCard, text: L10n.tipClickAPart, picture: "dog_skeleton", mark: "tap", label: L10n.onboardingScapulaLabel, x: 0.65, y: 0.44 },
        { title: L10n.tipPeelTheLayers, text: L10n.tipSkinMusclesOrgansSkeleton, picture: "dog_organs", mark: "layers" },
        { title: L10n.onboardingUseTheCompass, text: L10n.onboardingJumpToView(L10n.animalViewCranialShort, L10n.animalViewDorsalShort, "L", "R"), picture: "dog_front", mark: "compass" },
        { title: L10n.onboardingPointsOfTheAnimal, text: L10n.onboardingWithersHockAndMoreOnSkin, picture: "dog_skin", mark: "points" }
    ] : [
        { title: L10n.tipTurnIt, text: L10n.tipDragToTurnAndTilt, picture: "muscles", mark: "turn" },
        { title: L10n.tipZoom, text: L10n.tipPinchOrCommandScroll, picture: "muscles", mark: "zoom" },
        { title: L10n.tipTapForTheCard, text: L10n.tipClickAPart, picture: "muscles", mark: "tap", label: "Deltoid", x: 0.33, y: 0.39 },
        { title: L10n.tipPeelTheLayers, text: L10n.tipPeelLayerOrder, picture: "skeleton", mark: "layers" },
        { title: L10n.layerSwitchOnSystems, text: L10n.tipLayersButton, picture: "systems", mark: "systems" },
        { title: L10n.pinsHoldToPin, text: L10n.pinsClickAndHoldHint, picture: "muscles", mark: "pin", label: L10n.pinsMyNote }
    ]

    Flow {
        id: flow
        width: grid.width
        spacing: 12
        Repeater {
            model: grid.cards
            delegate: Column {
                id: cardItem
                required property var modelData
                required property int index
                objectName: "intro_card_" + index
                width: grid.cardWidth
                spacing: 6
                bottomPadding: 4
                Rectangle {
                    width: parent.width
                    height: width
                    radius: 16
                    color: "#142A52"
                    clip: true
                    Accessible.ignored: true
                    Image {
                        anchors.fill: parent
                        anchors.margins: 1
                        source: grid.pictureBase + cardItem.modelData.picture + ".svg"
                        fillMode: Image.PreserveAspectCrop
                        verticalAlignment: Image.AlignTop
                        sourceSize.width: 400
                        scale: cardItem.modelData.mark === "zoom" ? 1 + 0.5 * Math.sin(Math.PI * grid.t) : 1
                        rotation: cardItem.modelData.mark === "turn" ? 10 * Math.sin(2 * Math.PI * grid.t) : 0
                    }
                    // The finger: where the pointer acts.
                    Rectangle {
                        readonly property real px: cardItem.modelData.x !== undefined ? cardItem.modelData.x : 0.3 + 0.4 * grid.t
                        readonly property real py: cardItem.modelData.y !== undefined ? cardItem.modelData.y : 0.55
                        x: px * parent.width - width / 2
                        y: py * parent.height - height / 2
                        width: grid.t > 0.5 && grid.t < 0.6 ? 22 : 26
                        height: width
                        radius: width / 2
                        color: "#80FFFFFF"
                        border.color: Theme.white
                        border.width: 2
                    }
                    Rectangle {
                        visible: cardItem.modelData.label !== undefined && grid.t > 0.45
                        x: Math.min(parent.width - width - 6, (cardItem.modelData.x || 0.3) * parent.width + 10)
                        y: (cardItem.modelData.y || 0.55) * parent.height - height - 10
                        radius: 8
                        color: Theme.white
                        width: markLabel.implicitWidth + 14
                        height: markLabel.implicitHeight + 8
                        Text { id: markLabel; anchors.centerIn: parent; text: cardItem.modelData.label || ""; font: Theme.font("labelMedium"); color: Theme.ink }
                    }
                }
                Text { width: parent.width; text: cardItem.modelData.title; wrapMode: Text.Wrap; font.family: Theme.fontFamily; font.pixelSize: 15; font.weight: 700; color: Theme.ink }
                Text { width: parent.width; text: cardItem.modelData.text; wrapMode: Text.Wrap; font.family: Theme.fontFamily; font.pixelSize: 13; color: Theme.slate }
            }
        }
    }
}
