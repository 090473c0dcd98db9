/*
 * Checks how Windows library names and export ordinals turn into shared-object and symbol names,
 * then loads a stub library and looks up its exports. The folder set by one call steers the loads
 * that follow, so the tests that set it change it again before they end.
 */
#include "platform/DynamicLibrary.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

TEST(DynamicLibrary, WindowsNamesMapToSharedObjects) {
    const std::pair<const char*, const char*> cases[] = {
        {"KespClientD.dll", "libKespClientD.so"},
        {"KespClient.dll", "libKespClient.so"},
        {"Other.dll", "libOther.so"},
        {"Plain", "libPlain.so"},
    };
    for (const auto& [windows, so] : cases) EXPECT_EQ(platform::SharedObjectName(windows), so) << windows;
    EXPECT_EQ(platform::OrdinalSymbolName(1), "ordinal_1");
    EXPECT_EQ(platform::OrdinalSymbolName(27), "ordinal_27");
}

// A null handle is valid input for the lookup and gives null.
TEST(DynamicLibrary, AnAbsentLibraryIsNull) {
    tolvtest::TempDir empty;
    platform::SetLibraryFolder(empty.Path().string());
    EXPECT_EQ(platform::LoadLibrary("KespClient.dll"), nullptr);
    EXPECT_EQ(platform::GetProcAddressByOrdinal(nullptr, 1), nullptr);
    platform::SetLibraryFolder("");
}

TEST(DynamicLibrary, ExportsAreFoundByOrdinalInTheLibraryFolder) {
    platform::SetLibraryFolder(std::string(TOLV_CLIENT_STUB_DIR) + "/release");
    platform::LibraryHandle library = platform::LoadLibrary("KespClient.dll");
    // Changed back before the assertion, which may leave the test early; the lookups below need
    // only the handle.
    platform::SetLibraryFolder("");
    ASSERT_NE(library, nullptr);
    EXPECT_NE(platform::GetProcAddressByOrdinal(library, 1), nullptr);
    EXPECT_NE(platform::GetProcAddressByOrdinal(library, 27), nullptr);
    EXPECT_EQ(platform::GetProcAddressByOrdinal(library, 2), nullptr); // not exported
    EXPECT_NE(platform::GetProcAddress(library, "KespStub_Calls"), nullptr);
}

} // namespace
