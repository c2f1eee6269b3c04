import QtQuick
import QtQuick.Controls.Basic

// A white card with a thin beige border; tappable when `tappable` is set.
Rectangle {
    id: card
    default property alias content: inner.data
    property real padding: 16
    property bool tappable: false
    signal tapped()

    color: "#FFFFFF"
    radius: 18
    border.width: 1
    border.color: "#E3DFD6"
    clip: true
    implicitWidth: inner.childrenRect.width + 2 * padding
    implicitHeight: inner.childrenRect.height + 2 * padding

    Item {
        id: inner
        anchors.fill: parent
        anchors.margins: card.padding
    }
    Rectangle {
        anchors.fill: parent
        radius: card.radius
        color: "#15202B"
        opacity: tapArea.pressed ? 0.06 : (tapArea.containsMouse ? 0.03 : 0)
        visible: card.tappable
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
