// The logging window's view arithmetic, by tables.
#include "logwin/log_view.h"

#include <gtest/gtest.h>

namespace {

LogView view(long cy, std::size_t top = 0) {
    LogView v;
    v.lineHeight = 16;
    v.descender = 4;
    v.charWidth = 8;
    v.cx = 400;
    v.cy = cy;
    v.topLine = top;
    return v;
}

TEST(LogView, StripHeights) {
    struct Row {
        long h;
        bool shown;
        long strip;
    } rows[] = {
        {200, true, 180 % 16 + 20}, // a tenth, plus what keeps whole lines
        {200, false, 200 % 16},     // hidden: only the remainder
        {15, false, 15},            // lower than a line: all of it
        {0, true, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.h);
        const long s = LogView_StripHeight(r.h, 16, r.shown);
        EXPECT_EQ(s, r.strip);
        if (r.h >= 16) {
            EXPECT_EQ((r.h - s) % 16, 0) << "the text area holds whole lines";
        }
    }
}

TEST(LogView, TitleLines) {
    struct Row {
        long cy;
        std::size_t top, count, first, last;
    } rows[] = {
        {160, 0, 3, 1, 3},     // fewer than fit
        {160, 0, 30, 1, 10},   // a full window
        {160, 20, 30, 21, 30}, // scrolled to the end
        {15, 0, 30, 0, 0},     // lower than one line
        {160, 0, 0, 1, 0},     // empty
    };
    for (const Row& r : rows) {
        const TitleLines t = LogView_TitleLines(view(r.cy, r.top), r.count);
        EXPECT_EQ(t.first, r.first) << r.cy << " " << r.top << " " << r.count;
        EXPECT_EQ(t.last, r.last) << r.cy << " " << r.top << " " << r.count;
    }
}

TEST(LogView, ARepaintDrawsOnlyTheLinesOfItsBand) {
    const LogView v = view(160, 100);
    // The whole client: ten lines and the one cut at the bottom.
    LineRange r = LogView_LinesIn(v, 1'000'000, 160, 0);
    EXPECT_EQ(r.first, 100u);
    EXPECT_EQ(r.end, 111u);
    // The band of the last line only.
    r = LogView_LinesIn(v, 1'000'000, 16, 0);
    EXPECT_EQ(r.first, 109u);
    EXPECT_EQ(r.end, 111u);
    EXPECT_EQ(LogView_Baseline(v, 100), 160 + 4 - 16);
    EXPECT_EQ(LogView_Baseline(v, 109), 160 + 4 - 160);
    // Past the end of the log nothing is drawn.
    r = LogView_LinesIn(v, 105, 160, 0);
    EXPECT_EQ(r.end, 105u);
}

TEST(LogView, ScrollStepsStayWithinTheLog) {
    struct Row {
        std::size_t top;
        int command;
        std::size_t tracked;
        long long step;
    } rows[] = {
        {0, 1, 0, 0},     // line up at the top
        {0, 2, 0, 1},     // line down
        {5, 3, 0, -5},    // page up, clamped at the top
        {0, 4, 0, 10},    // page down: a window's lines
        {85, 4, 0, 5},    // clamped at the end (max top 90)
        {10, 5, 50, 40},  // slider tracked
        {10, 5, 500, 80}, // tracked past the end
        {10, 7, 0, 0},    // end of scrolling
    };
    for (const Row& r : rows)
        EXPECT_EQ(LogView_VerticalStep(view(160, r.top), 100, r.command, r.tracked), r.step)
            << r.top << " " << r.command;

    LogView h = view(160);
    h.widestLine = 1000;
    EXPECT_EQ(LogView_HorizontalStep(h, 2, 0), 8);
    EXPECT_EQ(LogView_HorizontalStep(h, 4, 0), 64);
    EXPECT_EQ(LogView_HorizontalStep(h, 1, 0), 0);
    EXPECT_EQ(LogView_HorizontalStep(h, 6, 5000), 600) << "clamped to the widest line";
}

TEST(LogView, ScrollBarsScaleWideRanges) {
    EXPECT_EQ(LogView_ToBar(100, 1000), 100);
    EXPECT_EQ(LogView_FromBar(100, 1000), 100u);
    const std::uint64_t max = 5'000'000;
    EXPECT_EQ(LogView_ToBar(max, max), kScrollBarMax);
    EXPECT_EQ(LogView_FromBar(kScrollBarMax, max), max);
    // A round trip lands within one bar step of where it started.
    const double back = static_cast<double>(LogView_FromBar(LogView_ToBar(max / 2, max), max));
    EXPECT_NEAR(back, max / 2.0, static_cast<double>(max) / kScrollBarMax + 1);
}

} // namespace
