import QtQuick
import Veltrisa.App

// The detail half of a wide list page: the muscle page of the chosen muscle, embedded (a new
// page for every muscle), or the brand title with a hint while none is chosen.
Item {
    id: pane
    property string muscleId
    property string hint
    readonly property url pageUrl: ScreenRoutes.routeUrl("muscle")

    function reload() {
        if (muscleId.length > 0 && pageUrl.toString().length > 0)
            loader.setSource(pageUrl, { "itemId": muscleId, "embedded": true })
        else
            loader.source = ""
    }
    onMuscleIdChanged: reload()
    onPageUrlChanged: reload()
    Component.onCompleted: reload()

    Loader {
        id: loader
        objectName: "muscleDetail"
        anchors.fill: parent
    }
    BrandTitle {
        objectName: "detailHint"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 40)
        visible: loader.status !== Loader.Ready
        title: pane.hint.length > 0 ? pane.hint : L10n.cardPickMuscleHint
    }
}
