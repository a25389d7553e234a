/*
 * Covers the progress text, the line that redraws it, and the search for the plugin file.
 * progressText is checked as a plain function of count, total and seconds; ProgressLine is checked
 * through what it writes to a string stream.
 */
#include "plugin_location.h"
#include "progress_line.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace lisselmark::cli {
namespace {

TEST(ProgressText, ShowsRateAndTimeLeftWhenTheTotalIsKnown) {
    EXPECT_EQ(progressText(0, 300, 0.0), "0/300 frames");
    // 50 frames in 2 s is 25 fps, so the 250 left take 10 s. Below, 3601 s left brings in the
    // hours field.
    EXPECT_EQ(progressText(50, 300, 2.0), "50/300 frames, 25.0 fps, 0:10 left");
    EXPECT_EQ(progressText(10, 7210, 1.0), "10/7210 frames, 10.0 fps, 12:00 left");
    EXPECT_EQ(progressText(1, 3602, 1.0), "1/3602 frames, 1.0 fps, 1:00:01 left");
    EXPECT_EQ(progressText(12, std::nullopt, 4.0), "12 frames, 3.0 fps");
}

TEST(ProgressLine, DrawsOverItselfAndEndsTheLineOnce) {
    std::ostringstream out;
    ProgressLine line(out, true, 20);
    line.update(1);  // the first update always draws
    line.update(2);  // too soon after it
    // Has to draw the count that the second update held back, or 2/20 would never appear.
    line.finish();
    line.finish();
    const std::string text = out.str();
    EXPECT_EQ(text.rfind("\rlisselmark: 1/20 frames", 0), 0u) << text;
    EXPECT_NE(text.find("\rlisselmark: 2/20 frames"), std::string::npos) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
    EXPECT_EQ(text.back(), '\n');

    std::ostringstream silent;
    ProgressLine off(silent, false, 20);
    off.update(5);
    off.finish();
    EXPECT_EQ(silent.str(), "");
}

TEST(PluginLocation, LooksOnlyBesideTheExecutable) {
    const std::filesystem::path prefix = std::filesystem::path("/opt") / "lm";
    // The order matters: findPlugin returns the first candidate that exists.
    EXPECT_EQ(pluginCandidates((prefix / "bin" / "lisselmark").string()),
              (std::vector<std::string>{(prefix / "bin" / pluginFileName()).string(),
                                        (prefix / "lib" / pluginFileName()).string()}));
    EXPECT_EQ(pluginCandidates(""), std::vector<std::string>{});

    test::TempDir dir;
    // An empty file is enough, since the search does not load it.
    test::writeFile(dir.file("liblisselmark.so"), "");
    EXPECT_EQ(findPlugin({dir.file("missing.so"), dir.file("liblisselmark.so")}), dir.file("liblisselmark.so"));
    EXPECT_EQ(findPlugin({dir.file("missing.so")}), "");
}

}  // namespace
}  // namespace lisselmark::cli
