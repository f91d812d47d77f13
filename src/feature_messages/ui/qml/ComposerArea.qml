import QtQuick
import Tavix.Kit
import Tavix.I18n
import Tavix.Messages

// What stands below the message list: a failed first load's retry, the reply being written and the
// offer to react instead, each while it applies, then the channel composer. Its height is what it shows
// at once; the page anchors it to its foot and gives the list the rest.
Column {
    id: composerArea

    required property MessagesView view
    readonly property alias composer: channelComposer
    readonly property real innerWidth: width - leftPadding - rightPadding

    objectName: "composer-area"
    leftPadding: Kit.rem(1.25)
    rightPadding: Kit.rem(1.25)
    bottomPadding: Kit.rem(1)
    spacing: Kit.rem(0.375)

    // A failed first load stays in sight, with its retry, even once a sent row shows.
    Item {
        visible: composerArea.view.loadFailed
        width: composerArea.innerWidth
        height: failedRow.height + (composerArea.view.centre === MessagesView.Failed ? Kit.rem(2) : 0)
        Row {
            id: failedRow
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: Kit.rem(0.625)
            StatusLine {
                objectName: "messages-status"
                anchors.verticalCenter: parent.verticalCenter
                text: I18n.t("messages.load_failed", I18n.revision)
            }
            KitButton {
                objectName: "reload"
                anchors.verticalCenter: parent.verticalCenter
                text: I18n.t("messages.retry", I18n.revision)
                onClicked: composerArea.view.reload()
            }
        }
    }

    HintBar {
        objectName: "replying-to"
        visible: composerArea.view.replying
        width: composerArea.innerWidth
        icon: "icons/reply.svg"
        text: composerArea.view.replyingText
        KitButton {
            objectName: "cancel-reply"
            size: Kit.XSmall
            style: KitButton.Quiet
            icon.source: "image://tavix/icons/x.svg"
            tooltip: I18n.t("messages.cancel_reply", I18n.revision)
            // The bar hides with its button: the keys go on to the composer.
            onClicked: {
                channelComposer.takeKeys()
                composerArea.view.cancelReply()
            }
        }
    }
    HintBar {
        id: reactHint
        objectName: "react-instead"
        // Tab turns the text into a reaction only while this bar is on screen.
        readonly property bool onScreen: visible && height > 0
        visible: composerArea.view.reactInsteadText !== ""
        width: composerArea.innerWidth
        icon: "icons/sticker.svg"
        text: composerArea.view.reactInsteadText
        accent: true
        onOnScreenChanged: composerArea.view.setReactHintShown(onScreen)
        Component.onDestruction: composerArea.view.setReactHintShown(false)
        KitKeyCap {
            objectName: "key-hint-tab"
            label: "Tab"
        }
    }
    Composer {
        id: channelComposer
        width: composerArea.innerWidth
        draft: composerArea.view.channelDraft
        placeholder: composerArea.view.channelPlaceholder
        onEdited: function(text) { composerArea.view.setChannelDraft(text) }
        onSubmitted: composerArea.view.submitChannel()
        onInputFocusedChanged: composerArea.view.setComposerFocused(inputFocused)
    }
}
