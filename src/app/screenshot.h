#pragma once
// Screenshots on the key "s": saved to the documents directory as WIDTHxHEIGHT_STAMP.png.
#include <ctime>
#include <string>

namespace engine {
class Runtime;
}

namespace app {

// The local time as year, month, day, hour, minute and second in decimal without leading zeros or
// separators (two moments can give the same stamp).
std::string screenshotStamp(const std::tm& local);
std::string screenshotFileName(int pixelWidth, int pixelHeight, const std::tm& local);
void installScreenshotKey(engine::Runtime& runtime);
// Captures now and saves 100 ms later.
void takeScreenshot(engine::Runtime& runtime);

}  // namespace app
