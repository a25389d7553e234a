/*
 * Formats a progress report and redraws it in place on one line. update() stores each count but
 * draws only when the interval allows, draw() goes back to the line's start and overwrites it, and
 * finish() shows a held-back count and ends the line.
 */
#include "progress_line.h"

#include <cmath>
#include <cstdio>

namespace lisselmark::cli {

namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(250);

std::string clockText(double seconds) {
    // Rounded up, so 10.2 seconds shows as 0:11 and 0:00 means nothing is left.
    const long long whole = static_cast<long long>(std::ceil(seconds));
    char text[32];
    if (whole >= 3600) {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
    }
    return text;
}

}  // namespace

std::string progressText(long long done, std::optional<long long> total, double seconds) {
    std::string text = std::to_string(done);
    if (total) text += "/" + std::to_string(*total);
    text += (total ? *total : done) == 1 ? " frame" : " frames";
    // Both guards protect a division: by seconds here, and by fps below, which would be 0 with no
    // frame done.
    if (seconds > 0 && done > 0) {
        const double fps = static_cast<double>(done) / seconds;
        char rate[32];
        std::snprintf(rate, sizeof rate, ", %.1f fps", fps);
        text += rate;
        if (total && *total >= done) text += ", " + clockText(static_cast<double>(*total - done) / fps) + " left";
    }
    return text;
}

ProgressLine::ProgressLine(std::ostream& out, bool enabled, std::optional<long long> total)
    : out_(out), enabled_(enabled), total_(total), start_(Clock::now()), lastDraw_(start_) {}

void ProgressLine::update(long long done) {
    // Stored before the early returns, so finish() can still draw a count the interval held back.
    done_ = done;
    if (!enabled_) return;
    const Clock::time_point now = Clock::now();
    if (drawn_ && now - lastDraw_ < kRedrawInterval) return;
    lastDraw_ = now;
    draw(done);
}

void ProgressLine::finish() {
    if (!enabled_ || !drawn_) return;
    // Redrawn, the same line would show twice where standard error is kept.
    if (drawnDone_ != done_) draw(done_);
    out_ << '\n' << std::flush;
    // A second finish() then prints nothing, and a later update() draws at once.
    drawn_ = false;
}

void ProgressLine::draw(long long done) {
    const double seconds = std::chrono::duration<double>(Clock::now() - start_).count();
    std::string text = "lisselmark: " + progressText(done, total_, seconds);
    const std::size_t length = text.size();
    // Spaces cover the tail of a longer previous line, which '\r' alone would leave visible.
    if (length < lastLength_) text.append(lastLength_ - length, ' ');
    lastLength_ = length;
    out_ << '\r' << text << std::flush;
    drawnDone_ = done;
    drawn_ = true;
}

}  // namespace lisselmark::cli
