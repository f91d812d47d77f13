pragma ComponentBehavior: Bound
import QtQuick
import Tavix.Kit
import Tavix.I18n
import Tavix.Settings

// One section of the settings page as a form field: its label, its description and its controls. The
// controls of the section's kind are made, as wide as the field; a Repeater of one makes them, since a
// Loader cannot make a bound component.
KitFormField {
    id: field

    required property SettingsSectionEntry section
    required property SettingsView view
    readonly property string kind: section.kind

    readonly property var labelKeys: ({
        "embedded": section.labelKey,
        "appearance": "settings.appearance.label",
        "language": "settings.language.label",
        "system": "settings.system.label",
        "sounds": "settings.sounds.label",
        "voice": "settings.voice.label",
        "streaming": "settings.streaming.label",
        "crash-reports": "settings.crash_reports.label",
        "tools": "settings.tools.label",
        "about": "settings.about.label"
    })
    readonly property var descriptionKeys: ({
        "hud": "settings.hud.description",
        "voice": "settings.voice.description",
        "streaming": "settings.streaming.description",
        "tools": "settings.tools.description"
    })

    objectName: kind === "embedded" ? "section-" + section.labelKey : "section-" + kind
    label: labelKeys[kind] !== undefined ? I18n.t(labelKeys[kind], I18n.revision) : ""
    description: descriptionKeys[kind] !== undefined ? I18n.t(descriptionKeys[kind], I18n.revision) : ""

    Repeater {
        model: field.kind === "embedded" ? 1 : 0
        // Drawn by the embedded view's own component; without one the field shows its label alone.
        Loader {
            width: parent.width
            Component.onCompleted: {
                if (field.section.component !== "") setSource(field.section.component, { view: field.section.view })
            }
        }
    }

    Repeater {
        model: field.kind === "appearance" ? 1 : 0
        KitRadioGroup {
            objectName: "theme"
            width: parent.width
            items: [I18n.t("settings.appearance.system", I18n.revision),
                    I18n.t("settings.appearance.light", I18n.revision),
                    I18n.t("settings.appearance.dark", I18n.revision)]
            selectedIndex: field.view.themeIndex
            onPicked: function(index) { field.view.pick_theme(index) }
        }
    }

    Repeater {
        model: field.kind === "language" ? 1 : 0
        KitRadioGroup {
            objectName: "locale"
            width: parent.width
            // The two languages are named in their own words, never translated.
            items: [I18n.t("settings.language.system", I18n.revision), "Português (Brasil)", "English (US)"]
            selectedIndex: field.view.localeIndex
            onPicked: function(index) { field.view.pick_locale(index) }
        }
    }

    Repeater {
        model: field.kind === "hud" ? 1 : 0
        SettingsSwitch {
            objectName: "performance-hud"
            width: parent.width
            text: I18n.t("settings.hud.label", I18n.revision)
            value: field.view.showPerformanceHud
            onFlipped: function(on) { field.view.flip_performance_hud(on) }
        }
    }

    Repeater {
        model: field.kind === "system" ? 1 : 0
        Column {
            width: parent.width
            spacing: Kit.rem(0.75)
            SettingsSwitch {
                objectName: "launch-at-login"
                text: I18n.t("settings.system.launch_at_login", I18n.revision)
                value: field.view.launchAtLoginOn
                enabled: field.view.launchAtLoginKnown
                onFlipped: function(on) { field.view.flip_launch_at_login(on) }
            }
            SettingsSwitch {
                objectName: "close-to-tray"
                text: I18n.t("settings.system.close_to_tray", I18n.revision)
                value: field.view.closeToTray
                enabled: field.view.trayAvailable
                onFlipped: function(on) { field.view.flip_close_to_tray(on) }
            }
            Row {
                KitButton {
                    objectName: "send-test-notification"
                    text: I18n.t("settings.system.test_notification", I18n.revision)
                    onClicked: field.view.send_test_notification()
                }
            }
        }
    }

    Repeater {
        model: field.kind === "sounds" ? 1 : 0
        Column {
            width: parent.width
            spacing: Kit.rem(0.75)
            SettingsSwitch {
                objectName: "sounds-all"
                text: I18n.t("settings.sounds.all", I18n.revision)
                value: !field.view.muted
                onFlipped: function(on) { field.view.flip_all_sounds(on) }
            }
            Column {
                id: families
                objectName: "sound-families"
                width: parent.width
                leftPadding: Kit.rem(1.5)
                spacing: Kit.rem(0.5)
                Repeater {
                    model: field.section.families
                    SettingsSwitch {
                        required property var modelData
                        objectName: "sound-family-" + modelData.id
                        rowWidth: families.width - families.leftPadding - families.rightPadding
                        text: field.view.family_label(modelData.id, modelData.name, I18n.revision)
                        value: field.view.mutedFamilies.indexOf(modelData.id) < 0
                        // While every sound is off no single family can change; each keeps its state.
                        enabled: !field.view.muted
                        onFlipped: function(on) { field.view.flip_family(modelData.id, on) }
                    }
                }
            }
            Caption {
                objectName: "sounds-note"
                width: parent.width
                text: I18n.t("settings.sounds.note", I18n.revision)
            }
        }
    }

    Repeater {
        model: field.kind === "voice" ? 1 : 0
        SettingsSwitch {
            objectName: "noise-suppression"
            width: parent.width
            text: I18n.t("settings.voice.noise_suppression", I18n.revision)
            value: field.view.noiseSuppression
            onFlipped: function(on) { field.view.flip_noise_suppression(on) }
        }
    }

    Repeater {
        model: field.kind === "streaming" ? 1 : 0
        SettingsSwitch {
            objectName: "show-in-stream"
            width: parent.width
            text: I18n.t("settings.streaming.show_app", I18n.revision)
            value: field.view.showInStream
            onFlipped: function(on) { field.view.flip_show_in_stream(on) }
        }
    }

    Repeater {
        model: field.kind === "crash-reports" ? 1 : 0
        Column {
            width: parent.width
            spacing: Kit.rem(0.5)
            KitRadioGroup {
                objectName: "crash-reports"
                items: [I18n.t("settings.crash_reports.ask", I18n.revision),
                        I18n.t("settings.crash_reports.always", I18n.revision),
                        I18n.t("settings.crash_reports.never", I18n.revision)]
                selectedIndex: field.view.crashReportsIndex
                onPicked: function(index) { field.view.pick_crash_reports(index) }
            }
            Caption {
                objectName: "crash-reports-caption"
                width: parent.width
                text: field.view.crashUploads ? I18n.t("settings.crash_reports.description", I18n.revision)
                                              : I18n.t("settings.crash_reports.local_only", I18n.revision)
            }
        }
    }

    Repeater {
        model: field.kind === "tools" ? 1 : 0
        Row {
            width: parent.width
            spacing: Kit.rem(0.5)
            KitButton {
                objectName: "open-performance"
                text: I18n.t("nav.performance", I18n.revision)
                onClicked: field.view.open_performance()
            }
            Repeater {
                model: field.section.showMediaLab ? 1 : 0
                KitButton {
                    objectName: "open-media-lab"
                    text: I18n.t("nav.media_lab", I18n.revision)
                    onClicked: field.view.open_media_lab()
                }
            }
        }
    }

    Repeater {
        model: field.kind === "about" ? 1 : 0
        Column {
            width: parent.width
            spacing: Kit.rem(0.25)
            Caption {
                objectName: "about-version"
                width: parent.width
                text: I18n.tArgs("settings.about.version", { version: field.view.version }, I18n.revision)
            }
            Caption {
                objectName: "about-renderer"
                width: parent.width
                text: I18n.tArgs("settings.about.renderer", { vorl: field.view.renderer }, I18n.revision)
            }
            Caption {
                objectName: "about-build"
                width: parent.width
                text: I18n.tArgs("settings.about.build", { profile: field.view.profile }, I18n.revision)
            }
        }
    }
}
