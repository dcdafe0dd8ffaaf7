// The measuring half of the main window's paint: from the lines' texts, the
// fonts' metrics and a way to measure a text, to where everything goes and
// what size the window must take. No presentation space, no settings: the
// paint gathers the inputs, measures here, then resizes or draws from the
// record, so tests measure with a fixed font table.
//
// The rules:
// - The first line is measured with slot 0: the width of its text, and its
//   text box's height plus the descender. In the minimized display a first
//   line ending with a blank loses that one blank, once per sample: a text
//   ending with two keeps one, and until the next sample the same text is
//   shown without it in either display.
// - Before the first sample nothing else is measured and the window is not
//   resized: the title is drawn at 0 on slot 0's descender.
// - Alternating first line: the window keeps the widest first line seen
//   until the drives change, so it does not change width at every sample.
// - The header lines (slot 7) and the drive lines (slots 1 to 6) are shown
//   only in the maximized display. Each header line adds slot 7's line
//   height; a right-aligned one (the second line) ends at the right edge,
//   the others start at 0; a rule goes below the first line. Each drive
//   line adds the largest line height of slots 1 to 6; every column is as
//   wide as its widest text, the letter starts at 0, the other texts end at
//   their column's right edge. A rule goes above the first drive and above
//   each drive whose attach type differs from the one before (between the
//   local and the remote drives).
// - The window's client keeps its left and bottom edges, unless the right
//   border is fixed (the right edge stays, or goes to the Right Border
//   setting at the first sizing) or the title bar is fixed (the top edge
//   stays). The window is resized only when the content's size differs from
//   the size last given to it.
#pragma once

#include "platform/base_types.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

constexpr int kDisplayFonts = 8; // the font slots, see font_slots.h
constexpr int kDriveColumns = 6; // letter, free, size, percentage, file system, label
constexpr int kTitleSlot = 0;
constexpr int kHeaderSlot = 7;

// What a slot's font tells the layout.
struct DisplayFont {
    LONG lineHeight = 0; // maximum baseline extent
    LONG descender = 0;  // maximum descender
    LONG aveCharWidth = 0;
};

// A text's box in a slot's font.
struct TextBox {
    LONG width = 0;  // to where the next text would start
    LONG height = 0; // top minus bottom
};
using MeasureText = std::function<TextBox(int slot, std::string_view text)>;

// Kept from one paint to the next (all 0 at start).
struct LayoutState {
    // The content's size from the last measure, and the first line's width.
    LONG width = 0;
    LONG height = 0;
    LONG titleWidth = 0;
    // Each drive column's width (0 when switched off).
    LONG columnWidth[kDriveColumns] = {};
    // The widest first line while the first line alternates, else 0.
    LONG alternateWidth = 0;
    // The content size last given to the window.
    LONG appliedWidth = 0;
    LONG appliedHeight = 0;
    LONG firstLineBaseline = 0;
    LONG driveAreaHeight = 0;
    // One more than the sample whose first line lost its trailing blank (0
    // before any did), and that line as the sampler built it: the same text
    // stays without its blank until the next sample, another text written
    // meanwhile keeps its own.
    unsigned long blankDroppedAtSample = 0;
    std::string blankDroppedFrom;
};

struct HeaderText {
    std::string text;
    bool rightAligned = false;
    // The process line is measured as if it had one more blank at its end.
    bool measuredWithExtraBlank = false;
};

struct DriveTexts {
    char letter = 0;
    LONG attachType = 0;
    std::string column[kDriveColumns]; // "" where switched off
};

// Everything a measure reads besides the fonts.
struct DisplayContent {
    bool maximized = false;
    bool started = false; // a sample has run
    unsigned long sampleCount = 0;
    std::string title;               // the first line as the sampler built it
    bool alternating = false;        // Alternate on and the drives unchanged
    std::vector<HeaderText> headers; // the header lines switched on, in order
    bool columnOn[kDriveColumns] = {true};
    std::vector<DriveTexts> drives;
    char swapDriveLetter = 0;
};

// Where the frame is and which of its edges the settings keep.
struct FramePlacement {
    LONG x = 0;
    LONG y = 0;
    bool rightBorderFixed = false;
    LONG rightBorder = 0;
    bool fixedTitleBar = false;
};

struct PlacedText {
    int slot = 0;
    LONG x = 0;
    LONG baseline = 0;
    std::string text;
};

struct DriveRow {
    LONG top = 0;           // the line's upper edge
    bool ruleAbove = false; // first drive, or the attach type changes
    bool swapDrive = false; // the drive that holds the swap file
    char letter = 0;
    std::vector<PlacedText> cells; // the enabled columns, left to right
};

// The frame's new rectangle, in its parent's coordinates.
struct FrameMove {
    LONG x = 0, y = 0, cx = 0, cy = 0;
    bool rightEdgeKept = false;
    bool topEdgeKept = false;
};

struct DisplayLayout {
    LayoutState state; // what the next paint starts from
    // The first line as shown, and the band at the top it fills.
    PlacedText title;
    LONG titleBand = 0;
    // The rule below the first line, when header lines are shown.
    bool headerRule = false;
    LONG headerRuleY = 0;
    std::vector<PlacedText> headers;
    std::vector<DriveRow> drives;
    LONG driveLineHeight = 0;
    // Set when the window must take a new size first; the new size brings a
    // new paint, so this one draws nothing.
    bool resize = false;
    FrameMove move;
};

// The texts move from the content into the layout.
DisplayLayout Display_Measure(const LayoutState& kept, DisplayContent content,
                              const DisplayFont (&fonts)[kDisplayFonts],
                              const FramePlacement& frame, const MeasureText& measure);

// The placeholder shown while the popup menu is open: rows of the product
// title from the top down, each copy one average character width after the
// one before, as many as fit the width; the rows swing sideways in a zig-zag
// within the width left over. Gives the start of each copy.
struct PlaceholderCopy {
    LONG x = 0;
    LONG baseline = 0;
};
std::vector<PlaceholderCopy> Display_PlaceholderCopies(LONG width, LONG height, LONG titleWidth,
                                                       const DisplayFont& font);
