/*
 * Checks how the account's state and errors are put before the user. The first tests call the
 * mapping functions directly, with no account: state to text and buttons, and error to problem.
 * The last one puts a section on a real account from the fixture and follows button presses and
 * redraws through a sign-in that is cancelled.
 */
#include "feature_account/account_section.h"
#include "feature_account/tests/account_fixture.h"

namespace feature_account {
namespace {

using S = AccountState;

// Keeps the order of the buttons, so the comparisons below also fail when two of them swap places.
std::vector<std::string> ids_of(const AccountBlock& block) {
    std::vector<std::string> ids;
    for (const auto& b : block.buttons) ids.emplace_back(b.id);
    return ids;
}

TEST(AccountBlockTest, EachStateHasItsTextAndButtonsInBothLanguages) {
    // One row for each state, with its text in both languages and its button ids from first to
    // last. An empty list means the state offers no button, as while restoring.
    const struct {
        S::Value state;
        const char* english;
        const char* portuguese;
        std::vector<std::string> ids;
    } cases[] = {
        {S::Disabled{},
         "This build has no sign-in server.",
         "Esta compilação não tem servidor de login.",
         {}},
        {S::SignedOut{},
         "Sign in to use your account in this app.",
         "Entre com a sua conta para usá-la neste app.",
         {"sign-in"}},
        {S::Restoring{}, "Connecting…", "Conectando…", {}},
        {S::SigningIn{},
         "Continue in your browser. This screen updates by itself.",
         "Continue no navegador. Esta tela atualiza sozinha.",
         {"reopen-sign-in", "cancel-sign-in"}},
        {S::SignedIn{"Ana", "ana@x.org"},
         "Signed in as Ana (ana@x.org).",
         "Conectado como Ana (ana@x.org).",
         {"sign-out"}},
        {S::Failed{AccountProblem::TimedOut},
         "Could not sign in: the browser did not come back in time",
         "Não foi possível entrar: o navegador não voltou a tempo",
         {"sign-in"}},
        {S::RenewFailed{AccountProblem::Offline},
         "Could not reach your account: the server did not respond. Your login is still saved.",
         "Não foi possível acessar a sua conta: o servidor não respondeu. O login continua salvo.",
         {"reconnect", "sign-out"}},
    };
    // The language is a global setting and each row ends in Portuguese, so each begins by
    // installing English again. The ids do not depend on the language and are compared once.
    for (const auto& c : cases) {
        ui_kit::i18n::install(core_i18n::Language::EnUs);
        const auto english = account_block(S{c.state});
        EXPECT_EQ(english.status.toStdString(), c.english);
        // The English text is printed on failure to tell which row it was.
        EXPECT_EQ(ids_of(english), c.ids) << c.english;
        ui_kit::i18n::install(core_i18n::Language::PtBr);
        EXPECT_EQ(account_block(S{c.state}).status.toStdString(), c.portuguese);
    }
    // The loop leaves Portuguese installed, and the labels below are the English ones.
    ui_kit::i18n::install(core_i18n::Language::EnUs);
    const auto renew = account_block(S{S::RenewFailed{AccountProblem::Local}});
    // An ASSERT, because the lines below index both buttons and must not run on a shorter list.
    ASSERT_EQ(renew.buttons.size(), 2u);
    EXPECT_EQ(renew.buttons[0].label, "Try again");
    EXPECT_EQ(renew.buttons[1].label, "Sign out");
}

TEST(AccountProblemTest, ErrorsMapToTheirProblems) {
    using core_guilds::storefront::client::ApiError;
    using core_session::SessionError;
    // Several errors share a problem: having no login counts as refused, just like the issuer's
    // own refusal, while a state mismatch and a cancelled sign-in both fall under unexpected.
    const std::pair<SessionError, AccountProblem> sessions[] = {
        {SessionError::transport("x"), AccountProblem::Offline},
        {SessionError::refused({"invalid_grant", {}}), AccountProblem::Refused},
        {SessionError::unexpected("x"), AccountProblem::Unexpected},
        {SessionError::state_mismatch(), AccountProblem::Unexpected},
        {SessionError::not_signed_in(), AccountProblem::Refused},
        {SessionError::cancelled(), AccountProblem::Unexpected},
        {SessionError::timed_out(), AccountProblem::TimedOut},
        {SessionError::local(5), AccountProblem::Local},
    };
    for (const auto& [error, problem] : sessions) EXPECT_EQ(problem_of(error), problem) << error.display();
    // Only 401 and 403 count as refused. Other client errors, here 404 and 426, are unexpected, as
    // is an answer that cannot be decoded.
    const std::pair<ApiError, AccountProblem> apis[] = {
        {ApiError::transport("x"), AccountProblem::Offline},
        {ApiError::status(401, {}), AccountProblem::Refused},
        {ApiError::status(403, {}), AccountProblem::Refused},
        {ApiError::status(426, {}), AccountProblem::Unexpected},
        {ApiError::status(404, {}), AccountProblem::Unexpected},
        {ApiError::decode("x"), AccountProblem::Unexpected},
    };
    for (const auto& [error, problem] : apis) EXPECT_EQ(problem_of(error), problem) << error.display();
}

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class AccountSectionTest : public testing::AccountTest {};

TEST_F(AccountSectionTest, RedrawsOnARealChangeAndRunsItsButtons) {
    make_account(api.config());
    AccountSection section(account.get(), nullptr);
    int redraws = 0;
    const auto watch = framework::observe(section, [&] { ++redraws; });
    EXPECT_EQ(section.status_text(), "Sign in to use your account in this app.");
    // The account is already signed out, so setting an equal state must not reach the observer.
    act([](Account& a) { a.set_state(AccountState{AccountState::SignedOut{}}); });
    EXPECT_EQ(redraws, 0) << "no change, no redraw";

    section.press("sign-out");  // not shown while signed out
    settle();
    EXPECT_TRUE(opened.empty());
    section.press("sign-in");
    settle();
    EXPECT_EQ(opened.size(), 1u);
    // The count is still from the start of the test: none for the equal state, none for the
    // ignored press, one for the move to signing in.
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(section.buttons(), (QStringList{"reopen-sign-in", "cancel-sign-in"}));
    // Labels are looked up by button id, apart from the ordered list of ids.
    EXPECT_EQ(section.labels().value("cancel-sign-in").toString(), "Cancel");
    section.press("cancel-sign-in");
    settle();
    // Cancelling is enough to return to signed out; the executor holding the sign-in's wait is not
    // run in this test.
    EXPECT_TRUE(account->state().is<AccountState::SignedOut>());
}

}  // namespace
}  // namespace feature_account
