import QtQuick
import Veltrisa.App

// Every condition of the content, grouped by body area.
ReferenceListPage {
    objectName: "conditionsPage"
    property string itemId
    ConditionsPageState { id: state }
    title: state.title
    intro: state.notice
    rows: state.rows
}
