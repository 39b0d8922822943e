/*
 * Checks the log through Log::Capture, which collects messages as text in place of the previous
 * sink until it goes out of scope. Captures nest, so an inner one hides its messages from the
 * outer. The minimum level is set separately from any capture.
 */
#include "platform/core/Log.h"

#include <gtest/gtest.h>

namespace aloft {
namespace {

TEST(LogTest, CaptureTakesOneLinePerMessage) {
    Log::Capture capture;
    Log::Info("first");
    // Both \r and \n become a space, hence the two spaces before "here".
    Log::Warning("two\nlines\r\nhere");
    Log::Error(Str() << "x = " << 3);
    EXPECT_EQ(3, capture.count());
    EXPECT_EQ("[info] first\n[warning] two lines  here\n[error] x = 3\n", capture.text());
    EXPECT_TRUE(capture.Contains("x = 3"));
}

TEST(LogTest, CaptureRestoresThePreviousSink) {
    Log::Capture outer;
    {
        Log::Capture inner;
        Log::Info("inner");
        EXPECT_EQ(1, inner.count());
    }
    Log::Info("outer");
    EXPECT_EQ(1, outer.count());
    EXPECT_FALSE(outer.Contains("inner"));
}

TEST(LogTest, MinLevelDropsLowerMessages) {
    Log::Capture capture;
    Log::SetMinLevel(Log::Level::Warning);
    Log::Info("dropped");
    Log::Warning("kept");
    Log::SetMinLevel(Log::Level::Debug);
    Log::Debug("shown again");
    EXPECT_EQ("[warning] kept\n[debug] shown again\n", capture.text());
}

}  // namespace
}  // namespace aloft
