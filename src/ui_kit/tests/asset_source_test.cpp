/*
 * Checks how UiAssets finds a path across its tables (wordmark, busts, program icons, kit icons),
 * how it lists them, and that the embedded bytes have the form their users need. The tables are
 * also asked directly, and answered_by compares data pointers with them to tell which one served a
 * path, since two icon sets can hold the same name. Counts and positions in the listing are fixed
 * numbers, so adding or removing an asset means updating them here.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <string>

#include "ui_kit/asset_source.h"
#include "ui_kit/bust_asset.h"
#include "ui_kit/icons.h"
#include "ui_kit/kit_assets.h"

namespace ui_kit {
namespace {

using ::testing::ElementsAre;

// In the order of the listing, which is compared with this as a whole.
const std::vector<std::string_view> kBustPaths = {
    "mascot/tavix-robo-busto.webp",
    "mascot/tavix-robo-busto-pipoca.webp",
    "mascot/tavix-robo-busto-fone.webp",
    "mascot/tavix-robo-busto-cachecol.webp",
    "mascot/tavix-robo-busto-capacete.webp",
    "mascot/tavix-robo-busto-gorro.webp",
    "mascot/tavix-robo-busto-gorro-dormir.webp",
    "mascot/tavix-robo-busto-palha.webp",
    "mascot/tavix-robo-busto-pisca-pisca.webp",
    "mascot/tavix-robo-busto-rena.webp",
};

// Nothing is a load that succeeds without bytes; NotFound is an error, or bytes that none of the
// tables owns.
enum class From { Wordmark, Bust, ProgramIcon, KitIcon, Nothing, NotFound };

// Which table answered: the bytes are borrowed, so the data pointer tells.
From answered_by(std::string_view path) {
    // The result has two layers: the outer one holds an error or a success, the inner one bytes or
    // nothing.
    const auto loaded = UiAssets().load(path);
    if (!loaded) return From::NotFound;
    if (!*loaded) return From::Nothing;
    const char* data = (*loaded)->data();
    // The wordmark is told by its path alone; the tables below must also own the very bytes
    // returned.
    if (path == "brand/tavix-wordmark.svg") return From::Wordmark;
    // Comparing addresses rather than contents tells the sets apart even if both held identical
    // drawings.
    if (auto bust = mascot::bust_asset(path); bust && bust->data() == data) return From::Bust;
    if (auto icon = assets::icon_svg(path); icon && icon->data() == data) return From::ProgramIcon;
    if (auto kit = kit_assets::load(path); kit && kit->data() == data) return From::KitIcon;
    return From::NotFound;
}

TEST(AssetSourceTest, PathsResolveByTheirTablesInOrder) {
    const struct {
        std::string_view path;
        From from;
    } cases[] = {
        {"brand/tavix-wordmark.svg", From::Wordmark},
        {"mascot/tavix-robo-busto.webp", From::Bust},
        {"mascot/tavix-robo-busto-pisca-pisca.webp", From::Bust},
        {"icons/hash.svg", From::ProgramIcon},
        {"icons/x.svg", From::ProgramIcon},
        // In both icon sets: the program's own wins.
        {"icons/bell.svg", From::ProgramIcon},
        {"icons/triangle-alert.svg", From::ProgramIcon},
        // Only the kit has these.
        {"icons/search.svg", From::KitIcon},
        {"icons/panel-left.svg", From::KitIcon},
        {"icons/plus.svg", From::KitIcon},
        {"icons/mic.svg", From::KitIcon},
        // A backslash passes the program's tables by and reaches the kit, which reads it as "/".
        {"icons\\bell.svg", From::KitIcon},
        {"icons\\search.svg", From::KitIcon},
        {"icons\\hash.svg", From::NotFound},
        // Case-sensitive, exact, no leading separator.
        {"ICONS/BELL.SVG", From::NotFound},
        {"icons/Bell.svg", From::NotFound},
        {"/icons/bell.svg", From::NotFound},
        {"icons/bell.svg ", From::NotFound},
        {"mascot/tavix-robo-busto", From::NotFound},
        // A folder is no file.
        {"icons/", From::NotFound},
        {"mascot/", From::NotFound},
        {"", From::Nothing},
    };
    // The path is printed on failure, as the enum value alone would not say which row broke.
    for (const auto& c : cases) EXPECT_EQ(answered_by(c.path), c.from) << c.path;
}

TEST(AssetSourceTest, UnknownPathErrorQuotesThePathAsWritten) {
    // The message repeats the caller's text unchanged: case and backslashes are not normalised in
    // it.
    EXPECT_EQ(UiAssets().load("icons/").error().display(), "could not find asset at path \"icons/\"");
    EXPECT_EQ(UiAssets().load("ICONS\\Bell.svg").error().display(),
              "could not find asset at path \"ICONS\\Bell.svg\"");
}

TEST(AssetSourceTest, ListingFollowsTheTablesAndKeepsDuplicates) {
    const UiAssets assets;
    EXPECT_THAT(assets.list("brand/"), ElementsAre("brand/tavix-wordmark.svg"));
    EXPECT_EQ(assets.list("mascot/"), kBustPaths);
    // The first bell is the program's; the second opens the kit's run, which follows on in sorted
    // order.
    EXPECT_THAT(assets.list("icons/b"), ElementsAre("icons/bell.svg", "icons/bell.svg", "icons/book-open.svg",
                                                    "icons/bot.svg", "icons/building-2.svg"));
    EXPECT_TRUE(assets.list("nothing/").empty());
    // Prefixes are matched as plain text: unlike in load, a backslash does not reach the kit's
    // icons here.
    EXPECT_TRUE(assets.list("icons\\").empty());
    EXPECT_TRUE(assets.list("Icons/").empty());

    const auto all = assets.list("");
    // 1 wordmark + 10 busts + 31 program icons + 106 kit icons, with names held by both sets
    // counted twice.
    ASSERT_EQ(all.size(), 148u);
    EXPECT_EQ(all[0], "brand/tavix-wordmark.svg");
    EXPECT_EQ(std::vector(all.begin() + 1, all.begin() + 11), kBustPaths);
    // The program icons fill places 11 to 41 (11 + 31 - 1), right after the wordmark at 0 and the
    // busts at 1 to 10; the kit's follow from 42.
    EXPECT_EQ(all[11], "icons/bell.svg");
    EXPECT_EQ(all[41], "icons/x.svg");
    const auto icons = assets.list("icons/");
    EXPECT_EQ(std::ranges::count(icons, "icons/bell.svg"), 2);
    EXPECT_EQ(std::ranges::count(icons, "icons/triangle-alert.svg"), 2);
    // Every listed path loads.
    for (auto path : all) EXPECT_TRUE(assets.load(path).has_value()) << path;
}

TEST(AssetSourceTest, KitIconSetIsSortedAndServesWhatTheViewsName) {
    const auto kit = kit_assets::list("");
    EXPECT_EQ(kit.size(), 106u);
    EXPECT_TRUE(std::ranges::is_sorted(kit));
    // Asked of the kit directly, so a program icon of the same name cannot answer in its place.
    for (auto name : {"eye", "eye-off", "mic", "panel-left", "plus", "refresh-cw", "search"}) {
        EXPECT_TRUE(kit_assets::load("icons/" + std::string(name) + ".svg")) << name;
    }
}

// The root must match to the byte, line breaks included. Its stroke is currentColor, which leaves
// the colour to whoever draws the icon, so an icon with a fixed stroke on its root fails here.
TEST(AssetSourceTest, ProgramIconsAreBareTintableDocuments) {
    const auto icons = assets::program_icons();
    ASSERT_EQ(icons.size(), 31u);
    for (const auto& icon : icons) {
        const std::string_view svg = icon.bytes;
        EXPECT_TRUE(
            svg.starts_with("<svg\n  xmlns=\"http://www.w3.org/2000/svg\"\n  width=\"24\"\n"
                            "  height=\"24\"\n  viewBox=\"0 0 24 24\"\n  fill=\"none\"\n"
                            "  stroke=\"currentColor\"\n  stroke-width=\"2\"\n"
                            "  stroke-linecap=\"round\"\n  stroke-linejoin=\"round\"\n>"))
            << icon.path;
        // Neither class attributes nor comments may be left in the embedded text.
        EXPECT_EQ(svg.find("class="), std::string_view::npos) << icon.path;
        EXPECT_EQ(svg.find("<!--"), std::string_view::npos) << icon.path;
        // Rough bounds that catch a document cut short or one with far more in it than a simple
        // icon.
        EXPECT_GE(svg.size(), 260u) << icon.path;
        EXPECT_LE(svg.size(), 520u) << icon.path;
    }
}

TEST(AssetSourceTest, WordmarkAndBustsAreWhatTheirViewsExpect) {
    // The first star opens the expected, the second the optional inside it.
    const std::string_view wordmark = **UiAssets().load("brand/tavix-wordmark.svg");
    // No width or height on the root: the element that shows it sizes it.
    EXPECT_TRUE(
        wordmark.starts_with("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 -742 2092 758\">\n"));
    EXPECT_TRUE(wordmark.ends_with("</svg>\n"));

    for (auto path : kBustPaths) {
        const std::string_view webp = **UiAssets().load(path);
        // A RIFF file has its tag in bytes 0 to 3, its length in 4 to 7 and the format name in 8
        // to 11.
        EXPECT_TRUE(webp.starts_with("RIFF") && webp.substr(8, 4) == "WEBP") << path;
        // fromRawData does not copy; the embedded bytes outlive the image made from them. A failed
        // decode gives a null image of size 0 by 0, which the next line reports.
        const QImage image = QImage::fromData(QByteArray::fromRawData(webp.data(), qsizetype(webp.size())));
        EXPECT_EQ(image.size(), QSize(192, 192)) << path;
    }
}

}  // namespace
}  // namespace ui_kit
