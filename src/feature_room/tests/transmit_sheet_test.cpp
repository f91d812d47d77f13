// The sheet's view-model: what it lists, the keys, and closing its own dialog once.
#include <QCoreApplication>
#include <QWindow>

#include "feature_room/tests/transmit_fixture.h"
#include "feature_room/transmit_sheet.h"
#include "ui_kit/dialogs/dialog_stack.h"

namespace feature_room::testing {
namespace {

// Adds a window, so that open_sheet creates a real sheet in that window's dialog stack. The tests
// reach the sheet through the stack, as its dialogs do, and change Transmit through act.
class TransmitSheetTest : public TransmitTest {
public:
    ui_kit::dialogs::DialogStack& dialogs() { return ui_kit::dialogs::DialogStack::of(window); }
    TransmitSheet* open() {
        act([&](Transmit& t) { t.open_sheet(&window); });
        EXPECT_TRUE(framework::run_until_idle());
        return sheet();
    }
    // Looks at the last entry of the stack, which is the top one. Null when the stack is empty or
    // when another kind of dialog lies on top, so call it while the sheet is uppermost.
    [[nodiscard]] TransmitSheet* sheet() {
        return dialogs().count() == 0
                   ? nullptr
                   : qobject_cast<TransmitSheet*>(dialogs()
                                                      .data(dialogs().index(dialogs().count() - 1),
                                                            ui_kit::dialogs::DialogStack::ViewRole)
                                                      .value<QObject*>());
    }
    static QStringList keys(const ui_kit::KeyedListModel& model) {
        QStringList out;
        for (const auto& row : model.rows()) out << row.key;
        return out;
    }
    // A missing row gives "?", which keeps it apart from a listed row whose badge is empty, such
    // as the tenth source.
    static QString badge(const ui_kit::KeyedListModel& model, const QString& key) {
        const auto* row = model.find(key);
        return row == nullptr ? QStringLiteral("?") : row->values[4].toString();
    }
    bool key(TransmitSheet& s, int k, int modifiers = 0, bool search = false) {
        return s.key_down(k, modifiers, search);
    }

    // One window serves the whole test, so its dialog stack outlives a call to make. Tests that
    // loop over make must close their leftover dialogs themselves.
    QWindow window;
};

TEST_F(TransmitSheetTest, ListsDisplaysWindowsAndTheContinueCardByTheQuery) {
    // Streaming w2 and stopping makes it the last source, which is what the "continue" card offers
    // on the next opening.
    live("w2");
    act([](Transmit& t) { t.stop(); });
    auto* s = open();
    ASSERT_NE(s, nullptr);
    post_sources();
    EXPECT_EQ(keys(s->continue_rows()), QStringList{"continue"});
    EXPECT_TRUE(s->continue_rows().rows()[0].values[3].toBool()) << "the last source is picked again";
    EXPECT_EQ(keys(s->display_rows()), (QStringList{"d1", "d2"}));
    EXPECT_EQ(keys(s->window_rows()), (QStringList{"w1", "w2"}));
    // The digits run on from the displays into the windows: d1 and d2 take 1 and 2, w1 and w2 take
    // 3 and 4. The continue card uses up no digit.
    EXPECT_EQ(badge(s->display_rows(), "d1"), "1");
    EXPECT_EQ(badge(s->window_rows(), "w2"), "4");
    EXPECT_EQ(s->display_weight(), 7);

    for (const char* spaces : {"  ", "\t"}) {
        act([&](Transmit& t) { t.set_query(spaces); });
        EXPECT_FALSE(s->has_query());
        EXPECT_EQ(keys(s->display_rows()), (QStringList{"d1", "d2"})) << "only spaces count as empty";
        EXPECT_EQ(s->visible_sources().size(), 4u);
    }
    // The leading space is trimmed and case is ignored, so this matches the title "Notes" of w2.
    // With the other sources filtered out its digit drops from 4 to 1.
    act([](Transmit& t) { t.set_query(" NOTES"); });
    EXPECT_TRUE(s->has_query());
    EXPECT_TRUE(s->continue_rows().rows().empty());
    EXPECT_TRUE(s->display_rows().rows().empty());
    EXPECT_EQ(keys(s->window_rows()), QStringList{"w2"});
    EXPECT_EQ(badge(s->window_rows(), "w2"), "1") << "digits count only the matching windows";
    EXPECT_EQ(s->visible_sources(), Strings{"w2"});
    act([](Transmit& t) { t.set_query("nothing like it"); });
    EXPECT_TRUE(s->window_rows().rows().empty());

    // The last source no longer listed: no "Continue with".
    act([](Transmit& t) { t.set_query(""); });
    post_sources({display_source("d1", true), window_source("w1", "Race", "Racer", true)});
    EXPECT_TRUE(s->continue_rows().rows().empty());
}

TEST_F(TransmitSheetTest, TenSourcesBadgeOnlyTheFirstNine) {
    auto* s = open();
    std::vector<TransmitSource> many;
    // The ids run from w0 to w9, so w8 is the ninth source and holds the last digit. Key 0 does
    // not stand for the tenth.
    for (int i = 0; i < 10; ++i) many.push_back(window_source("w" + std::to_string(i), "T", "A"));
    post_sources(many);
    EXPECT_EQ(badge(s->window_rows(), "w8"), "9");
    EXPECT_EQ(badge(s->window_rows(), "w9"), "");
    EXPECT_FALSE(key(*s, Qt::Key_0));
}

TEST_F(TransmitSheetTest, KeysPickByDigitAndArrowWithWrapAndIgnoreTheRest) {
    auto* s = open();
    post_sources();  // d1 d2 w1 w2; d2 is the main display and picked
    // handled is what key_down returns, and after is the pick once the key was seen. For a key the
    // sheet ignores, after equals before.
    struct Case {
        const char* name;
        std::optional<std::string> before;
        QString query;
        int key;
        int modifiers;
        bool search;
        bool handled;
        std::optional<std::string> after;
    };
    const Case cases[] = {
        {"digit 1", "d2", "", Qt::Key_1, 0, false, true, "d1"},
        {"digit 4", "d1", "", Qt::Key_4, 0, false, true, "w2"},
        {"digit past the list", "d1", "", Qt::Key_5, 0, false, false, "d1"},
        {"digit 0 is no digit", "d1", "", Qt::Key_0, 0, false, false, "d1"},
        {"keypad digit", "d1", "", Qt::Key_3, Qt::KeypadModifier, false, true, "w1"},
        {"down", "d1", "", Qt::Key_Down, 0, false, true, "d2"},
        {"right", "d2", "", Qt::Key_Right, 0, false, true, "w1"},
        {"down from the last wraps", "w2", "", Qt::Key_Down, 0, false, true, "d1"},
        {"up from the first wraps", "d1", "", Qt::Key_Up, 0, false, true, "w2"},
        {"left", "w1", "", Qt::Key_Left, 0, false, true, "d2"},
        {"the query narrows the list", "w1", "notes", Qt::Key_1, 0, false, true, "w2"},
        {"a filtered-out pick: any arrow takes the first", "w1", "notes", Qt::Key_Up, 0, false, true, "w2"},
        {"digit past the matches", "w1", "notes", Qt::Key_2, 0, false, false, "w1"},
        {"shift", "d1", "", Qt::Key_2, Qt::ShiftModifier, false, false, "d1"},
        {"control", "d1", "", Qt::Key_Down, Qt::ControlModifier, false, false, "d1"},
        {"alt", "d1", "", Qt::Key_2, Qt::AltModifier, false, false, "d1"},
        {"meta", "d1", "", Qt::Key_2, Qt::MetaModifier, false, false, "d1"},
        {"function key", "d1", "", Qt::Key_F2, 0, false, false, "d1"},
        {"the search field has the focus", "d1", "", Qt::Key_2, 0, true, false, "d1"},
        {"another key", "d1", "", Qt::Key_A, 0, false, false, "d1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sets its own query and pick, so the order of the cases does not matter.
        // select_source takes a listed id even when the query hides it, which is how the
        // filtered-out case starts on w1 under "notes".
        act([&](Transmit& t) {
            t.set_query(c.query);
            t.select_source(*c.before);
        });
        EXPECT_EQ(key(*s, c.key, c.modifiers, c.search), c.handled);
        EXPECT_EQ(transmit->picked(), c.after);
    }
}

TEST_F(TransmitSheetTest, ArrowsWithNothingPickedTakeTheFirstAndAnEmptyListNothing) {
    auto* s = open();  // no list yet: nothing picked
    EXPECT_FALSE(key(*s, Qt::Key_Down));
    post_sources({});
    EXPECT_FALSE(key(*s, Qt::Key_Up));
    post_sources({window_source("a", "A", "X"), window_source("b", "B", "X")});
    // Hides the picked "a", so the arrow has no place to count from and takes the first match,
    // "b". Up does the same as Down here.
    act([](Transmit& t) { t.set_query("b"); });
    EXPECT_EQ(transmit->picked(), "a") << "a list without a main display picks the first";
    EXPECT_TRUE(key(*s, Qt::Key_Up));
    EXPECT_EQ(transmit->picked(), "b");
}

TEST_F(TransmitSheetTest, FooterTextsFollowThePickTheQualityAndTheSetting) {
    auto* s = open();
    post_sources();
    EXPECT_EQ(s->sound_label(), "Computer sound");
    EXPECT_FALSE(s->share_sound());
    // Choosing a window with sound of its own does two things: the label names its program and
    // sharing is switched on.
    act([](Transmit& t) { t.select_source("w1"); });
    EXPECT_EQ(s->sound_label(), "Sound of Racer");
    EXPECT_TRUE(s->share_sound());
    act([](Transmit& t) { t.select_source("w2"); });
    EXPECT_EQ(s->sound_label(), "Computer sound") << "a program without sound of its own";

    EXPECT_EQ(s->quality_label(), "Automatic · 1440p at 60 fps") << "the button never says recommended";
    ASSERT_EQ(s->quality_items().size(), 8);
    EXPECT_EQ(s->quality_items()[0].toMap()["label"], "Automatic · 1440p at 60 fps · recommended");
    EXPECT_TRUE(s->quality_items()[0].toMap()["checked"].toBool());
    EXPECT_EQ(s->quality_items()[2].toMap()["label"], "Motion · 720p at 60 fps");
    // A quality without a translation shows its text key as the label and leaves each item in the
    // menu unchecked.
    act([](Transmit& t) { t.select_quality("none_such"); });
    EXPECT_EQ(s->quality_label(), "room.quality.none_such");
    EXPECT_EQ(std::ranges::count_if(s->quality_items(),
                                    [](const QVariant& v) { return v.toMap()["checked"].toBool(); }),
              0);

    // The reverse of show_in_stream: hidden is the default, and switching the setting on turns
    // this off.
    EXPECT_TRUE(s->show_hidden());
    act([](Transmit& t) { t.set_show_in_stream(true); });
    EXPECT_FALSE(s->show_hidden());
    EXPECT_FALSE(s->over_live());

    // Switches the language while the sheet is open. The loop runs before the labels are read, so
    // that the sheet can take up the change.
    ui_kit::i18n::translations().set_language(ui_kit::i18n::Language::PtBr);
    ASSERT_TRUE(framework::run_until_idle());
    act([](Transmit& t) { t.select_source("w1"); });
    EXPECT_EQ(s->sound_label(), "Som de Racer");
    EXPECT_EQ(s->quality_items()[1].toMap()["label"], "Movimento · 720p a 30 fps");
}

// Whatever way the picking ends, the sheet must remove its own entry and leave the other dialog
// alone. With the other dialog on top, closing the uppermost entry instead of its own would take
// the wrong one.
TEST_F(TransmitSheetTest, ConfirmCancelStopAndAFailureEachCloseTheSheetOnce) {
    struct Case {
        const char* name;
        std::function<void(TransmitSheetTest&)> leave;
        bool other_on_top;  // else the other dialog lies below, as Escape only reaches the top entry
    };
    const Case cases[] = {
        {"confirm", [](TransmitSheetTest& t) { t.act([](Transmit& x) { x.confirm(); }); }, true},
        {"cancel", [](TransmitSheetTest& t) { t.act([](Transmit& x) { x.cancel(); }); }, true},
        {"stop", [](TransmitSheetTest& t) { t.act([](Transmit& x) { x.stop(); }); }, true},
        {"backend failure",
         [](TransmitSheetTest& t) { t.post({BackendEvent::Failed{TransmitFailure::Other}}); }, true},
        {"the dialog's cancel action", [](TransmitSheetTest& t) { t.dialogs().cancel_top(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        make();
        auto* other = new QObject;  // another dialog stays open
        if (!c.other_on_top) dialogs().open(other, {});
        // A QPointer turns null when its object is deleted, which lets the check below see the
        // deletion without touching a dead object.
        QPointer<TransmitSheet> s = open();
        post_sources();
        ASSERT_TRUE(s);
        if (c.other_on_top) dialogs().open(other, {});
        c.leave(*this);
        ASSERT_TRUE(framework::run_until_idle());
        EXPECT_FALSE(transmit->picking());
        EXPECT_EQ(dialogs().count(), 1);
        EXPECT_TRUE(dialogs().contains(other));
        // A deferred deletion waits as a posted event, so it is delivered by hand before the
        // pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(s) << "the closed sheet is deleted";
        act([](Transmit& x) { x.stop(); });
        EXPECT_EQ(dialogs().count(), 1) << "a later change closes nothing more";
        dialogs().close(other);
    }
}

TEST_F(TransmitSheetTest, ARefusedConfirmAndEnterWithoutAPickLeaveTheSheetOpen) {
    auto* s = open();  // no sources: nothing picked
    // Tries both ways in, the dialog's confirm action and the sheet's own method. With nothing
    // picked Transmit stays in Picking, so neither may start to close the sheet.
    dialogs().confirm_top();
    s->confirm();
    ASSERT_TRUE(framework::run_until_idle());
    EXPECT_TRUE(transmit->picking());
    EXPECT_EQ(dialogs().count(), 1);
    EXPECT_FALSE(s->closing());
}

TEST_F(TransmitSheetTest, CancelThenAQuickReopenKeepsOnlyTheNewSheet) {
    for (const bool same_update : {false, true}) {
        SCOPED_TRACE(same_update);
        make();
        QPointer<TransmitSheet> first = open();
        if (same_update) {
            // Within one update Transmit is picking both before and after, so the state alone does
            // not tell the first sheet that it was left. It must still go and make room for the
            // new one.
            act([&](Transmit& t) {
                t.cancel();
                t.open_sheet(&window);
            });
        } else {
            first->cancel();
            act([&](Transmit& t) { t.open_sheet(&window); });
        }
        ASSERT_TRUE(framework::run_until_idle());
        EXPECT_EQ(dialogs().count(), 1);
        EXPECT_NE(sheet(), first.data());
        EXPECT_TRUE(transmit->picking());
        // The stack belongs to the window and would carry this sheet into the next round, where
        // the count of one would no longer hold.
        dialogs().close_all();
    }
}

TEST_F(TransmitSheetTest, OpenedOverALiveStreamItSwitches) {
    live("d2");
    auto* s = open();
    EXPECT_TRUE(s->over_live());
    act([](Transmit& t) { t.select_source("w1"); });
    dialogs().confirm_top();
    ASSERT_TRUE(framework::run_until_idle());
    // Confirming goes straight to the swap, with no prepare and no countdown, and the sheet closes
    // as it does for a first start. The refresh comes from opening the sheet, after live had
    // cleared the log.
    EXPECT_EQ(take_calls(), (Strings{"refresh_sources(false)", "swap(w1,auto,sound,hidden)"}));
    EXPECT_EQ(dialogs().count(), 0);
}

}  // namespace
}  // namespace feature_room::testing
