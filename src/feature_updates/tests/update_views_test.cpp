/*
 * Pins down how the states of the update model become texts, buttons and offers, and how the three
 * views over it redraw and answer presses. The first test hands bare states to the content
 * functions, with no model. The others make a model through the shared fixture, bring it to a
 * state directly or through a scripted check, and read the view or the offer back. A press carries
 * a button id and counts only while that button is shown. The installed language outlives a single
 * test, so it is set before texts are compared.
 */
#include <gtest/gtest.h>

#include "feature_updates/tests/updates_fixture.h"
#include "feature_updates/update_block.h"
#include "feature_updates/update_notice.h"
#include "feature_updates/updates_section.h"
#include "ui_kit/i18n/translations.h"

namespace feature_updates::testing {
namespace {

using namespace std::chrono_literals;
using S = UpdateState;
using core_i18n::Language;

// An absent button reads as an empty id, which lets a table row state "no button" in the same
// column.
std::string id_of(const SectionContent& content) {
    return content.button ? std::string(content.button->id) : std::string();
}

TEST(UpdateViewsTest, EachStateHasItsTextsAndButtonsInBothLanguages) {
    const struct {
        S::Value state;
        const char* section_en;
        const char* section_pt;
        const char* section_button;  // with a manual download page
        bool busy;
        const char* block_en;
        const char* block_pt;
        // Empty means no progress bar at all, which is not the same as a bar at 0: Installing has
        // none, while a download of unknown percent has one at 0.
        std::optional<int> progress;
        bool retry;
        bool download;  // with a manual download page
    } cases[] = {
        {S::Disabled{}, "This build has no update server.",
         "Esta compilação não tem servidor de atualização.", "", false,
         "This installation can't update itself. Download the new version and install it over this one.",
         "Esta instalação não se atualiza sozinha. Baixe a versão nova e instale por cima desta.",
         std::nullopt, false, true},
        {S::Idle{}, "", "", "check-updates", false, "Looking for the new version…",
         "Procurando a versão nova…", std::nullopt, false, false},
        {S::Checking{}, "Checking…", "Procurando…", "check-updates", true, "Looking for the new version…",
         "Procurando a versão nova…", std::nullopt, false, false},
        {S::UpToDate{}, "You're on the latest version.", "Você já está na versão mais recente.",
         "check-updates", false,
         "No new version was found yet. Try again in a few minutes or download it from the website.",
         "Nenhuma versão nova foi encontrada ainda. Tente de novo em alguns minutos ou baixe pelo site.",
         std::nullopt, true, true},
        {S::Downloading{"0.3.0", 42}, "Downloading… 42%", "Baixando… 42%", "", false,
         "Downloading version 0.3.0… 42%", "Baixando a versão 0.3.0… 42%", 42, false, false},
        {S::Downloading{"0.3.0", std::nullopt}, "Downloading… 0%", "Baixando… 0%", "", false,
         "Downloading version 0.3.0… 0%", "Baixando a versão 0.3.0… 0%", 0, false, false},
        // Only the bar is held to 100; the texts show the percent as stored.
        {S::Downloading{"0.3.0", 250}, "Downloading… 250%", "Baixando… 250%", "", false,
         "Downloading version 0.3.0… 250%", "Baixando a versão 0.3.0… 250%", 100, false, false},
        {S::Installing{"0.3.0"}, "Installing version 0.3.0…", "Instalando a versão 0.3.0…", "", false,
         "Installing version 0.3.0…", "Instalando a versão 0.3.0…", std::nullopt, false, false},
        {S::Ready{"0.3.0"}, "Version 0.3.0 is ready. Restart Tavix to use it.",
         "A versão 0.3.0 está pronta. Reinicie o Tavix para usá-la.", "restart-update", false,
         "Restarting Tavix…", "Reiniciando o Tavix…", std::nullopt, false, false},
        {S::Manual{"0.3.0"}, "Version 0.3.0 is available, but this installation can't update itself.",
         "A versão 0.3.0 está disponível, mas esta instalação não se atualiza sozinha.", "download-update",
         false,
         "This installation can't update itself. Download the new version and install it over this one.",
         "Esta instalação não se atualiza sozinha. Baixe a versão nova e instale por cima desta.",
         std::nullopt, false, true},
        {S::Retrying{}, "Couldn't download the update. Tavix will try again.",
         "Não foi possível baixar a atualização. O Tavix vai tentar de novo.", "check-updates", false,
         "Couldn't download the update. Trying again shortly.",
         "Não foi possível baixar a atualização. Nova tentativa em instantes.", std::nullopt, true, true},
        {S::Failed{UpdatePhase::Check}, "Couldn't look for updates.",
         "Não foi possível procurar atualizações.", "check-updates", false, "Couldn't look for updates.",
         "Não foi possível procurar atualizações.", std::nullopt, true, true},
        {S::Failed{UpdatePhase::Download}, "Couldn't download the update.",
         "Não foi possível baixar a atualização.", "check-updates", false, "Couldn't download the update.",
         "Não foi possível baixar a atualização.", std::nullopt, true, true},
        {S::Failed{UpdatePhase::Signature},
         "The downloaded update doesn't match its signature, so it wasn't installed.",
         "A atualização baixada não confere com a assinatura e não foi instalada.", "check-updates", false,
         "The downloaded update doesn't match its signature, so it wasn't installed.",
         "A atualização baixada não confere com a assinatura e não foi instalada.", std::nullopt, true, true},
        {S::Failed{UpdatePhase::Install}, "Couldn't install the update.",
         "Não foi possível instalar a atualização.", "check-updates", false, "Couldn't install the update.",
         "Não foi possível instalar a atualização.", std::nullopt, true, true},
    };
    for (const auto& c : cases) {
        const S state{c.state};
        const auto what = std::string(c.section_en) + " / " + c.block_en;
        // Needed on each pass, because the previous row ended in Portuguese.
        ui_kit::i18n::install(Language::EnUs);
        const auto section = section_content(state, true);
        EXPECT_EQ(section.status.toStdString(), c.section_en) << what;
        EXPECT_EQ(id_of(section), c.section_button) << what;
        EXPECT_EQ(section.button && section.button->busy, c.busy) << what;
        const auto block = block_content(state, true);
        EXPECT_EQ(block.status.toStdString(), c.block_en) << what;
        EXPECT_EQ(block.progress, c.progress) << what;
        EXPECT_EQ(block.retry, c.retry) << what;
        EXPECT_EQ(block.download, c.download) << what;

        // Without a manual download page only the download buttons go.
        const auto bare_section = section_content(state, false);
        EXPECT_EQ(bare_section.status, section.status) << what;
        // Manual loses its only button here, while a row such as Ready keeps restart-update, since
        // that one needs no page.
        EXPECT_EQ(id_of(bare_section), id_of(section) == "download-update" ? "" : id_of(section)) << what;
        const auto bare_block = block_content(state, false);
        EXPECT_EQ(bare_block.status, block.status) << what;
        // Retrying goes through the model and not the website, so UpToDate still offers it with
        // the download gone.
        EXPECT_EQ(bare_block.retry, c.retry) << what;
        EXPECT_FALSE(bare_block.download) << what;

        // Ids and flags are compared in English only; the second language repeats just the two
        // status texts.
        ui_kit::i18n::install(Language::PtBr);
        EXPECT_EQ(section_content(state, true).status.toStdString(), c.section_pt) << what;
        EXPECT_EQ(block_content(state, true).status.toStdString(), c.block_pt) << what;
    }
    // The loop ends in Portuguese. The labels are not in the table, so the one for each distinct
    // button id is read here.
    ui_kit::i18n::install(Language::EnUs);
    EXPECT_EQ(section_content(S{S::Checking{}}, true).button->label, "Check for updates");
    EXPECT_EQ(section_content(S{S::Ready{"0.3.0"}}, true).button->label, "Restart to update");
    EXPECT_EQ(section_content(S{S::Manual{"0.3.0"}}, true).button->label, "Download the new version");
}

class UpdateViewsModelTest : public UpdatesTest {
protected:
    // Texts are compared in English, and the first model test below ends in Portuguese, so each
    // test has to start by installing the language again.
    void SetUp() override { ui_kit::i18n::install(Language::EnUs); }
    // Keeps the address instead of opening it and returns true. The callback points back to the
    // fixture, so a view holding it must not outlive the test.
    OpenUrl recorder() {
        return [this](const std::string& url) {
            opened.push_back(url);
            return true;
        };
    }
    // Drives the model into `state` as the model itself would.
    void show(S state) {
        // Only the state is replaced; no release is fetched behind it. A test that needs a release
        // to restart into goes through check() instead. Showing an equal state notifies nobody.
        act([&](Updates& u) { u.set_state(std::move(state)); });
    }
    std::vector<std::string> opened;
};

TEST_F(UpdateViewsModelTest, TheSectionRedrawsOnEveryChangeAndRunsOnlyItsShownButton) {
    make();
    // The view gets a plain pointer to the model. As a local it is destroyed before TearDown()
    // drops the model, and the views in the other tests rely on the same order.
    UpdatesSection section(updates.get(), recorder(), nullptr);
    int redraws = 0;
    const auto watch = framework::observe(section, [&] { ++redraws; });
    EXPECT_EQ(section.button(), "check-updates");
    EXPECT_EQ(section.status_text(), "");

    section.press("restart-update");  // not shown in Idle
    settle();
    EXPECT_TRUE(events.empty());
    // The check waits in the manual executor until settle(), which is why Checking and the busy
    // button can be seen here.
    section.press("check-updates");
    EXPECT_TRUE(state().is<S::Checking>()) << "a check the person asked for shows itself";
    EXPECT_TRUE(section.busy());
    section.press("check-updates");  // busy: nothing
    settle();
    EXPECT_EQ(checker->checks(), 1);
    EXPECT_TRUE(state().is<S::UpToDate>());
    // One redraw for Checking and one for UpToDate; the two ignored presses add none.
    EXPECT_EQ(redraws, 2);

    show(S{S::Downloading{"0.3.0", 10}});
    show(S{S::Downloading{"0.3.0", 11}});
    EXPECT_EQ(redraws, 4) << "every percent redraws";
    EXPECT_EQ(section.status_text(), "Downloading… 11%");
    EXPECT_EQ(section.button(), "");

    show(S{S::Manual{"0.3.0"}});
    section.press("download-update");
    EXPECT_EQ(opened, std::vector<std::string>{"https://tavix.example/download"});

    // Pressed once the model has left Ready: nothing.
    show(S{S::Ready{"0.3.0"}});
    EXPECT_EQ(section.button(), "restart-update");
    show(S{S::UpToDate{}});
    section.press("restart-update");
    settle();
    EXPECT_TRUE(events.empty());

    show(S{S::Ready{"0.3.0"}});
    // The translations in use are changed and the model is left alone. The count was 4 after the
    // downloads, then Manual, Ready, UpToDate and Ready made it 8, so the ninth redraw is the
    // language's.
    ui_kit::i18n::translations().set_language(Language::PtBr);
    EXPECT_EQ(redraws, 9) << "a language switch redraws";
    EXPECT_EQ(section.button_label(), "Reiniciar para atualizar");
}

TEST_F(UpdateViewsModelTest, TheSectionRestartsAReadyReleaseAndShowsTheCheckInEveryState) {
    make();
    UpdatesSection section(updates.get(), recorder(), nullptr);
    checker->answer(release());
    // The settle() inside act() carries the check through the download to Ready in one go. Going
    // through check() leaves a release behind the state, which show() would not.
    act([](Updates& u) { u.check(false); });
    ASSERT_TRUE(state().is<S::Ready>());
    section.press("restart-update");
    settle();
    // An asked check sends no event of its own, so the only one is the restart request.
    ASSERT_EQ(events.size(), 1U);
    EXPECT_TRUE(std::holds_alternative<UpdatesEvent::RestartRequested>(events[0].value));

    // Each state here shows the check button for a different reason: nothing newer, a wait before
    // a retry, a failure. The checker's count runs on between them, so it is compared with the
    // value before the press.
    for (const S::Value& shown :
         {S::Value{S::UpToDate{}}, S::Value{S::Retrying{}}, S::Value{S::Failed{UpdatePhase::Signature}}}) {
        show(S{shown});
        const int before = checker->checks();
        section.press("check-updates");
        EXPECT_TRUE(state().is<S::Checking>()) << shown.index();
        settle();
        EXPECT_EQ(checker->checks(), before + 1) << shown.index();
    }
}

TEST_F(UpdateViewsModelTest, TheNoticeOfferFollowsReadyThenRequiredThenManual) {
    const struct {
        S::Value state;
        bool required;
        bool manual_page;
        // 0 is no offer, 1 the restart, 2 the manual download and 3 the required update. The
        // numbers follow the order of the variant, so reordering its types changes this column.
        std::size_t offer;  // the index in NoticeOffer's variant
    } cases[] = {
        {S::Idle{}, false, true, 0},
        {S::Ready{"0.3.0"}, false, true, 1},
        {S::Ready{"0.3.0"}, true, true, 1},
        {S::Manual{"0.3.0"}, false, true, 2},
        {S::Manual{"0.3.0"}, false, false, 0},
        {S::Manual{"0.3.0"}, true, true, 3},
        {S::Checking{}, true, true, 3},
        {S::Downloading{"0.3.0", 40}, true, true, 3},
        {S::Retrying{}, true, true, 3},
        {S::Failed{UpdatePhase::Download}, true, true, 3},
        {S::Retrying{}, false, true, 0},
        {S::Failed{UpdatePhase::Download}, false, true, 0},
        {S::Downloading{"0.3.0", 40}, false, true, 0},
        {S::Disabled{}, false, true, 0},
    };
    // Ready wins even over a required update, and required wins over Manual: that row gives 3, not
    // 2. Without a download page Manual has nothing to offer and gives 0.
    for (const auto& c : cases) {
        make(true,
             c.manual_page ? std::optional<std::string>("https://tavix.example/download") : std::nullopt);
        // require() starts a check at once. The fallback makes it fail, and show() then puts the
        // row's state over the result, while the model stays required.
        checker->set_fallback(check_error());
        if (c.required) act([](Updates& u) { u.require(); });
        show(S{c.state});
        EXPECT_EQ(NoticeOffer::from_updates(*updates).value.index(), c.offer)
            << "state " << c.state.index() << " required " << c.required;
        updates.reset();
    }
}

TEST_F(UpdateViewsModelTest, TheNoticeRedrawsOnlyWhenItsOfferChanges) {
    make();
    UpdateNotice notice(updates.get(), recorder(), nullptr);
    int redraws = 0;
    const auto watch = framework::observe(notice, [&] { ++redraws; });
    EXPECT_EQ(notice.shown(), "");
    show(S{S::Downloading{"0.3.0", 10}});
    show(S{S::Downloading{"0.3.0", 20}});
    show(S{S::Manual{"0.3.0"}});
    EXPECT_EQ(redraws, 1) << "percents while hidden redraw nothing";
    EXPECT_EQ(notice.shown(), "update-download");
    EXPECT_EQ(notice.text(), "New version available");
    // The model notifies without having changed, and the notice redraws only for a different
    // offer.
    act([](Updates& u) { u.notify(); });  // the same address again
    EXPECT_EQ(redraws, 1);
    notice.press("update-restart");  // not offered
    EXPECT_TRUE(opened.empty());
    notice.press("update-download");
    EXPECT_EQ(opened, std::vector<std::string>{"https://tavix.example/download"});

    // Has to be set before require(), whose check would otherwise find nothing newer instead of
    // failing into Retrying.
    checker->set_fallback(check_error());
    act([](Updates& u) { u.require(); });
    EXPECT_EQ(notice.shown(), "update-required");
    EXPECT_EQ(notice.text(), "Required update when you leave the room");
    const int required_redraws = redraws;
    // The first required wait is 5 s, so one check runs here. Checking and Retrying both give the
    // required offer, so the notice has no reason to redraw.
    advance(5s);  // a required retry: Checking, then Retrying again
    EXPECT_EQ(redraws, required_redraws);

    // The prepared answer is taken before the fallback, and Ready then replaces the required offer
    // although the update is still required.
    checker->answer(release());
    act([](Updates& u) { u.check(false); });
    ASSERT_TRUE(state().is<S::Ready>());
    EXPECT_EQ(notice.shown(), "update-restart");
    EXPECT_EQ(notice.text(), "Restart to update");
    notice.press("update-restart");
    settle();
    // Stops the test here if there is no event, because back() on an empty list is undefined.
    ASSERT_FALSE(events.empty());
    EXPECT_TRUE(std::holds_alternative<UpdatesEvent::RestartRequested>(events.back().value));
}

TEST_F(UpdateViewsModelTest, TheScreenRetriesAtOnceAndOpensTheManualPage) {
    make();
    UpdateBlock block(updates.get(), recorder(), nullptr);
    int redraws = 0;
    const auto watch = framework::observe(block, [&] { ++redraws; });
    checker->set_fallback(check_error());
    act([](Updates& u) { u.require(); });
    ASSERT_TRUE(state().is<S::Retrying>());
    EXPECT_EQ(block.title(), "Tavix needs an update");
    EXPECT_TRUE(block.retry_shown());
    EXPECT_TRUE(block.download_shown());
    EXPECT_FALSE(block.progress_shown());
    EXPECT_GT(redraws, 0);

    // settle() runs jobs but does not move the time, and the required retry is still 5 s away, so
    // the extra check can only come from the press.
    const int before = checker->checks();
    block.press("update-block-retry");
    settle();
    EXPECT_EQ(checker->checks(), before + 1) << "without waiting for the pending retry";
    block.press("update-block-download");
    EXPECT_EQ(opened, std::vector<std::string>{"https://tavix.example/download"});

    // An unknown percent still draws the bar, at 0, and hides both buttons.
    show(S{S::Downloading{"0.3.0", std::nullopt}});
    EXPECT_TRUE(block.progress_shown());
    EXPECT_EQ(block.progress(), 0);
    block.press("update-block-retry");  // not shown while downloading
    block.press("update-block-download");
    settle();
    EXPECT_EQ(checker->checks(), before + 1);
    EXPECT_EQ(opened.size(), 1U);
}

}  // namespace
}  // namespace feature_updates::testing
