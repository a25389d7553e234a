// The progress line on standard error: frames done, speed, time left.
#pragma once

#include <chrono>
#include <optional>
#include <ostream>
#include <string>

namespace lisselmark::cli {

// "12/300 frames, 24.5 fps, 0:11 left"; without a total, "12 frames, 24.5 fps";
// "1 frame" and "1/1 frame".
std::string progressText(long long done, std::optional<long long> total, double seconds);

class ProgressLine {
public:
    using Clock = std::chrono::steady_clock;

    // A disabled line prints nothing.
    ProgressLine(std::ostream& out, bool enabled, std::optional<long long> total);

    void setTotal(std::optional<long long> total) { total_ = total; }
    // Redraws at most a few times a second.
    void update(long long done);
    // Ends the line, if anything was drawn, after drawing the last count
    // given unless the line already shows it.
    void finish();

private:
    void draw(long long done);

    std::ostream& out_;
    bool enabled_;
    std::optional<long long> total_;
    Clock::time_point start_;
    Clock::time_point lastDraw_;
    std::size_t lastLength_ = 0;
    long long done_ = 0;
    long long drawnDone_ = -1;  // the count the line shows
    bool drawn_ = false;
};

}  // namespace lisselmark::cli
