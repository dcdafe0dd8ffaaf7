#include "monitor/display_layout.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

constexpr LONG kBorder = 1; // the frame's border around the client

// The first line as shown: one trailing blank dropped per sample in the
// minimized display (see the header for the rule).
std::string shownTitle(LayoutState& kept, DisplayContent& c) {
    std::string title = std::move(c.title);
    const unsigned long mark = c.sampleCount + 1; // so that 0 stays "none dropped yet"
    if (kept.blankDroppedAtSample == mark) {
        if (!title.empty() && title == kept.blankDroppedFrom) title.pop_back();
        return title;
    }
    if (!c.maximized && !title.empty() && title.back() == ' ') {
        kept.blankDroppedAtSample = mark;
        kept.blankDroppedFrom = title;
        title.pop_back();
    }
    return title;
}

// The header lines' height and widths; each right-aligned line's own width
// goes to widths, to place it once the window's width is known.
void measureHeaders(LayoutState& s, const DisplayContent& c, const DisplayFont& font,
                    const MeasureText& measure, std::vector<LONG>& widths) {
    for (const HeaderText& h : c.headers) {
        s.height += font.lineHeight;
        std::string withBlank;
        std::string_view measuredText = h.text;
        if (h.measuredWithExtraBlank) measuredText = withBlank = h.text + " ";
        const LONG measured = measure(kHeaderSlot, measuredText).width;
        s.width = std::max(s.width, measured);
        LONG drawn = 0;
        if (h.rightAligned)
            drawn = h.measuredWithExtraBlank ? measure(kHeaderSlot, h.text).width : measured;
        widths.push_back(drawn);
    }
}

using ColumnWidths = std::array<LONG, kDriveColumns>;

// The frame's new rectangle for the content's size, keeping the edges the
// settings ask for; notes the size as given.
FrameMove frameMoveFor(LayoutState& s, const FramePlacement& f) {
    // The client keeps its left and bottom edges and ends at the frame's
    // position plus the content's size.
    LONG left = f.x + kBorder, bottom = f.y + kBorder;
    LONG right = f.x + s.width, top = f.y + s.height;
    if (f.rightBorderFixed) {
        // The first sizing puts the right edge at the Right Border setting.
        if (s.appliedWidth == 0) s.appliedWidth = s.width + f.rightBorder - right;
        const LONG shift = s.appliedWidth - s.width;
        left += shift;
        right += shift;
    }
    if (f.fixedTitleBar) {
        const LONG shift = s.appliedHeight - s.height;
        bottom += shift;
        top += shift;
    }
    s.appliedWidth = s.width;
    s.appliedHeight = s.height;
    FrameMove move;
    move.x = left - kBorder;
    move.y = bottom - kBorder;
    move.cx = right - left + 2 * kBorder;
    move.cy = top - bottom + 2 * kBorder;
    move.rightEdgeKept = f.rightBorderFixed;
    move.topEdgeKept = f.fixedTitleBar;
    return move;
}

} // namespace

DisplayLayout Display_Measure(const LayoutState& kept, DisplayContent c,
                              const DisplayFont (&fonts)[kDisplayFonts],
                              const FramePlacement& frame, const MeasureText& measure) {
    DisplayLayout L;
    L.state = kept;
    LayoutState& s = L.state;
    const DisplayFont& first = fonts[kTitleSlot];

    std::string title = shownTitle(s, c);
    const TextBox box = measure(kTitleSlot, title);
    s.titleWidth = box.width;
    s.width = box.width;
    s.height = first.descender + box.height;
    L.titleBand = first.lineHeight + first.descender;

    // The drive lines share the largest line height and descender of their fonts.
    LONG driveDescender = 0;
    for (int slot = 1; slot <= kDriveColumns; ++slot) {
        L.driveLineHeight = std::max(L.driveLineHeight, fonts[slot].lineHeight);
        driveDescender = std::max(driveDescender, fonts[slot].descender);
    }

    if (!c.started) {
        L.title = {kTitleSlot, 0, first.descender, std::move(title)};
        return L;
    }

    if (c.alternating) {
        s.alternateWidth = std::max(s.alternateWidth, s.width);
        s.width = s.alternateWidth;
    } else {
        s.alternateWidth = 0;
    }

    std::vector<LONG> headerWidths;
    if (c.maximized) measureHeaders(s, c, fonts[kHeaderSlot], measure, headerWidths);

    std::fill(std::begin(s.columnWidth), std::end(s.columnWidth), 0);
    std::vector<ColumnWidths> cellWidths;
    if (c.maximized) {
        cellWidths.reserve(c.drives.size());
        for (const DriveTexts& d : c.drives) {
            ColumnWidths& w = cellWidths.emplace_back();
            for (int col = 0; col < kDriveColumns; ++col) {
                if (!c.columnOn[col]) continue;
                w[col] = measure(col + 1, d.column[col]).width;
                s.columnWidth[col] = std::max(s.columnWidth[col], w[col]);
            }
        }
        s.driveAreaHeight = L.driveLineHeight * static_cast<LONG>(c.drives.size());
        s.height += s.driveAreaHeight;
        LONG columns = 0;
        for (LONG w : s.columnWidth)
            columns += w;
        s.width = std::max(s.width, columns);
    } else {
        s.driveAreaHeight = 0;
    }
    s.firstLineBaseline = s.height - first.lineHeight;

    // Placed now that the width is final: the first line right-aligned, the
    // header lines one below the other under a rule.
    L.title = {kTitleSlot, s.width - s.titleWidth, s.firstLineBaseline, std::move(title)};
    if (!headerWidths.empty()) {
        L.headerRule = true;
        L.headerRuleY = s.firstLineBaseline - first.descender;
        LONG baseline = s.firstLineBaseline;
        L.headers.reserve(c.headers.size());
        for (std::size_t i = 0; i < c.headers.size(); ++i) {
            baseline -= fonts[kHeaderSlot].lineHeight;
            HeaderText& h = c.headers[i];
            L.headers.push_back({kHeaderSlot, h.rightAligned ? s.width - headerWidths[i] : 0,
                                 baseline, std::move(h.text)});
        }
    }

    // The drive lines downwards from the top of the drive area, each text
    // ending at its column's right edge (the letter starts at 0).
    L.drives.reserve(cellWidths.size());
    for (std::size_t i = 0; i < cellWidths.size(); ++i) {
        DriveTexts& d = c.drives[i];
        DriveRow& row = L.drives.emplace_back();
        row.top = s.driveAreaHeight - static_cast<LONG>(i) * L.driveLineHeight;
        row.ruleAbove = i == 0 || d.attachType != c.drives[i - 1].attachType;
        row.swapDrive = d.letter == c.swapDriveLetter;
        row.letter = d.letter;
        const LONG baseline = row.top - L.driveLineHeight + driveDescender;
        row.cells.reserve(kDriveColumns);
        LONG columnEnd = 0;
        for (int col = 0; col < kDriveColumns; ++col) {
            columnEnd += s.columnWidth[col];
            if (!c.columnOn[col]) continue;
            const LONG x = col == 0 ? 0 : columnEnd - cellWidths[i][col];
            row.cells.push_back({col + 1, x, baseline, std::move(d.column[col])});
        }
    }

    if (s.width != s.appliedWidth || s.height != s.appliedHeight) {
        L.resize = true;
        L.move = frameMoveFor(s, frame);
    }
    return L;
}

std::vector<PlaceholderCopy> Display_PlaceholderCopies(LONG width, LONG height, LONG titleWidth,
                                                       const DisplayFont& font) {
    std::vector<PlaceholderCopy> copies;
    const LONG w = titleWidth, a = font.aveCharWidth, lh = font.lineHeight;
    if (lh <= 0 || w + a <= 0) return copies;
    // How far the rows may swing sideways.
    LONG play = width % (a + w);
    if (play < a) play = 0;
    if (play > w) play -= w;
    LONG offset = 0, step = a;
    for (LONG baseline = font.descender + height - lh; baseline > 0; baseline -= lh) {
        for (LONG x = offset; x + w <= width; x += w + a)
            copies.push_back({x, baseline});
        if (play == 0) continue;
        offset += step;
        if (offset >= play) {
            offset = play;
            step = -a;
        } else if (offset <= 0) {
            offset = 0;
            step = a;
        }
    }
    return copies;
}
