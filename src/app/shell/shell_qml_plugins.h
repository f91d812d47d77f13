#pragma once
// The QML modules the Shell's root draws with. They are linked statically, so a program that loads the
// root imports them once, by including this in one of its files.
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Tavix_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Tavix_KitPlugin)
Q_IMPORT_QML_PLUGIN(Tavix_DialogsPlugin)
Q_IMPORT_QML_PLUGIN(Tavix_GuildsPlugin)
Q_IMPORT_QML_PLUGIN(Tavix_ExampleScreenPlugin)
Q_IMPORT_QML_PLUGIN(Tavix_MascotPlugin)
Q_IMPORT_QML_PLUGIN(Tavix_MessagesPlugin)
Q_IMPORT_QML_PLUGIN(Tavix_PerformancePlugin)
Q_IMPORT_QML_PLUGIN(Tavix_RoomPlugin)
Q_IMPORT_QML_PLUGIN(Tavix_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Tavix_AccountPlugin)
Q_IMPORT_QML_PLUGIN(Tavix_UpdatesPlugin)
