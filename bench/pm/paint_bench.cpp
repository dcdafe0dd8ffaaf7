// A repaint of the maximized display with 10 drives and every column: eight
// logical fonts made from the fontSlots' records, every text measured and then
// drawn, the fills and separator lines, one drive line inverted. The free
// space texts change at every paint, as they do while a drive fills.
#include "platform/pm/font_names.h"
#include "platform/pm/gpi.h"
#include "platform/pm/pm.h"
#include "platform/pm/presparam.h"
#include "platform/pm/qt_paint.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStaticText>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

const std::array<const char*, 8> kSlotNames = {
    "8.Helv",        "18.Tms Rmn Bold Italic", "12.Helv",
    "8.Tms Rmn",     "18.Tms Rmn Bold Italic", "10.Times New Roman Italic",
    "8.Helv Italic", "12.Helvetica Italic"};

std::array<FATTRS, 8> fontSlots;
HWND frameWnd = 0, clientWnd = 0;
int paintNumber = 0;
bool drawAlso = true;

struct Line {
    int slot;
    std::string text;
};

// The texts of one paint: first line, four header lines, six columns per drive.
std::vector<Line> textsOfPaint() {
    std::vector<Line> lines;
    lines.push_back({0, "20,480 Kb Swap 1,234 Mb Free 12:34:56 "});
    lines.push_back({7, " 18.12.2026 Fri "});
    lines.push_back({7, " Swap: 20,480 Kb "});
    lines.push_back({7, " Elapsed: 3D 04:05:06 "});
    lines.push_back({7, " Process: 312 Threads: 1876  "});
    char buf[64];
    for (int d = 0; d < 10; ++d) {
        std::snprintf(buf, sizeof buf, " %c: ", 'C' + d);
        lines.push_back({1, buf});
        std::snprintf(buf, sizeof buf, "%d,%03d Kb ", 1000 + d * 37, (paintNumber * 7 + d) % 1000);
        lines.push_back({2, buf});
        std::snprintf(buf, sizeof buf, "(%d,%03d Kb) ", 20 + d, 480 + d);
        lines.push_back({3, buf});
        std::snprintf(buf, sizeof buf, "%3.0f%% ", 10.0 + d * 8);
        lines.push_back({4, buf});
        lines.push_back({5, d < 7 ? "ext4 " : "nfs4 "});
        std::snprintf(buf, sizeof buf, "VOLUME%d ", d);
        lines.push_back({6, buf});
    }
    return lines;
}

MRESULT displayProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg != WM_PAINT) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    ++paintNumber;
    RECTL area;
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &area);
    for (int i = 0; i < 8; ++i)
        GpiCreateLogFont(hps, nullptr, i + 1, &fontSlots[static_cast<std::size_t>(i)]);
    const std::vector<Line> lines = textsOfPaint();
    std::vector<LONG> widths;
    widths.reserve(lines.size());
    for (const Line& l : lines) {
        GpiSetCharSet(hps, l.slot + 1);
        POINTL box[TXTBOX_COUNT];
        GpiQueryTextBox(hps, static_cast<LONG>(l.text.size()), l.text.data(), TXTBOX_COUNT, box);
        widths.push_back(box[TXTBOX_CONCAT].x);
    }
    if (drawAlso) {
        GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
        RECTL band = area;
        band.yBottom = area.yTop - 16;
        WinFillRect(hps, &band, SYSCLR_ACTIVETITLE);
        RECTL rest = area;
        rest.yTop = band.yBottom;
        WinFillRect(hps, &rest, 0xFFFFC0);
        LONG y = area.yTop - 12;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const Line& l = lines[i];
            if (i == 1 || i == 5 || i == 5 + 6 * 7) {
                GpiSetColor(hps, SYSCLR_INACTIVEBORDER);
                POINTL a{0, y + 2}, b{area.xRight - 1, y + 2};
                GpiMove(hps, &a);
                GpiLine(hps, &b);
            }
            const bool swapDrive = i >= 5 && (i - 5) / 6 == 0;
            GpiSetColor(hps, swapDrive ? 0xFFFFC0 : 0x000000);
            GpiSetMix(hps, swapDrive ? FM_INVERT : FM_DEFAULT);
            GpiSetCharSet(hps, l.slot + 1);
            POINTL at{l.slot == 0 ? area.xRight - widths[i] : 20 * (l.slot % 7), y};
            GpiCharStringAt(hps, &at, static_cast<LONG>(l.text.size()), l.text.data());
            if (i < 5 || (i - 5) % 6 == 5) y -= 20;
        }
    }
    WinEndPaint(hps);
    return 0;
}

QWidget* frameWidget() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowTitle() == "Bench ") return w;
    return nullptr;
}

void setUpDisplay() {
    if (frameWnd) return;
    HAB hab = WinInitialize(0);
    WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, "Display", displayProc, 0, 0);
    ULONG flags = FCF_BORDER;
    frameWnd =
        WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "Display", "Bench ", 0, 0, 0, &clientWnd);
    WinSetWindowPos(frameWnd, NULLHANDLE, 0, 0, 420, 300, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    // The fontSlots, as the display builds them at creation: from the metrics
    // of each name set as the window's font.
    for (std::size_t i = 0; i < fontSlots.size(); ++i) {
        WinSetPresParam(clientWnd, PP_FONTNAMESIZE, std::strlen(kSlotNames[i]) + 1, kSlotNames[i]);
        HPS hps = WinGetPS(clientWnd);
        FONTMETRICS fm;
        GpiQueryFontMetrics(hps, sizeof fm, &fm);
        WinReleasePS(hps);
        fontSlots[i] = FATTRS{};
        fontSlots[i].lMatch = fm.lMatch;
        std::strcpy(fontSlots[i].szFacename, fm.szFacename);
        fontSlots[i].lMaxBaselineExt = fm.lMaxBaselineExt;
        fontSlots[i].lAveCharWidth = fm.lAveCharWidth;
    }
}

// The frame's paint event into an image: fill, border, the client's WM_PAINT.
void BM_RepaintMaximizedDisplay(benchmark::State& state) {
    setUpDisplay();
    drawAlso = true;
    QWidget* w = frameWidget();
    QImage image(w->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        w->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_RepaintMaximizedDisplay)->Unit(benchmark::kMicrosecond);

// A WM_PAINT sent by the program: fonts and measuring only.
void BM_MeasureMaximizedDisplay(benchmark::State& state) {
    setUpDisplay();
    drawAlso = true;
    for (auto _ : state)
        WinSendMsg(clientWnd, WM_PAINT, 0, 0);
}
BENCHMARK(BM_MeasureMaximizedDisplay)->Unit(benchmark::kMicrosecond);

// The same texts measured and drawn with QPainter and the same fonts, no
// window system in between, as a plain Qt program would do it: each text
// laid out once into a QStaticText (Qt's own caching; its glyphs come from
// Qt's glyph cache) and drawn from there at every paint. What the layer
// adds is the difference.
void BM_BareQtSameTexts(benchmark::State& state) {
    setUpDisplay();
    std::array<QFont, 8> fonts;
    for (std::size_t i = 0; i < fonts.size(); ++i)
        fonts[i] = platform::pm::qtFontFor(*platform::pm::fontFromNameSize(kSlotNames[i]));
    std::map<std::pair<int, std::string>, QStaticText> laidOut;
    QImage image(420, 300, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        ++paintNumber;
        const std::vector<Line> lines = textsOfPaint();
        QPainter p(&image);
        p.fillRect(image.rect(), QColor(0xFFFFC0));
        int y = 20;
        for (const Line& l : lines) {
            auto [it, added] = laidOut.try_emplace({l.slot, l.text});
            QStaticText& text = it->second;
            if (added) {
                text.setText(QString::fromLocal8Bit(l.text.data(), static_cast<int>(l.text.size())));
                text.setTextFormat(Qt::PlainText);
                text.prepare(QTransform(), fonts[static_cast<std::size_t>(l.slot)]);
            }
            const int width = static_cast<int>(text.size().width());
            p.setFont(fonts[static_cast<std::size_t>(l.slot)]);
            p.drawStaticText(QPoint(width % 7, y - 12), text);
            y = (y + 20) % 300;
        }
        // As a program would bound its cache: the changing texts go.
        if (laidOut.size() > 4096) laidOut.clear();
    }
}
BENCHMARK(BM_BareQtSameTexts)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Windows and Qt go before the statics they hang on.
    if (frameWnd) WinDestroyWindow(frameWnd);
    WinTerminate(0);
    return 0;
}
