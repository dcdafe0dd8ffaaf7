#include "monitor/display.h"

#include "monitor/drive_scan.h"
#include "monitor/format/format.h"
#include "monitor/sampler.h"
#include "platform/pm/presparam.h"
#include "shared/product.h"
#include "swapfile/swap_locator.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

LayoutState layoutState;
bool hasFocus = false;
LONG MenuOpen = 0;

namespace {

constexpr LONG kBorder = 1; // the frame's border around the client

// Logical font of a slot in the presentation space.
constexpr LONG lcidOf(int slot) {
    return slot + 1;
}

LONG lineHeight(int slot) {
    return fontSlots[slot].fattrs.lMaxBaselineExt;
}
LONG descender(int slot) {
    return fontSlots[slot].maxDescender;
}

LONG textWidth(HPS hps, int slot, const std::string& text) {
    GpiSetCharSet(hps, lcidOf(slot));
    POINTL box[TXTBOX_COUNT];
    GpiQueryTextBox(hps, static_cast<LONG>(text.size()), text.c_str(), TXTBOX_COUNT, box);
    return box[TXTBOX_CONCAT].x;
}

LONG textHeight(HPS hps, int slot, const std::string& text) {
    GpiSetCharSet(hps, lcidOf(slot));
    POINTL box[TXTBOX_COUNT];
    GpiQueryTextBox(hps, static_cast<LONG>(text.size()), text.c_str(), TXTBOX_COUNT, box);
    return box[TXTBOX_TOPLEFT].y - box[TXTBOX_BOTTOMLEFT].y;
}

void drawText(HPS hps, int slot, LONG x, LONG y, const std::string& text) {
    GpiSetCharSet(hps, lcidOf(slot));
    const POINTL at{x, y};
    GpiCharStringAt(hps, &at, static_cast<LONG>(text.size()), text.c_str());
}

void drawRule(HPS hps, LONG y, LONG width) {
    GpiSetColor(hps, SYSCLR_INACTIVEBORDER);
    const POINTL from{0, y}, to{width - 1, y};
    GpiMove(hps, &from);
    GpiLine(hps, &to);
}

std::string numberText(double value, ULONG unit) {
    char text[kFormatBufferMin];
    formatNumber(text, value, unit, gLogWinParams.fRoundNumbers, ThousandSeparator);
    return text;
}

bool headerShown() {
    return StartMaximized && (fSecondLine || SwapperDatSize || ElapsedTime || Processes);
}

// The header lines in their order, each with whether it is right-aligned.
struct HeaderLine {
    std::string text;
    std::string measured; // the process line is measured with one more blank
    bool rightAligned;
};

std::vector<HeaderLine> headerLines() {
    std::vector<HeaderLine> lines;
    const SampleState& s = sampleState;
    char text[kLineTextSize * 2];
    if (fSecondLine) lines.push_back({s.SecondLineText, s.SecondLineText, true});
    if (SwapperDatSize) {
        const std::string swap =
            " Swap: " + numberText(static_cast<double>(s.swapSize), NumberFormat);
        lines.push_back({swap, swap, false});
    }
    if (ElapsedTime) {
        std::string elapsed = " Elapsed:";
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
        lines.push_back({elapsed, elapsed, false});
    }
    if (Processes) {
        std::snprintf(text, sizeof text, " Process: %lu Threads: %lu ",
                      static_cast<unsigned long>(s.ProcessCount),
                      static_cast<unsigned long>(s.ThreadCount));
        lines.push_back({text, std::string(text) + " ", false});
    }
    return lines;
}

// The texts of one drive line, column by column ("" where switched off).
struct DriveTexts {
    std::string column[kDriveColumns];
};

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

std::string fixedText(const char* field, std::size_t width) {
    return std::string(field, strnlen(field, width));
}

DriveTexts driveTexts(DriveInfo& d) {
    DriveTexts t;
    char text[64];
    std::snprintf(text, sizeof text, " %c: ", d.letter);
    t.column[0] = text;
    const bool failed = d.queryFailed != 0;
    if (columnOn(1)) t.column[1] = failed ? "??? " : numberText(d.freeBytes, NumberFormat);
    if (columnOn(2)) {
        if (failed) {
            t.column[2] = "??? ";
        } else {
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
            std::snprintf(text, sizeof text, "%3.0f%% ",
                          (d.totalBytes - d.freeBytes) / 0.01 / d.totalBytes);
            t.column[3] = text;
        }
    }
    if (columnOn(4)) t.column[4] = fixedText(d.fsName, sizeof d.fsName) + " ";
    if (columnOn(5)) {
        if (VolumeLabelLower)
            for (char& c : d.volumeLabel)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        t.column[5] = fixedText(d.volumeLabel, sizeof d.volumeLabel) + " ";
    }
    return t;
}

void paintPlaceholder(HPS hps, const RECTL& client) {
    WinFillRect(hps, &client, ColorBackGround);
    GpiSetColor(hps, ColorForeGround);
    const std::string title = kProductTitle;
    const LayoutState& L = layoutState;
    const LONG w = textWidth(hps, 0, title);
    const LONG a = fontSlots[0].fattrs.lAveCharWidth;
    const LONG lh = lineHeight(0);
    if (lh <= 0 || w + a <= 0) return;
    // How far the rows may swing sideways.
    LONG play = L.width % (a + w);
    if (play < a) play = 0;
    if (play > w) play -= w;
    LONG offset = 0, step = a;
    for (LONG baseline = descender(0) + L.height - lh; baseline > 0; baseline -= lh) {
        for (LONG x = offset; x + w <= L.width; x += w + a)
            drawText(hps, 0, x, baseline, title);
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
}

// Moves and sizes the frame so that the client gets the wanted size,
// keeping the right or top edge where the settings ask.
void resizeToContent(HWND frame, const SWP& frameNow) {
    LayoutState& L = layoutState;
    RECTL wanted{frameNow.x + kBorder, frameNow.y + kBorder, frameNow.x + L.width,
                 frameNow.y + L.height};
    if (RightBorderFixed) {
        if (L.appliedWidth == 0) L.appliedWidth = L.width + RightBorder - wanted.xRight;
        const LONG shift = L.appliedWidth - L.width;
        wanted.xLeft += shift;
        wanted.xRight += shift;
    }
    if (FixeTitleBar) {
        const LONG shift = L.appliedHeight - L.height;
        wanted.yBottom += shift;
        wanted.yTop += shift;
    }
    L.appliedWidth = L.width;
    L.appliedHeight = L.height;
    WinSetWindowPos(frame, NULLHANDLE, wanted.xLeft - kBorder, wanted.yBottom - kBorder,
                    wanted.xRight - wanted.xLeft + 2 * kBorder,
                    wanted.yTop - wanted.yBottom + 2 * kBorder, SWP_MOVE | SWP_SIZE);
}

} // namespace

void Display_ResetAlternateWidth() {
    layoutState.alternateWidth = 0;
}

DropLayout Display_DropLayout() {
    DropLayout d;
    d.firstLineBaseline = layoutState.firstLineBaseline;
    d.driveAreaHeight = layoutState.driveAreaHeight;
    std::copy(std::begin(layoutState.columnWidth), std::end(layoutState.columnWidth),
              d.columnWidth);
    return d;
}

void Display_Paint(HWND hwnd) {
    LayoutState& L = layoutState;
    SampleState& s = sampleState;
    RECTL paint;
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &paint);
    for (int i = 0; i < kFontSlots; ++i)
        GpiCreateLogFont(hps, nullptr, lcidOf(i), &fontSlots[i].fattrs);
    GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
    RECTL client;
    WinQueryWindowRect(hwnd, &client);

    if (MenuOpen) {
        paintPlaceholder(hps, client);
        WinEndPaint(hps);
        return;
    }

    // Measure.
    const HWND frame = WinQueryWindow(hwnd, QW_PARENT);
    SWP frameNow;
    WinQueryWindowPos(frame, &frameNow);
    std::string title = s.TitleText;
    // One trailing blank goes per sample (marked as count + 1: none yet is 0).
    if (!StartMaximized && !title.empty() && title.back() == ' ' &&
        L.blankDroppedAtSample != s.sampleCount + 1) {
        s.TitleText[title.size() - 1] = '\0';
        title.pop_back();
        L.blankDroppedAtSample = s.sampleCount + 1;
    }
    L.titleWidth = textWidth(hps, 0, title);
    L.width = L.titleWidth;
    L.height = descender(0) + textHeight(hps, 0, title);

    LONG driveLine = 0, driveDesc = 0; // the largest of the drive columns' fonts
    for (int slot = 1; slot <= 6; ++slot) {
        driveLine = std::max(driveLine, lineHeight(slot));
        driveDesc = std::max(driveDesc, descender(slot));
    }
    std::vector<HeaderLine> headers;
    std::vector<DriveTexts> drives;
    std::vector<std::array<LONG, kDriveColumns>> driveWidths;
    if (s.started) {
        if (Alternate && !s.drivesChanged) {
            L.alternateWidth = std::max(L.alternateWidth, L.width);
            L.width = L.alternateWidth;
        } else {
            L.alternateWidth = 0;
        }
        if (headerShown()) {
            headers = headerLines();
            for (const HeaderLine& h : headers) {
                L.height += lineHeight(7);
                L.width = std::max(L.width, textWidth(hps, 7, h.measured));
            }
        }
        std::fill(std::begin(L.columnWidth), std::end(L.columnWidth), 0);
        if (StartMaximized) {
            for (int i = 0; i < DriveCount; ++i) {
                drives.push_back(driveTexts(DriveTable[i]));
                std::array<LONG, kDriveColumns> widths{};
                for (int c = 0; c < kDriveColumns; ++c) {
                    if (!columnOn(c)) continue;
                    widths[c] = textWidth(hps, c + 1, drives.back().column[c]);
                    L.columnWidth[c] = std::max(L.columnWidth[c], widths[c]);
                }
                driveWidths.push_back(widths);
            }
            L.height += driveLine * DriveCount;
            LONG columns = 0;
            for (LONG w : L.columnWidth)
                columns += w;
            L.width = std::max(L.width, columns);
            L.driveAreaHeight = driveLine * DriveCount;
        } else {
            L.driveAreaHeight = 0;
        }
        L.firstLineBaseline = L.height - lineHeight(0);

        if (L.width != L.appliedWidth || L.height != L.appliedHeight) {
            resizeToContent(frame, frameNow);
            WinEndPaint(hps); // the new size brings a new paint
            return;
        }
    }

    // Draw.
    WinShowWindow(frame, TRUE);
    const LONG band = lineHeight(0) + descender(0);
    if (hasFocus) {
        RECTL top{client.xLeft, client.yTop - band, client.xRight, client.yTop};
        RECTL rest{client.xLeft, client.yBottom, client.xRight, client.yTop - band};
        WinFillRect(hps, &top, SYSCLR_ACTIVETITLE);
        WinFillRect(hps, &rest, ColorBackGround);
    } else {
        WinFillRect(hps, &client, ColorBackGround);
    }
    GpiSetColor(hps, hasFocus ? SYSCLR_ACTIVETITLETEXT : ColorForeGround);
    GpiSetMix(hps, FM_DEFAULT);
    if (!s.started) {
        drawText(hps, 0, 0, descender(0), title);
        WinEndPaint(hps);
        return;
    }
    drawText(hps, 0, L.width - L.titleWidth, L.firstLineBaseline, title);

    if (!headers.empty()) {
        drawRule(hps, L.firstLineBaseline - descender(0), L.width);
        GpiSetColor(hps, ColorForeGround);
        LONG baseline = L.firstLineBaseline;
        for (const HeaderLine& h : headers) {
            baseline -= lineHeight(7);
            const LONG x = h.rightAligned ? L.width - textWidth(hps, 7, h.text) : 0;
            drawText(hps, 7, x, baseline, h.text);
        }
    }

    if (StartMaximized && DriveCount > 0) {
        const char swapLetter = static_cast<char>('A' + SwapDriveNumber - 1);
        for (int i = 0; i < DriveCount; ++i) {
            const LONG top = L.driveAreaHeight - i * driveLine;
            if (i == 0 || DriveTable[i].attachType != DriveTable[i - 1].attachType)
                drawRule(hps, top, L.width);
            if (DriveTable[i].letter == swapLetter) {
                if (SwapColor == -1) {
                    GpiSetColor(hps, ColorBackGround);
                    GpiSetMix(hps, FM_INVERT);
                } else {
                    GpiSetColor(hps, SwapColor);
                }
            } else {
                GpiSetColor(hps, ColorForeGround);
            }
            const LONG baseline = top - driveLine + driveDesc;
            LONG columnEnd = 0;
            for (int c = 0; c < kDriveColumns; ++c) {
                columnEnd += L.columnWidth[c];
                if (!columnOn(c)) continue;
                const LONG x = c == 0 ? 0 : columnEnd - driveWidths[i][c];
                drawText(hps, c + 1, x, baseline, drives[i].column[c]);
            }
            GpiSetMix(hps, FM_DEFAULT);
        }
    }
    WinEndPaint(hps);
}
