/*
 * Compares GetCurrentDirectoryW with getcwd, both for a buffer that fits and for ones that are too
 * small.
 */
#include "hal/winapi/Directory.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <unistd.h>

using namespace winapi;

TEST(CurrentDirectoryQuery, FillsWideUnitsOrReportsTheSizeNeeded) {
    char path[PATH_MAX];
    ASSERT_NE(nullptr, getcwd(path, sizeof path));
    DWORD length = static_cast<DWORD>(std::strlen(path));

    WCHAR small[2] = {0x1234, 0x1234};
    // The size needed includes the terminator, the length returned on success does not. For "/"
    // the length is 1, so a size of 1 is passed, as 2 would be enough.
    EXPECT_EQ(length + 1, GetCurrentDirectoryW(length < 2 ? length : 2, small));
    EXPECT_EQ(0x1234, small[0]);
    EXPECT_EQ(length + 1, GetCurrentDirectoryW(0, nullptr));

    WCHAR buffer[PATH_MAX + 1];
    ASSERT_EQ(length, GetCurrentDirectoryW(PATH_MAX + 1, buffer));
    for (DWORD i = 0; i < length; ++i)
        ASSERT_EQ(static_cast<unsigned char>(path[i]), buffer[i]) << i;
    EXPECT_EQ(0, buffer[length]);
}
