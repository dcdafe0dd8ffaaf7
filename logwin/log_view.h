// The logging window's view arithmetic: which lines show, how far a scroll
// goes, how high the extrema strip is, and how the 16-bit scroll bars stand
// for a log that may hold many more lines. Pure; y counts down from the
// client's top edge as the text does, the platform's y up from its bottom.
#pragma once

#include <cstddef>
#include <cstdint>

struct LogView {
    long charWidth = 8;   // the log font's em increment
    long lineHeight = 16; // its maximum baseline extent
    long descender = 4;
    long cx = 0, cy = 0;        // the client, as WM_SIZE gave it
    std::size_t topLine = 0;    // the first line shown
    long offset = 0;            // pixels scrolled to the right
    long widestLine = 0;        // the widest text painted, plus two characters
    bool layoutPending = false; // the next WM_SIZE lays the strip and client out
};

// Lines that fit the client whole.
std::size_t LogView_VisibleLines(const LogView& v);
// The top line that shows the last line at the bottom; 0 while all fit.
std::size_t LogView_MaxTopLine(const LogView& v, std::size_t count);
long LogView_MaxOffset(const LogView& v);

// The strip's height within a client rectangle H high: with the strip shown
// a tenth of H, plus in either case what keeps the text area a whole number
// of lines high.
long LogView_StripHeight(long h, long lineHeight, bool showExtrema);

// The lines a repaint of the band from `top` down to `bottom` (both
// measured from the client's bottom, as the platform's y) draws: [first, end).
struct LineRange {
    std::size_t first = 0, end = 0;
};
LineRange LogView_LinesIn(const LogView& v, std::size_t count, long updateTop, long updateBottom);
// Where line i's baseline is, from the client's bottom.
long LogView_Baseline(const LogView& v, std::size_t i);

// The numbers of the title: first and last line shown (1-based; 0 and 0 in
// a client lower than one line) and the count.
struct TitleLines {
    std::size_t first = 0, last = 0;
};
TitleLines LogView_TitleLines(const LogView& v, std::size_t count);

// Scroll commands of the bars (the platform's SB_* values).
enum class ScrollCommand {
    LineBack = 1,
    LineOn = 2,
    PageBack = 3,
    PageOn = 4,
    Track = 5,
    Release = 6
};
// The step of a vertical scroll, in lines, clamped to 0..maxTop.
long long LogView_VerticalStep(const LogView& v, std::size_t count, int command,
                               std::size_t trackedLine);
// The step of a horizontal scroll, in pixels, clamped to 0..max offset.
long LogView_HorizontalStep(const LogView& v, int command, long trackedOffset);

// The scroll bars hold 16-bit positions: a range wider than that is scaled.
constexpr long kScrollBarMax = 32767;
int LogView_ToBar(std::uint64_t value, std::uint64_t max);
std::uint64_t LogView_FromBar(int bar, std::uint64_t max);
