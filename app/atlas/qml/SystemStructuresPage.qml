import QtQuick
import Veltrisa.App

// Every structure of one body system, by group, in name order.
ReferenceListPage {
    id: page
    objectName: "systemStructuresPage"
    property string itemId
    SystemStructuresPageState { id: state; itemId: page.itemId }
    title: state.title
    intro: ""
    rows: state.rows
}
