/*
 * Paints the main window by measuring its texts first and drawing them afterwards. A paint gathers
 * the texts from the sampler's state, the settings and the drive table into a DisplayContent, has
 * Display_Measure place them, and stores the resulting state in layoutState. It then either gives
 * the frame a new size and draws nothing, or draws the layout and hands out one tip per drive
 * line. While the popup menu is open, a placeholder is painted instead and layoutState stays as it
 * was. The drop layout is read from that same state, so it describes the last measured paint.
 */
#include "monitor/display.h"

#include "monitor/drive_scan.h"
#include "monitor/format/format.h"
#include "monitor/sampler.h"
#include "platform/dos/drives.h"
#include "platform/pm/desktop_hints.h"
#include "platform/pm/presparam.h"
#include "shared/product.h"
#include "swapfile/swap_locator.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

static_assert(kDisplayFonts == kFontSlots, "the layout measures every font slot");

LayoutState layoutState;
bool hasFocus = false;
LONG MenuOpen = 0;

namespace {

// Logical font of a slot in the presentation space.
constexpr LONG lcidOf(int slot) {
    // Local identifier 0 means the presentation space's default font, so slot 0 has to become 1.
    // Creating and selecting a font must both go through this mapping.
    return slot + 1;
}

// ---------------------------------------------------------------------------
// The lines' texts

std::string numberText(double value, ULONG unit) {
    char text[kFormatBufferMin];
    formatNumber(text, value, unit, gLogWinParams.fRoundNumbers, ThousandSeparator);
    return text;
}

// The header lines switched on, in their order.
std::vector<HeaderText> headerLines() {
    // The layout stacks the lines in the order they are pushed here. The two flags of each entry
    // are right alignment and measuring with one extra blank.
    std::vector<HeaderText> lines;
    const SampleState& s = sampleState;
    char text[kLineTextSize * 2];
    if (fSecondLine) lines.push_back({s.SecondLineText, true, false});
    if (SwapperDatSize)
        lines.push_back(
            {" Swap: " + numberText(static_cast<double>(s.swapSize), NumberFormat), false, false});
    if (ElapsedTime) {
        std::string elapsed = " Elapsed:";
        // The day part appears from the first full day on: 1 day, 2 hours, 3 minutes and 4 seconds
        // give " Elapsed: 1D 02:03:04 ", while the same time without the day gives " Elapsed:
        // 02:03:04 ".
        if (s.ElapsedParts.days > 0) {
            std::snprintf(text, sizeof text, " %luD",
                          static_cast<unsigned long>(s.ElapsedParts.days));
            elapsed += text;
        }
        std::snprintf(text, sizeof text, " %02lu:%02lu:%02lu ",
                      static_cast<unsigned long>(s.ElapsedParts.hours),
                      static_cast<unsigned long>(s.ElapsedParts.minutes),
                      static_cast<unsigned long>(s.ElapsedParts.seconds));
        elapsed += text;
        lines.push_back({elapsed, false, false});
    }
    if (Processes) {
        std::snprintf(text, sizeof text, " Process: %lu Threads: %lu ",
                      static_cast<unsigned long>(s.ProcessCount),
                      static_cast<unsigned long>(s.ThreadCount));
        lines.push_back({text, false, true});
    }
    return lines;
}

// Column numbers index DriveTexts::column and LayoutState::columnWidth, and column n is drawn in
// font slot n + 1. Either of two settings is enough to switch on the size or the label column.
bool columnOn(int column) {
    switch (column) {
    case 0: return true;
    case 1: return DriveFreeSpace != 0;
    case 2: return DriveSize || DriveSizeMb;
    case 3: return ShowPercent != 0;
    case 4: return FileSystem != 0;
    case 5: return VolumeLabel || VolumeLabelLower;
    default: return false;
    }
}

// The drive scan may fill such a field to its last byte without a terminating NUL, so the search
// for the end has to stop at width.
std::string fixedText(const char* field, std::size_t width) {
    return std::string(field, strnlen(field, width));
}

// The texts of one drive line, column by column ("" where switched off).
DriveTexts driveTexts(DriveInfo& d) {
    DriveTexts t;
    t.letter = d.letter;
    t.attachType = d.attachType;
    char text[64];
    std::snprintf(text, sizeof text, " %c: ", d.letter);
    t.column[0] = text;
    // A failed scan leaves the record's byte counts at their former values, so this flag is tested
    // before a number is used.
    const bool failed = d.queryFailed != 0;
    if (columnOn(1)) t.column[1] = failed ? "??? " : numberText(d.freeBytes, NumberFormat);
    if (columnOn(2)) {
        if (failed) {
            t.column[2] = "??? ";
        } else {
            // The megabyte setting wins over the general number format. The last character of the
            // formatted number gives way to the parenthesis, so a text "120 " becomes "(120) ".
            std::string size = numberText(d.totalBytes, DriveSizeMb ? UNIT_MB : NumberFormat);
            if (!size.empty()) size.back() = ')';
            t.column[2] = "(" + size + " ";
        }
    }
    if (columnOn(3)) {
        // A drive of size 0 has no used share: shown as unknown, like a failure.
        if (failed || !(d.totalBytes > 0)) {
            t.column[3] = "??? ";
        } else {
            // Dividing by 0.01 scales the share to percent: 200 bytes in total with 50 free give
            // 150 / 0.01 / 200 = 75, shown as " 75% ".
            std::snprintf(text, sizeof text, "%3.0f%% ",
                          (d.totalBytes - d.freeBytes) / 0.01 / d.totalBytes);
            t.column[3] = text;
        }
    }
    if (columnOn(4)) t.column[4] = fixedText(d.fsName, sizeof d.fsName) + " ";
    if (columnOn(5)) {
        // The label is lowered in the drive table itself, not in a copy, which is why the record
        // is taken by non-const reference. The padding NULs pass through unchanged.
        if (VolumeLabelLower)
            for (char& c : d.volumeLabel)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        t.column[5] = fixedText(d.volumeLabel, sizeof d.volumeLabel) + " ";
    }
    return t;
}

// What this paint measures. The header and drive texts are built only when
// they are shown: the maximized display after the first sample.
DisplayContent gatherContent() {
    const SampleState& s = sampleState;
    DisplayContent c;
    c.maximized = StartMaximized != 0;
    c.started = s.started;
    c.sampleCount = s.sampleCount;
    c.title = s.TitleText;
    for (int col = 0; col < kDriveColumns; ++col)
        c.columnOn[col] = columnOn(col);
    if (!s.started) return c;
    // With alternating false, Display_Measure sets the kept width back to 0, so a change of the
    // drives lets the window shrink to its current first line.
    c.alternating = Alternate && !s.drivesChanged;
    if (!c.maximized) return c;
    c.headers = headerLines();
    // Drive numbers start at 1 for A, so 3 gives 'C'.
    c.swapDriveLetter = static_cast<char>('A' + SwapDriveNumber - 1);
    // A negative count would turn into a huge unsigned size in reserve, hence the lower limit of
    // 0.
    c.drives.reserve(static_cast<std::size_t>(std::max(DriveCount, 0)));
    for (int i = 0; i < DriveCount; ++i)
        c.drives.push_back(driveTexts(DriveTable[i]));
    return c;
}

void slotFonts(DisplayFont (&fonts)[kDisplayFonts]) {
    for (int i = 0; i < kDisplayFonts; ++i)
        fonts[i] = {fontSlots[i].fattrs.lMaxBaselineExt, fontSlots[i].maxDescender,
                    fontSlots[i].fattrs.lAveCharWidth};
}

// The returned function keeps hps and may be used only until WinEndPaint. Each call leaves its
// slot's font selected, so drawing code must select its own.
MeasureText measureIn(HPS hps) {
    return [hps](int slot, std::string_view text) {
        GpiSetCharSet(hps, lcidOf(slot));
        POINTL box[TXTBOX_COUNT];
        GpiQueryTextBox(hps, static_cast<LONG>(text.size()), text.data(), TXTBOX_COUNT, box);
        // The width runs to the point where a following text would start, so trailing blanks
        // count. They are what keeps neighbouring columns apart.
        return TextBox{box[TXTBOX_CONCAT].x, box[TXTBOX_TOPLEFT].y - box[TXTBOX_BOTTOMLEFT].y};
    };
}

// ---------------------------------------------------------------------------
// Drawing from the measured layout

void drawText(HPS hps, const PlacedText& t) {
    // The font is selected for every text because measuring or the previous text may have left
    // another one. Colour and mix are the caller's business.
    GpiSetCharSet(hps, lcidOf(t.slot));
    const POINTL at{t.x, t.baseline};
    GpiCharStringAt(hps, &at, static_cast<LONG>(t.text.size()), t.text.c_str());
}

// Leaves the border colour selected, so callers set the text colour again after it. The line
// includes its end point, hence width - 1.
void drawRule(HPS hps, LONG y, LONG width) {
    GpiSetColor(hps, SYSCLR_INACTIVEBORDER);
    const POINTL from{0, y}, to{width - 1, y};
    GpiMove(hps, &from);
    GpiLine(hps, &to);
}

void paintPlaceholder(HPS hps, const RECTL& client) {
    WinFillRect(hps, &client, ColorBackGround);
    GpiSetColor(hps, ColorForeGround);
    DisplayFont fonts[kDisplayFonts];
    slotFonts(fonts);
    PlacedText title{kTitleSlot, 0, 0, kProductTitle};
    const LONG titleWidth = measureIn(hps)(kTitleSlot, title.text).width;
    // Rows and copies are fitted to the size from the last measured paint, not to the client
    // rectangle. Before any measurement the width is 0 and no copy fits.
    for (const PlaceholderCopy& copy : Display_PlaceholderCopies(
             layoutState.width, layoutState.height, titleWidth, fonts[kTitleSlot])) {
        title.x = copy.x;
        title.baseline = copy.baseline;
        drawText(hps, title);
    }
}

void drawDisplay(HPS hps, HWND frame, const RECTL& client, const DisplayLayout& L) {
    const LONG width = L.state.width;
    WinShowWindow(frame, TRUE);
    if (hasFocus) {
        // Window coordinates grow upwards, so the title band is cut off below yTop and the rest
        // lies beneath it.
        RECTL top{client.xLeft, client.yTop - L.titleBand, client.xRight, client.yTop};
        RECTL rest{client.xLeft, client.yBottom, client.xRight, client.yTop - L.titleBand};
        WinFillRect(hps, &top, SYSCLR_ACTIVETITLE);
        WinFillRect(hps, &rest, ColorBackGround);
    } else {
        WinFillRect(hps, &client, ColorBackGround);
    }
    GpiSetColor(hps, hasFocus ? SYSCLR_ACTIVETITLETEXT : ColorForeGround);
    GpiSetMix(hps, FM_DEFAULT);
    drawText(hps, L.title);

    if (L.headerRule) {
        drawRule(hps, L.headerRuleY, width);
        GpiSetColor(hps, ColorForeGround);
        for (const PlacedText& h : L.headers)
            drawText(hps, h);
    }

    for (const DriveRow& row : L.drives) {
        if (row.ruleAbove) drawRule(hps, row.top, width);
        if (!row.swapDrive) {
            GpiSetColor(hps, ColorForeGround);
        } else if (SwapColor == -1) {
            GpiSetColor(hps, ColorBackGround);
            GpiSetMix(hps, FM_INVERT);
        } else {
            GpiSetColor(hps, SwapColor);
        }
        for (const PlacedText& cell : row.cells)
            drawText(hps, cell);
        // Without this reset, the lines after an inverted swap drive would be inverted as well.
        GpiSetMix(hps, FM_DEFAULT);
    }
}

// Each drive line tells, while the pointer rests on it, what its letter
// stands for on this machine.
void offerDriveTips(HWND hwnd, const DisplayLayout& L) {
    // Each tip covers its line over the full width. With three drives and a line height of 16, the
    // first row spans 32 to 48 and the last 0 to 16. The callback captures the letter by value
    // because the layout is gone once the paint ends.
    std::vector<platform::pm::ToolTip> tips;
    tips.reserve(L.drives.size());
    for (const DriveRow& row : L.drives)
        tips.push_back({RECTL{0, row.top - L.driveLineHeight, L.state.width, row.top},
                        std::string(1, row.letter),
                        [letter = row.letter] { return Display_DriveTip(letter); }});
    platform::pm::setToolTips(hwnd, std::move(tips));
}

} // namespace

std::string Display_DriveTip(char letter) {
    // Expects an upper-case letter: 'C' becomes drive 3, counting from 1 for A.
    const int drive = letter - 'A' + 1;
    std::string tip(1, letter);
    const std::string root = platform::drives::rootOf(drive);
    if (root.empty()) return tip + ": is not mapped";
    tip += ": is " + root;
    const std::string mountPoint = platform::drives::mountPointOf(drive);
    if (!mountPoint.empty()) tip += "\non the file system mounted at " + mountPoint;
    return tip;
}

void Display_ResetAlternateWidth() {
    // Nothing is repainted here; the next measured paint starts again from the width of its own
    // first line.
    layoutState.alternateWidth = 0;
}

// Returns a copy, so a later paint does not alter it. Columns switched off have width 0.
DropLayout Display_DropLayout() {
    DropLayout d;
    d.firstLineBaseline = layoutState.firstLineBaseline;
    d.driveAreaHeight = layoutState.driveAreaHeight;
    std::copy(std::begin(layoutState.columnWidth), std::end(layoutState.columnWidth),
              d.columnWidth);
    return d;
}

void Display_Paint(HWND hwnd) {
    if (StartMaximized) FontSlots_BuildDriveTable(hwnd);
    RECTL paint;
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &paint);
    // The space obtained for a paint keeps no fonts or colour table from the previous one, so both
    // are set up before any measuring or drawing. The table makes colours count as RGB values
    // instead of indexes.
    for (int i = 0; i < kFontSlots; ++i)
        GpiCreateLogFont(hps, nullptr, lcidOf(i), &fontSlots[i].fattrs);
    GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
    RECTL client;
    WinQueryWindowRect(hwnd, &client);

    if (MenuOpen) {
        platform::pm::setToolTips(hwnd, {});
        paintPlaceholder(hps, client);
        WinEndPaint(hps);
        return;
    }

    const HWND frame = WinQueryWindow(hwnd, QW_PARENT);
    SWP frameNow;
    WinQueryWindowPos(frame, &frameNow);
    const FramePlacement placement{frameNow.x, frameNow.y, RightBorderFixed != 0, RightBorder,
                                   FixeTitleBar != 0};
    DisplayFont fonts[kDisplayFonts];
    slotFonts(fonts);
    const DisplayLayout L =
        Display_Measure(layoutState, gatherContent(), fonts, placement, measureIn(hps));
    // Stored before the frame is resized, since the paint that follows must find the new size
    // already noted as applied. Otherwise it would ask for the same resize again instead of
    // drawing.
    layoutState = L.state;

    if (L.resize) {
        // The new size brings a new paint, which draws.
        WinSetWindowPos(frame, NULLHANDLE, L.move.x, L.move.y, L.move.cx, L.move.cy,
                        SWP_MOVE | SWP_SIZE);
    } else {
        drawDisplay(hps, frame, client, L);
        offerDriveTips(hwnd, L);
    }
    WinEndPaint(hps);
}
