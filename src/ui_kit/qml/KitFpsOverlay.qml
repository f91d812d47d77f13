import QtQuick
import Tavix.Kit

// The frames-per-second overlay: frames per second and mean draw time of its window's frames, the CPU use
// and the private memory, refreshed once a second while it is visible. It takes no pointer input, and
// hidden it reads nothing.
KitSurface {
    id: overlay

    implicitWidth: figures.implicitWidth + 2 * Kit.rem(0.5)
    implicitHeight: figures.implicitHeight + 2 * Kit.rem(0.375)
    cornerRadius: Kit.radius
    opacity: 0.92

    component Figure: Text {
        textFormat: Text.PlainText
        font.family: Kit.monoFontFamily
        font.pixelSize: Kit.textSize(Kit.XSmall)
        color: Kit.colors["popover.foreground"]
    }

    FpsMeter {
        id: meter
        objectName: "fps-meter"
        active: overlay.visible
        window: overlay.Window.window
    }

    Column {
        id: figures
        x: Kit.rem(0.5)
        y: Kit.rem(0.375)
        spacing: Kit.rem(0.125)

        Figure { objectName: "fps-overlay-fps"; text: meter.fps }
        Figure { objectName: "fps-overlay-draw"; text: meter.drawTime }
        Figure { objectName: "fps-overlay-cpu"; text: meter.cpu }
        Figure { objectName: "fps-overlay-memory"; text: meter.memory }
    }
}
