import QtQuick
import Qt5Compat.GraphicalEffects
import Veltrisa.App

// The white rounded card with a soft shadow; a tappable card shrinks a little while pressed.
Item {
    id: card
    default property alias content: inner.data
    property real padding: 16
    property bool tappable: false
    readonly property bool pressed: tappable && tapArea.pressed
    signal tapped()

    implicitWidth: inner.childrenRect.width + 2 * padding
    implicitHeight: inner.childrenRect.height + 2 * padding
    scale: pressed ? 0.985 : 1.0
    Behavior on scale { NumberAnimation { duration: 140; easing.type: Easing.OutCubic } }
    activeFocusOnTab: tappable
    Keys.onReturnPressed: if (tappable) card.tapped()
    Keys.onSpacePressed: if (tappable) card.tapped()

    // Two soft shadows under the card: a wide one 6 px down and a tight one 1 px down.
    DropShadow {
        anchors.fill: box
        source: box
        verticalOffset: 6
        radius: 18
        samples: 37
        color: "#0D121626"
        transparentBorder: true
        cached: true
    }
    DropShadow {
        anchors.fill: box
        source: box
        verticalOffset: 1
        radius: 2
        samples: 5
        color: "#0A121626"
        transparentBorder: true
        cached: true
    }
    Rectangle {
        id: box
        anchors.fill: parent
        radius: 22
        color: "#FFFFFF"
        border.width: 0.8
        border.color: card.activeFocus ? Theme.navy : "#E2E6EF"
    }
    Rectangle {
        anchors.fill: parent
        radius: 22
        color: Theme.ink
        opacity: card.pressed ? 0.05 : (tapArea.containsMouse && card.tappable ? 0.025 : 0)
    }
    Item {
        id: inner
        anchors.fill: parent
        anchors.margins: card.padding
    }
    MouseArea {
        id: tapArea
        anchors.fill: parent
        enabled: card.tappable
        hoverEnabled: card.tappable
        cursorShape: card.tappable ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: card.tapped()
    }
}
