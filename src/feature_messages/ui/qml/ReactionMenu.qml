import QtQuick
import Tavix.Kit
import Tavix.I18n
import Tavix.Messages
import QtQuick.Controls.Basic as Basic

// The quick reactions for one message, after its reply and open-thread items when `withActions` (the
// row's context menu). Made on demand and gone once closed.
KitMenu {
    id: menu

    required property MessagesView view
    required property string messageId
    property bool withActions: false

    signal replyChosen()
    signal openThreadChosen()

    onClosed: destroy()

    KitMenuItem {
        objectName: "menu-reply"
        visible: menu.withActions
        height: visible ? implicitHeight : 0
        text: I18n.t("messages.reply", I18n.revision)
        onTriggered: menu.replyChosen()
    }
    KitMenuItem {
        objectName: "menu-open-thread"
        visible: menu.withActions
        height: visible ? implicitHeight : 0
        text: I18n.t("messages.open_thread", I18n.revision)
        onTriggered: menu.openThreadChosen()
    }
    Basic.MenuSeparator {
        visible: menu.withActions
        height: visible ? implicitHeight : 0
    }

    Instantiator {
        model: menu.view.quickReactions
        delegate: KitMenuItem {
            required property string modelData
            objectName: "quick-reaction-" + modelData
            text: modelData
            onTriggered: menu.view.toggleReaction(menu.messageId, modelData)
        }
        onObjectAdded: function(index, object) { menu.insertItem(index + 3, object) }
        onObjectRemoved: function(index, object) { menu.removeItem(object) }
    }
}
