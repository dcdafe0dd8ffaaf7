// The clipboard, the file dialog and the pointer on the Qt driver
// (offscreen): text reaches Qt's clipboard in the desktop's form and comes
// back, a real QFileDialog runs our queue until it is answered, and the wait
// pointer is an override cursor.
#include "platform/dos/memory.h"
#include "platform/pm/clipboard.h"
#include "platform/pm/file_dialog.h"
#include "platform/pm/pointer.h"

#include "tests/support/temp_dir.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace {

// Counts the timer messages tickingProc has seen. It outlives a test, so SetUp sets it back to 0.
int ticks = 0;
// Runs at each tick from the third on, while the dialog is up.
std::function<void()> onThirdTick;

// The hook runs inside the dispatch of a timer message. That lets a test act while WinFileDlg has
// not yet returned, because the dialog's wait dispatches our queue.
MRESULT tickingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // The count goes up before the hook is looked at, so ticks are counted even when no hook is
    // set. A message of another kind isn't counted.
    if (msg == WM_TIMER && ++ticks >= 3 && onThirdTick) onThirdTick();
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Only a visible dialog counts, since one that has been answered may still be among the top-level
// widgets until it is deleted.
QFileDialog* shownFileDialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) return d;
    return nullptr;
}

// Gives each test a frame titled "Log " whose client counts timer ticks. copy and readBack go
// through our clipboard calls, and the tests look at Qt's side directly.
class QtDesktopTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ticks = 0;
        onThirdTick = nullptr;
        hab_ = WinInitialize(0);
        WinCreateMsgQueue(hab_, 0);
        ASSERT_TRUE(WinRegisterClass(hab_, "Ticking", tickingProc, 0, 0));
        ULONG flags = FCF_TITLEBAR | FCF_SIZEBORDER | FCF_TASKLIST;
        frame_ = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "Ticking", "Log ", 0, 0, 0,
                                    &client_);
        ASSERT_NE(frame_, 0u);
    }
    void TearDown() override {
        // The hook may refer to locals of a test that has ended, so it is dropped before the
        // window goes and can't run during the cleanup.
        onThirdTick = nullptr;
        WinDestroyWindow(frame_);
        WinTerminate(hab_);
    }

    // Open, empty, hand over a block with these bytes, close.
    ULONG_PTR copy(const std::string& bytes) {
        void* p = nullptr;
        // One byte more than the text is allocated for the closing zero. The block is giveable
        // because the clipboard takes it over.
        EXPECT_EQ(DosAllocSharedMem(&p, nullptr, static_cast<ULONG>(bytes.size() + 1),
                                    PAG_READ | PAG_WRITE | PAG_COMMIT | OBJ_GIVEABLE),
                  NO_ERROR);
        std::memcpy(p, bytes.c_str(), bytes.size() + 1);
        EXPECT_TRUE(WinOpenClipbrd(hab_));
        // The clipboard is emptied before data is set, so that the old contents go and the new
        // block stands alone.
        EXPECT_TRUE(WinEmptyClipbrd(hab_));
        EXPECT_TRUE(WinSetClipbrdData(hab_, reinterpret_cast<ULONG_PTR>(p), CF_TEXT, CFI_POINTER));
        EXPECT_TRUE(WinCloseClipbrd(hab_));
        // The block now belongs to the clipboard and must not be freed by the caller. The address
        // is returned for comparison.
        return reinterpret_cast<ULONG_PTR>(p);
    }

    // The text is copied while the clipboard is open, since the block isn't ours to read after
    // closing. "(none)" tells missing data from an empty text.
    std::string readBack() {
        EXPECT_TRUE(WinOpenClipbrd(hab_));
        const ULONG_PTR data = WinQueryClipbrdData(hab_, CF_TEXT);
        std::string text = data ? reinterpret_cast<const char*>(data) : "(none)";
        EXPECT_TRUE(WinCloseClipbrd(hab_));
        return text;
    }

    HAB hab_ = 0;
    HWND frame_ = 0, client_ = 0;
};

TEST_F(QtDesktopTest, ClipboardTextReachesQtInTheDesktopsFormAndComesBack) {
    const ULONG_PTR ours = copy("Max 12%\r\n\r\n10:00 caf\xC3\xA9\r\n");
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Each CR LF pair becomes a single LF on the way out, and the UTF-8 bytes become one
    // character.
    EXPECT_EQ(clipboard->text(), QString::fromUtf8("Max 12%\n\n10:00 caf\xC3\xA9\n"));

    // Still ours: the very block, byte for byte.
    EXPECT_TRUE(WinOpenClipbrd(hab_));
    // Comparing addresses shows that our own text doesn't make a round trip through Qt, which
    // could change its bytes.
    EXPECT_EQ(WinQueryClipbrdData(hab_, CF_TEXT), ours);
    EXPECT_TRUE(WinCloseClipbrd(hab_));

    // Another program's text comes in with the platform's line ends.
    clipboard->setText(QString::fromUtf8("from elsewhere\nna\xC3\xAFve"));
    EXPECT_EQ(readBack(), "from elsewhere\r\nna\xC3\xAFve");

    // Emptied: nothing on Qt's clipboard either.
    EXPECT_TRUE(WinOpenClipbrd(hab_));
    EXPECT_TRUE(WinEmptyClipbrd(hab_));
    EXPECT_TRUE(WinCloseClipbrd(hab_));
    EXPECT_TRUE(clipboard->text().isEmpty());
    EXPECT_EQ(readBack(), "(none)");
}

TEST_F(QtDesktopTest, BytesThatAreNotUtf8GoOutAsLatin1ByteForByte) {
    // The literal is split because "\xB0C" would take the C as another hex digit. Byte E9 would
    // open a three-byte UTF-8 sequence, but a space follows, so the text can't be UTF-8 and E9 and
    // B0 are read as Latin-1.
    copy("caf\xE9 \xB0"
         "C\r\n");
    const QString text = QGuiApplication::clipboard()->text();
    EXPECT_EQ(text, QString::fromUtf8("caf\xC3\xA9 \xC2\xB0"
                                      "C\n"));
    EXPECT_FALSE(text.contains(QChar::ReplacementCharacter));
}

TEST_F(QtDesktopTest, TheFileDialogRunsTheQueueUntilAFileIsChosen) {
    test_support::TempDir dir;
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    // The dialog is expected to start in the current directory, so the test moves to a temporary
    // one. It moves back as soon as the dialog returns.
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    bool checked = false;
    // Whatever fails, the dialog is answered, so that the test never hangs.
    const auto inspectAndSave = [&](QFileDialog* d) {
        // Set first, so that the check at the end tells a dialog that never appeared from one with
        // wrong settings. A failed ASSERT below leaves this lambda but not the test.
        checked = true;
        EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_TRUE(d->testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_TRUE(d->testOption(QFileDialog::DontConfirmOverwrite))
            << "the program asks about replacing a file itself";
        EXPECT_EQ(d->directory().absolutePath(),
                  QDir(QString::fromStdString(dir.path())).absolutePath());
        EXPECT_TRUE(d->nameFilters().isEmpty() || d->nameFilters() == QStringList{"All Files (*)"});
        ASSERT_NE(d->parentWidget(), nullptr) << "the owner's window is its parent";
        EXPECT_EQ(d->parentWidget()->windowTitle(), "Log ");
        // Typed into the name field, then Save.
        auto* name = d->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        name->setText("saved.log");
        // accept is protected in QFileDialog and public in QDialog, hence the cast.
        static_cast<QDialog*>(d)->accept();
    };
    // Runs again at each later tick. If the dialog isn't up yet it waits for the next one, and a
    // dialog that inspectAndSave left open is rejected.
    onThirdTick = [&] {
        QFileDialog* d = shownFileDialog();
        if (!d) return;
        inspectAndSave(d);
        if (d->isVisible()) static_cast<QDialog*>(d)->reject();
    };
    // The timer belongs to client_, whose procedure is tickingProc. Its messages can arrive during
    // WinFileDlg only if that call keeps running our queue.
    WinStartTimer(hab_, client_, 9, 10);
    FILEDLG fild;
    fild.fl = FDS_SAVEAS_DIALOG | FDS_CENTER | FDS_PRELOAD_VOLINFO | FDS_ENABLEFILELB;
    // A nonzero result says that the dialog ran; which button answered it is in lReturn.
    const HWND h = WinFileDlg(HWND_DESKTOP, frame_, &fild);
    ASSERT_EQ(chdir(previous), 0);
    EXPECT_TRUE(checked);
    EXPECT_NE(h, 0u);
    EXPECT_GE(ticks, 3) << "timers kept flowing";
    EXPECT_EQ(fild.lReturn, static_cast<LONG>(DID_OK));
    EXPECT_EQ(std::string(fild.szFullFile), dir.path() + "/saved.log");
    EXPECT_EQ(shownFileDialog(), nullptr) << "gone once answered";
}

TEST_F(QtDesktopTest, TheFileDialogCancelledOrClosedAnswersCancel) {
    onThirdTick = [] {
        if (QFileDialog* d = shownFileDialog()) {
            EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptOpen);
            EXPECT_EQ(d->windowTitle(), "Pick one");
            static_cast<QDialog*>(d)->reject();
        }
    };
    WinStartTimer(hab_, client_, 9, 10);
    FILEDLG fild;
    fild.fl = FDS_OPEN_DIALOG | FDS_CENTER;
    fild.pszTitle = "Pick one";
    // Cancelling is not a failure: the call still returns nonzero, lReturn holds DID_CANCEL and
    // the file name stays empty.
    EXPECT_NE(WinFileDlg(HWND_DESKTOP, frame_, &fild), 0u);
    EXPECT_EQ(fild.lReturn, static_cast<LONG>(DID_CANCEL));
    EXPECT_STREQ(fild.szFullFile, "");
}

TEST_F(QtDesktopTest, TheWaitPointerIsAnOverrideCursorUntilTheArrowOrIdleness) {
    const HPOINTER wait = WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE);
    const HPOINTER arrow = WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE);
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    WinSetPointer(HWND_DESKTOP, wait);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_TEXT, FALSE));
    // Qt keeps override cursors on a stack. If this one had been pushed on top of the wait cursor,
    // the single arrow below would bring the wait cursor back and not clear the override.
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::IBeamCursor)
        << "changed, not stacked";
    WinSetPointer(HWND_DESKTOP, arrow);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // Set and never put back (as Save does): the queue waiting brings the arrow.
    WinSetPointer(HWND_DESKTOP, wait);
    // The timer gives WinGetMsg something to return. The queue is empty until it fires, so the
    // call has to wait, and it is this waiting that brings the arrow.
    WinStartTimer(hab_, client_, 9, 10);
    QMSG m;
    ASSERT_TRUE(WinGetMsg(hab_, &m, NULLHANDLE, 0, 0));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    WinStopTimer(hab_, client_, 9);
}

// An application that outlives the window system keeps no wait cursor of it.
TEST(QtPointerEnd, AnOverrideDoesNotOutliveTheWindowSystem) {
    // QApplication keeps references to argc and argv, so they have to live as long as it does. Qt
    // allows one application object at a time, so none may be left over when this runs.
    static int argc = 1;
    static char name[] = "qt_desktop_test";
    static char* argv[] = {name, nullptr};
    auto app = std::make_unique<QApplication>(argc, argv);
    const HAB hab = WinInitialize(0);
    WinCreateMsgQueue(hab, 0);
    WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE));
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    // The application object is still alive after this call, so the cursor must be cleared by
    // ending the window system and not by the end of Qt.
    WinTerminate(hab);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

} // namespace
