// One step of the product information dialog's animation, as the screen
// sees it: the dialog's timer tick (five bitmaps loaded, drawn into their
// statics and let go, a pattern ORed into the title, every seventh step the
// title repainted), then Qt painting what changed. Next to it the same
// bitmaps and patterns painted by bare Qt widgets of the same sizes, with
// the images already loaded: what the window system adds is the
// difference. The animation runs six steps a second; each must stay under
// a millisecond of CPU, and at most half as dear again as bare Qt.
#include "dialogs/product_info.h"
#include "platform/pm/bitmap.h"
#include "platform/pm/dialog.h"
#include "platform/pm/qt_frames.h"
#include "resources/veltrix_resources.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

HWND dialog = 0;

void setUpDialog() {
    if (dialog) return;
    HAB hab = WinInitialize(0);
    WinCreateMsgQueue(hab, 0);
    registerVeltrixResources();
    dialog = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, ProductInfoDlgProc, 0, IDD_PRODUCT_INFO, nullptr);
    WinSetWindowPos(dialog, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ZORDER);
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
}

QWidget* widgetOf(HWND control) {
    QWidget* f = platform::pm::qtFrameWidget(dialog);
    for (QWidget* w : f->findChildren<QWidget*>())
        if (w->property("veltrixControl").toULongLong() == control) return w;
    return nullptr;
}

QImage imageOf(ULONG id) {
    const platform::pm::SharedBitmap b = platform::pm::findBitmap(0, id);
    QImage image(static_cast<int>(b->cx), static_cast<int>(b->cy), QImage::Format_RGB32);
    for (LONG y = 0; y < b->cy; ++y)
        for (LONG x = 0; x < b->cx; ++x)
            image.setPixel(static_cast<int>(x), static_cast<int>(b->cy - 1 - y),
                           0xFF000000u | b->rgbAt(x, y));
    return image;
}

// Bare Qt: an image at a widget's lower left corner, covering it.
class ImageView final : public QWidget {
  public:
    explicit ImageView(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    void show(const QImage* image) {
        image_ = image;
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        if (!image_) return;
        QPainter p(this);
        p.drawImage(QPoint(0, height() - image_->height()), *image_);
    }

  private:
    const QImage* image_ = nullptr;
};

// Bare Qt: the patterns ORed over a field, inset by 3 pixels, each made
// once beforehand.
class PatternLayer final : public QWidget {
  public:
    explicit PatternLayer(QWidget* field) : QWidget(field) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(field->rect());
        const QRect r = rect().adjusted(3, 3, -3, -3);
        for (int bits : {40, 32, 24, 16}) {
            QImage pattern(r.size(), QImage::Format_RGB32);
            for (int y = 0; y < r.height(); ++y) {
                auto* row = reinterpret_cast<QRgb*>(pattern.scanLine(y));
                for (int x = 0; x < r.width(); ++x)
                    row[x] = ((x * 5 + y * 3) % 64) < bits ? 0xFF000000u : 0xFFFFFFFFu;
            }
            made_.push_back(pattern);
        }
    }
    void add(int step) {
        shown_.push_back(&made_[static_cast<std::size_t>(step / 2)]);
        update(rect().adjusted(3, 3, -3, -3));
    }
    void clear() {
        shown_.clear();
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
        for (const QImage* pattern : shown_)
            p.drawImage(QPoint(3, 3), *pattern);
    }

  private:
    std::vector<QImage> made_;
    std::vector<const QImage*> shown_;
};

void ourStep() {
    WinSendMsg(dialog, WM_TIMER, MPFROMSHORT(TIMER_PRODUCT_INFO), 0);
    QApplication::processEvents();
}

// The same sizes and places as the dialog's, in a window of its own, and
// the animation's state.
struct Bare {
    QWidget window;
    PatternLayer* layer = nullptr;
    std::map<ULONG, QImage> images;
    std::array<ImageView*, 5> views{};
    ULONG corner = IDB_PLATTER_FIRST, centre = IDB_GLOBE_FIRST;
    int swap = 0, shimmer = 0;
    bool flag = false;

    Bare() {
        QWidget* shown = platform::pm::qtFrameWidget(dialog);
        window.setGeometry(shown->geometry().translated(20, 20));
        auto geometryOf = [](USHORT id) {
            return widgetOf(WinWindowFromID(dialog, id))->geometry();
        };
        auto* title = new QLineEdit(QStringLiteral("Veltrix v1.41 "), &window);
        title->setGeometry(geometryOf(IDC_INFO_TITLE));
        title->setFont(widgetOf(WinWindowFromID(dialog, IDC_INFO_TITLE))->font());
        title->setAlignment(Qt::AlignCenter);
        title->setReadOnly(true);
        layer = new PatternLayer(title);
        auto* time = new QLabel(QString::fromLatin1(kBuildTime), &window);
        time->setGeometry(geometryOf(IDC_INFO_BUILD_TIME));
        (new QPushButton(QStringLiteral("Ok"), &window))->setGeometry(geometryOf(IDC_INFO_OK));
        for (ULONG id : {IDB_DRIVE, IDB_MEMORY, IDB_MARK})
            images[id] = imageOf(id);
        for (ULONG id = IDB_PLATTER_FIRST; id <= IDB_PLATTER_LAST; ++id)
            images[id] = imageOf(id);
        for (ULONG id = IDB_GLOBE_FIRST; id <= IDB_GLOBE_LAST; ++id)
            images[id] = imageOf(id);
        const USHORT ids[5] = {IDC_INFO_BOTTOM_LEFT, IDC_INFO_BOTTOM_RIGHT, IDC_INFO_CENTRE,
                               IDC_INFO_TOP_LEFT, IDC_INFO_TOP_RIGHT};
        for (std::size_t i = 0; i < views.size(); ++i) {
            views[i] = new ImageView(&window);
            views[i]->setGeometry(geometryOf(ids[i]));
        }
        window.show();
        for (int i = 0; i < 10; ++i)
            QApplication::processEvents();
    }

    void step() {
        views[0]->show(&images[corner]);
        views[1]->show(&images[corner]);
        corner = corner == IDB_PLATTER_LAST ? IDB_PLATTER_FIRST : corner + 1;
        views[2]->show(&images[centre]);
        centre = centre == IDB_GLOBE_LAST ? IDB_GLOBE_FIRST : centre + 1;
        if (swap == 6) {
            swap = 0;
            views[3]->show(&images[flag ? IDB_DRIVE : IDB_MEMORY]);
            views[4]->show(&images[flag ? IDB_MEMORY : IDB_DRIVE]);
            flag = !flag;
        } else {
            ++swap;
        }
        layer->add(shimmer);
        if (++shimmer == 7) {
            shimmer = 0;
            layer->clear();
        }
        QApplication::processEvents();
    }
};

Bare& bare() {
    setUpDialog();
    static Bare* b = new Bare; // lives to the end, with the application
    return *b;
}

// Qt's raster engine hands some blending to worker threads: the CPU of the
// whole process is counted.
void BM_AnimationStep(benchmark::State& state) {
    setUpDialog();
    for (auto _ : state)
        ourStep();
}
BENCHMARK(BM_AnimationStep)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

void BM_BareQtSameBitmaps(benchmark::State& state) {
    Bare& b = bare();
    for (auto _ : state)
        b.step();
}
BENCHMARK(BM_BareQtSameBitmaps)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

double processCpuMicroseconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// The figure that is judged: whole cycles of seven steps, ours and bare Qt's
// taken in turn so that both meet the same load on a shared machine; the
// median cycle of each, per step.
void BM_StepAgainstBareQt(benchmark::State& state) {
    Bare& b = bare();
    std::vector<double> ours, theirs;
    for (auto _ : state) {
        double t = processCpuMicroseconds();
        for (int i = 0; i < 7; ++i)
            ourStep();
        ours.push_back((processCpuMicroseconds() - t) / 7);
        t = processCpuMicroseconds();
        for (int i = 0; i < 7; ++i)
            b.step();
        theirs.push_back((processCpuMicroseconds() - t) / 7);
    }
    const auto median = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    state.counters["step_us"] = median(ours);
    state.counters["bare_us"] = median(theirs);
    state.counters["ratio"] = median(ours) / median(theirs);
}
BENCHMARK(BM_StepAgainstBareQt)->Unit(benchmark::kMillisecond)->Iterations(400);

// The console's figures, then the judged one.
class Figures final : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_name.function_name == "BM_StepAgainstBareQt" && !r.error_occurred)
                for (const char* c : {"step_us", "bare_us", "ratio"})
                    if (auto it = r.counters.find(c); it != r.counters.end())
                        judged[c] = it->second.value;
    }
    std::map<std::string, double> judged;
};

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    benchmark::Initialize(&argc, argv);
    Figures figures;
    benchmark::RunSpecifiedBenchmarks(&figures);
    benchmark::Shutdown();
    int status = 0;
    if (figures.judged.size() == 3) {
        const double step = figures.judged["step_us"], ratio = figures.judged["ratio"];
        std::printf("animation step: %.0f us of CPU (limit 1000), %.2f times bare Qt's %.0f us "
                    "(limit 1.5)\n",
                    step, ratio, figures.judged["bare_us"]);
        status = step < 1000 && ratio < 1.5 ? 0 : 1;
    }
    if (dialog) WinDestroyWindow(dialog);
    WinTerminate(0);
    return status;
}
