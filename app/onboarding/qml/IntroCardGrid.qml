import QtQuick
import QtQuick.Layouts
import Veltrisa.App

// Six picture cards that teach the gestures; one 3.2 s cycle moves the marks on all of them.
Item {
    id: grid
    property string pictureBase
    property bool animalSet: false
    // One repeating 3.2 s cycle shared by the six cards; held at 0.7 with reduced motion.
    property real cycle: 0
    readonly property real t: IntroMotion.reduced ? IntroMotion.frozenT : cycle
    readonly property int columns: width >= 640 ? 3 : 2
    readonly property real cardWidth: (width - (columns - 1) * 12) / columns
    implicitHeight: flow.implicitHeight
    NumberAnimation on cycle {
        from: 0; to: 1; duration: 3200; loops: Animation.Infinite
        running: grid.visible && !IntroMotion.reduced
    }

    readonly property var cards: animalSet ? [
        { title: L10n.tipTurnIt, text: L10n.tipDragToTurnAndTilt, kind: "turn" },
        { title: L10n.tipZoom, text: L10n.tipPinchOrCommandScroll, kind: "zoom" },
        { title: L10n.tipTapForTheCard, text: L10n.tipClickAPart, kind: "tap" },
        { title: L10n.tipPeelTheLayers, text: L10n.tipSkinMusclesOrgansSkeleton, kind: "dogLayers" },
        { title: L10n.onboardingUseTheCompass, text: L10n.onboardingJumpToView(L10n.animalViewCranialShort, L10n.animalViewDorsalShort, L10n.atlasSideLetterLeft, L10n.atlasSideLetterRight), kind: "compass" },
        { title: L10n.onboardingPointsOfTheAnimal, text: L10n.onboardingWithersHockAndMoreOnSkin, kind: "points" }
    ] : [
        { title: L10n.tipTurnIt, text: L10n.tipDragToTurnAndTilt, kind: "turn" },
        { title: L10n.tipZoom, text: L10n.tipPinchOrCommandScroll, kind: "zoom" },
        { title: L10n.tipTapForTheCard, text: L10n.tipClickAPart, kind: "tap" },
        { title: L10n.tipPeelTheLayers, text: L10n.tipPeelLayerOrder, kind: "depth" },
        { title: L10n.layerSwitchOnSystems, text: L10n.tipLayersButton, kind: "systems" },
        { title: L10n.pinsHoldToPin, text: L10n.pinsClickAndHoldHint, kind: "pin" }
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
                    IntroScene {
                        objectName: "intro_scene_" + cardItem.index
                        anchors.fill: parent
                        anchors.margins: 1
                        kind: cardItem.modelData.kind
                        t: grid.t
                        animals: grid.animalSet
                        pictureBase: grid.pictureBase
                        tapLabel: IntroMotion.tapLabel(grid.animalSet)
                    }
                }
                Text { width: parent.width; text: cardItem.modelData.title; wrapMode: Text.Wrap; font.family: Theme.fontFamily; font.pixelSize: 15; font.weight: 700; color: Theme.ink }
                Text { width: parent.width; text: cardItem.modelData.text; wrapMode: Text.Wrap; font.family: Theme.fontFamily; font.pixelSize: 13; color: Theme.slate }
            }
        }
    }
}
