import QtQuick

// A landmark point: the part marker with a dark dot.
PartLabelMarker {
    dotColor: "#15202B"
}
