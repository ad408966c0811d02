// The diagnostic print: to its sink, and only while enabled.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Log.h"

using namespace engine;

// Captures what reaches the print sink and shows that a line printed while printing is disabled is
// dropped, not held back until it is enabled again.
TEST(DiagnosticPrint, GoesToTheSinkOnlyWhileEnabled) {
    std::vector<std::string> got;
    setPrintSink([&](const std::string& s) { got.push_back(s); });
    setPrintEnabled(false);
    print("hidden");
    setPrintEnabled(true);
    EXPECT_TRUE(printEnabled());
    print("sounds: no such sound: x");
    setPrintSink(nullptr);
    EXPECT_EQ(got, (std::vector<std::string>{"sounds: no such sound: x"}));
}
