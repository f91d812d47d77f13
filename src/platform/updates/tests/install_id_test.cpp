/*
 * Covers reading and creating the install id kept in a data folder. A valid UUID comes back
 * trimmed and in lower case with its file untouched; anything else leads to a new id that is
 * written to the file. A failed write is an error, not an id that would be lost.
 */
#include "platform/updates/install_id.h"

#include <cerrno>

#include <gtest/gtest.h>

#include "base/uuid.h"
#include "test_support/temp_dir.h"

namespace platform::updates {
namespace {

using test_support::read_text;
using test_support::TempDir;
using test_support::write_text;

TEST(InstallIdTest, AnyFormOfAnIdIsReadInLowerCaseAndTheFileIsKept) {
    const TempDir data;
    // Departs from the plain form in three ways: a leading space, capitals and a line break.
    const std::string file = " 67E55044-10B1-426F-9247-BB680E5FE0C8\n";
    write_text(install_id_path(data.path()), file);
    const auto id = install_id(data.path());
    ASSERT_TRUE(id) << id.error().display();
    EXPECT_EQ(*id, "67e55044-10b1-426f-9247-bb680e5fe0c8");
    EXPECT_EQ(read_text(install_id_path(data.path())), file);
}

TEST(InstallIdTest, AnythingElseIsReplacedByANewIdWithoutALineBreak) {
    const struct {
        const char* name;
        std::optional<std::string> file;
    } cases[] = {
        {"a word", "hello\n"},
        {"no UTF-8", std::string("67e55044-10b1-426f-9247-bb680e5fe0c8\xff")},
        {"no file", std::nullopt},
    };
    for (const auto& c : cases) {
        const TempDir home;
        // In the case without a file neither folder exists, so install_id has to create both.
        const auto data = home / "roaming" / "data";  // not there yet
        if (c.file) write_text(install_id_path(data), *c.file);
        const auto id = install_id(data);
        ASSERT_TRUE(id) << c.name << ": " << id.error().display();
        EXPECT_EQ(base::parse_uuid(*id), *id) << c.name;
        // Eight digits, a hyphen, four digits and a hyphen fill 0 to 13, so index 14 is the
        // version digit; 4 marks a random UUID.
        EXPECT_EQ((*id)[14], '4') << c.name;
        EXPECT_EQ(read_text(install_id_path(data)), *id) << c.name;
        EXPECT_EQ(install_id(data), *id) << c.name << ": read back unchanged";
    }
}

TEST(InstallIdTest, AFileThatCannotBeWrittenFailsNamingIt) {
    const TempDir data;
    std::filesystem::create_directories(install_id_path(data.path()));  // a folder in its place
    const auto id = install_id(data.path());
    ASSERT_FALSE(id);
    EXPECT_EQ(id.error().display(),
              "writing " + install_id_path(data.path()).string() + ": " + base::system_error(EISDIR).text);
}

}  // namespace
}  // namespace platform::updates
