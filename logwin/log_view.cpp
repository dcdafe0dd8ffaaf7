/*
 * Computes line numbers and pixel distances from a LogView and the line count, changing neither. A
 * dragged bar's position becomes a line or an offset through LogView_FromBar, then a clamped step
 * for the caller to add, and the result goes back to the bar through LogView_ToBar. Painting takes
 * its lines from LogView_LinesIn and places them with LogView_Baseline.
 */
#include "logwin/log_view.h"

#include <algorithm>

std::size_t LogView_VisibleLines(const LogView& v) {
    return v.lineHeight > 0 && v.cy > 0 ? static_cast<std::size_t>(v.cy / v.lineHeight) : 0;
}

std::size_t LogView_MaxTopLine(const LogView& v, std::size_t count) {
    const std::size_t visible = LogView_VisibleLines(v);
    return count > visible ? count - visible : 0;
}

long LogView_MaxOffset(const LogView& v) {
    return std::max(0L, v.widestLine - v.cx);
}

// With H 200 and lines of 16, the shown strip gets 180 % 16 + 20 = 24, which leaves 176, or 11
// lines. Hidden, it keeps 200 % 16 = 8, which leaves 12 lines.
long LogView_StripHeight(long h, long lineHeight, bool showExtrema) {
    if (lineHeight <= 0) return 0;
    return ((showExtrema ? 9 : 10) * h / 10) % lineHeight + (h / 10) * (showExtrema ? 1 : 0);
}

LineRange LogView_LinesIn(const LogView& v, std::size_t count, long updateTop, long updateBottom) {
    LineRange r;
    if (v.lineHeight <= 0) return r;
    // The distances are turned round to run from the top. With cy 160, lines of 16 and a band from
    // 100 down to 60, the range is topLine + 3 to topLine + 7; the + 1 takes in the line that the
    // lower edge cuts.
    const long fromTop = std::max(0L, v.cy - updateTop) / v.lineHeight;
    const long toBottom = std::max(0L, v.cy - updateBottom) / v.lineHeight + 1;
    r.first = std::min(count, v.topLine + static_cast<std::size_t>(fromTop));
    r.end = std::min(count, v.topLine + static_cast<std::size_t>(toBottom));
    if (r.end < r.first) r.end = r.first;
    return r;
}

long LogView_Baseline(const LogView& v, std::size_t i) {
    // Expects i not to lie above topLine, as the unsigned difference would wrap.
    const long rows = static_cast<long>(i + 1 - v.topLine);
    return v.cy + v.descender - rows * v.lineHeight;
}

TitleLines LogView_TitleLines(const LogView& v, std::size_t count) {
    const std::size_t visible = LogView_VisibleLines(v);
    if (visible == 0) return {};
    return {v.topLine + 1, std::min(count, v.topLine + visible)};
}

long long LogView_VerticalStep(const LogView& v, std::size_t count, int command,
                               std::size_t trackedLine) {
    const long long page = std::max<long long>(1, static_cast<long long>(LogView_VisibleLines(v)));
    const long long top = static_cast<long long>(v.topLine);
    long long step = 0;
    switch (static_cast<ScrollCommand>(command)) {
    case ScrollCommand::LineBack: step = -1; break;
    case ScrollCommand::LineOn: step = 1; break;
    case ScrollCommand::PageBack: step = -page; break;
    case ScrollCommand::PageOn: step = page; break;
    case ScrollCommand::Track: step = static_cast<long long>(trackedLine) - top; break;
    default: break;
    }
    const long long maxTop = static_cast<long long>(LogView_MaxTopLine(v, count));
    return std::clamp(top + step, 0LL, std::max(0LL, maxTop)) - top;
}

long LogView_HorizontalStep(const LogView& v, int command, long trackedOffset) {
    long step = 0;
    switch (static_cast<ScrollCommand>(command)) {
    case ScrollCommand::LineBack: step = -v.charWidth; break;
    case ScrollCommand::LineOn: step = v.charWidth; break;
    case ScrollCommand::PageBack: step = -8 * v.charWidth; break;
    case ScrollCommand::PageOn: step = 8 * v.charWidth; break;
    case ScrollCommand::Release: step = trackedOffset - v.offset; break;
    default: break;
    }
    return std::clamp(v.offset + step, 0L, LogView_MaxOffset(v)) - v.offset;
}

int LogView_ToBar(std::uint64_t value, std::uint64_t max) {
    if (max <= static_cast<std::uint64_t>(kScrollBarMax)) return static_cast<int>(value);
    // With max 65534, value 50000 becomes 25000, and LogView_FromBar turns that back into 50000.
    return static_cast<int>(value * kScrollBarMax / max);
}

std::uint64_t LogView_FromBar(int bar, std::uint64_t max) {
    if (bar < 0) return 0;
    if (max <= static_cast<std::uint64_t>(kScrollBarMax)) return static_cast<std::uint64_t>(bar);
    return std::min(max, static_cast<std::uint64_t>(bar) * max / kScrollBarMax);
}
