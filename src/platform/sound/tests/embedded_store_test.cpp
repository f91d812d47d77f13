/*
 * Checks the table of embedded sound files: its size and sort order, the manifest, and which
 * spellings of a path find a file.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/sound/embedded_store.h"

namespace platform::sound {
namespace {

TEST(EmbeddedStore, HoldsTheManifestAndTheFilesSorted) {
    const auto files = stored_files();
    // These are the 134 sound files the manifest names plus the manifest itself; 98 of them are
    // variants.
    EXPECT_EQ(files.size(), 135U);
    EXPECT_TRUE(std::ranges::is_sorted(files, {}, &StoredFile::path));
    EXPECT_EQ(
        std::ranges::count_if(files, [](const StoredFile& f) { return f.path.starts_with("variantes/"); }),
        98);
    const auto manifest = load_manifest();
    ASSERT_TRUE(manifest);
    EXPECT_EQ(manifest->size(), 28563U);
    EXPECT_EQ(manifest->back(), '\n');
}

TEST(EmbeddedStore, LooksUpPathsByteForByte) {
    const auto slash = asset("variantes/tavix-som-alguem-saiu-esq-3.wav");
    ASSERT_TRUE(slash);
    const auto backslash = asset("variantes\\tavix-som-alguem-saiu-esq-3.wav");
    ASSERT_TRUE(backslash);
    // Equal addresses show that both separators lead to the same stored file, not to two copies.
    EXPECT_EQ(slash->data(), backslash->data());
    // Near misses must fail: a directory name alone, a leading slash or dot, or other letter case
    // is not resolved.
    for (const char* missing : {"", "variantes", "/sons.json", "./sons.json", "SONS.json", "variantes/"}) {
        EXPECT_FALSE(asset(missing)) << missing;
    }
}

// With one path a prefix of the other, the lookup must still tell them apart; comparing addresses
// shows which entry was found.
TEST(EmbeddedStore, ShorterPathSortsFirst) {
    static const std::byte kA[] = {std::byte{1}};
    static const std::byte kB[] = {std::byte{2}};
    const StoredFile table[] = {{"a", kA}, {"ab", kB}};
    EXPECT_EQ(find_file(table, "a")->data(), kA);
    EXPECT_EQ(find_file(table, "ab")->data(), kB);
    EXPECT_FALSE(find_file(table, "b"));
}

}  // namespace
}  // namespace platform::sound
