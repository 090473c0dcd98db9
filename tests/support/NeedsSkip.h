#pragma once
// A test that needs something the machine lacks (Xvfb, a font) skips on a
// developer's machine, but fails under CI=true, where scripts/install-deps has
// installed everything: a skip there would hide that the test never ran.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace tolvtest {

inline bool InCi() {
    const char* ci = std::getenv("CI");
    return ci && std::strcmp(ci, "true") == 0;
}

} // namespace tolvtest

#define TOLV_SKIP_OR_FAIL_IN_CI(message)                                                          \
    do {                                                                                          \
        if (::tolvtest::InCi()) GTEST_FAIL() << message << " (CI=true: a skip is a failure)";     \
        else GTEST_SKIP() << message;                                                             \
    } while (0)
