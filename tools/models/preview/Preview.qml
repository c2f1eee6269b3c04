import QtQuick
import QtQuick3D

Window {
    width: viewWidth
    height: viewHeight
    visible: true
    color: "#0a0b0d"

    View3D {
        anchors.fill: parent
        environment: SceneEnvironment {
            clearColor: "#0a0b0d"
            backgroundMode: SceneEnvironment.Color
            antialiasingMode: SceneEnvironment.MSAA
            antialiasingQuality: SceneEnvironment.High
        }
        PerspectiveCamera {
            id: camera
            position: cameraPos
            fieldOfView: 30
            clipNear: 0.01
            clipFar: 100
            Component.onCompleted: lookAt(cameraTarget)
        }
        DirectionalLight {
            eulerRotation: Qt.vector3d(-30, -30, 0)
            brightness: 0.9
        }
        DirectionalLight {
            eulerRotation: Qt.vector3d(-10, 150, 0)
            brightness: 0.5
        }
        DirectionalLight {
            eulerRotation: Qt.vector3d(60, 60, 0)
            brightness: 0.3
        }
        Model {
            geometry: previewGeometry
            materials: DefaultMaterial {
                vertexColorsEnabled: true
                diffuseColor: "white"
                specularAmount: 0.15
            }
        }
    }
}
