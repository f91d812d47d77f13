pragma ComponentBehavior: Bound
import QtQuick
import Tavix.Kit
import Tavix.I18n
import Tavix.Messages
import QtQuick.Controls.Basic as Basic

// The quick reactions for one message, after its reply and open-thread items when `withActions` (the
// row's context menu). Made on demand and gone once closed.
KitMenu {
    id: reactionMenu

    required property MessagesView view
    required property string messageId
    property bool withActions: false

    signal replyChosen()
    signal openThreadChosen()

    onClosed: destroy()

    KitMenuItem {
        objectName: "menu-reply"
        // Hidden, an item is still one the arrow keys reach: disabled, they pass it.
        visible: reactionMenu.withActions
        enabled: reactionMenu.withActions
        height: visible ? implicitHeight : 0
        text: I18n.t("messages.reply", I18n.revision)
        onTriggered: reactionMenu.replyChosen()
    }
    KitMenuItem {
        objectName: "menu-open-thread"
        visible: reactionMenu.withActions
        enabled: reactionMenu.withActions
        height: visible ? implicitHeight : 0
        text: I18n.t("messages.open_thread", I18n.revision)
        onTriggered: reactionMenu.openThreadChosen()
    }
    Basic.MenuSeparator {
        visible: reactionMenu.withActions
        height: visible ? implicitHeight : 0
    }

    Instantiator {
        model: reactionMenu.view.quickReactions
        delegate: KitMenuItem {
            required property string modelData
            objectName: "quick-reaction-" + modelData
            text: modelData
            onTriggered: reactionMenu.view.toggleReaction(reactionMenu.messageId, modelData)
        }
        onObjectAdded: function(index, object) { reactionMenu.insertItem(index + 3, object) }
        onObjectRemoved: function(index, object) { reactionMenu.removeItem(object) }
    }
}
