import QtQuick

// The content centred at the top, no wider than maxWidth.
Item {
    id: box
    default property alias content: inner.data
    property real maxWidth: 720
    implicitHeight: inner.childrenRect.height
    Item {
        id: inner
        width: Math.min(box.width, box.maxWidth)
        height: box.height
        anchors.horizontalCenter: parent.horizontalCenter
    }
}
