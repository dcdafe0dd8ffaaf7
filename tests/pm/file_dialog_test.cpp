// The standard file dialog on the test driver: what it asks the screen to
// show, what it fills in, what it refuses, and its owner meanwhile.
#include "platform/pm/file_dialog.h"

#include "tests/harness/pm_harness.h"

#include <gtest/gtest-spi.h>

#include <unistd.h>

#include <cstring>
#include <string>

namespace {

using testing_pm::PmTest;

// Runs WinFileDlg against scripted answers, so no real dialog appears. The usual path is that a
// test gives fileDialogs_ an answer with choose or cancel, naming the flags and title it expects,
// and then passes a FILEDLG to WinFileDlg. The outcome is read from two places: the record
// (lReturn, lSRC, szFullFile) and the request kept in shown(). The answer has to be set before the
// call, since a dialog without one fails the test. Refused calls never reach the script, and one
// test swaps in its own responder to look at the owner while the dialog is up.
constexpr ULONG kSaveLog = FDS_SAVEAS_DIALOG | FDS_CENTER | FDS_PRELOAD_VOLINFO | FDS_ENABLEFILELB;

MRESULT plainProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// getcwd fails when the path and its NUL need more than 4096 bytes; the result is then an empty
// string, since a std::string must not be built from the null pointer.
std::string cwd() {
    char buf[4096];
    return getcwd(buf, sizeof buf) ? buf : "";
}

class FileDialogTest : public PmTest {
  protected:
    // The base runs first, because registering the class needs its hab_.
    void SetUp() override {
        PmTest::SetUp();
        ASSERT_TRUE(WinRegisterClass(hab_, "LogClient", plainProc, 0, 0));
        ULONG flags = FCF_TITLEBAR | FCF_SIZEBORDER;
        frame_ = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "LogClient", "Log ", 0, 0, 0,
                                    &client_);
        ASSERT_NE(frame_, 0u);
        // A place away from the origin makes a forgotten frame offset visible: the placement test
        // expects x to be 100 + the client's x + 10.
        WinSetWindowPos(frame_, NULLHANDLE, 100, 200, 300, 150, SWP_MOVE | SWP_SIZE);
    }
    void TearDown() override {
        WinDestroyWindow(frame_);
        PmTest::TearDown();
    }
    HWND frame_ = 0, client_ = 0;
};

TEST_F(FileDialogTest, ASaveAsDialogFillsInTheChosenFile) {
    // These flags must equal fild.fl below, or the script itself fails the test.
    fileDialogs_.choose(kSaveLog, "", "/tmp/veltrix.log");
    FILEDLG fild;
    fild.fl = kSaveLog;
    fild.ulUser = 77;
    const HWND h = WinFileDlg(HWND_DESKTOP, frame_, &fild);
    EXPECT_NE(h, 0u);
    // lReturn tells which button ended the dialog and lSRC whether it could run at all, so a
    // cancelled dialog differs from this one in lReturn only.
    EXPECT_EQ(fild.lReturn, static_cast<LONG>(DID_OK));
    EXPECT_EQ(fild.lSRC, FDS_SUCCESSFUL);
    EXPECT_STREQ(fild.szFullFile, "/tmp/veltrix.log");
    EXPECT_EQ(fild.ulUser, 77u) << "the caller's own";

    // Fatal on purpose, as the next line indexes the first element.
    ASSERT_EQ(fileDialogs_.shown().size(), 1u);
    const auto& shown = fileDialogs_.shown()[0];
    EXPECT_TRUE(shown.saveAs);
    EXPECT_EQ(shown.owner, frame_);
    EXPECT_EQ(shown.ownerFrame, frame_);
    EXPECT_EQ(shown.title, "") << "no title: the dialog's own";
    EXPECT_EQ(shown.okButton, "");
    EXPECT_EQ(shown.initialName, "") << "no initial name";
    EXPECT_EQ(shown.startDirectory, cwd());
    EXPECT_FALSE(shown.at) << "centred";
}

TEST_F(FileDialogTest, CancelledItStillRanAndSaysSo) {
    fileDialogs_.cancel(FDS_OPEN_DIALOG, "Open log");
    FILEDLG fild;
    fild.fl = FDS_OPEN_DIALOG;
    fild.pszTitle = "Open log";
    fild.pszOKButton = "Load";
    // szFullFile works both ways: it carries the initial name in and, after OK, the full path out.
    // Cancelling must therefore not clear it.
    std::strcpy(fild.szFullFile, "old.log");
    // The return value only says that the dialog ran, so it is nonzero here although nothing was
    // chosen.
    EXPECT_NE(WinFileDlg(HWND_DESKTOP, client_, &fild), 0u);
    EXPECT_EQ(fild.lReturn, static_cast<LONG>(DID_CANCEL));
    EXPECT_EQ(fild.lSRC, FDS_SUCCESSFUL);
    EXPECT_STREQ(fild.szFullFile, "old.log") << "left as it was";
    const auto& shown = fileDialogs_.shown().at(0);
    EXPECT_FALSE(shown.saveAs);
    EXPECT_EQ(shown.ownerFrame, frame_) << "the client's frame is the dialog's parent";
    EXPECT_EQ(shown.okButton, "Load");
    EXPECT_EQ(shown.initialName, "old.log");
}

TEST_F(FileDialogTest, ANameChosenWithoutItsDirectoryIsMadeFull) {
    fileDialogs_.choose(FDS_SAVEAS_DIALOG | FDS_CENTER, "", "saved.log");
    FILEDLG fild;
    fild.fl = FDS_SAVEAS_DIALOG | FDS_CENTER;
    // With the desktop as owner there is no frame to disable or to attach to. The script's bare
    // name gets the current directory in front: in /work the record would hold /work/saved.log.
    ASSERT_NE(WinFileDlg(HWND_DESKTOP, HWND_DESKTOP, &fild), 0u);
    EXPECT_EQ(std::string(fild.szFullFile), cwd() + "/saved.log");
    EXPECT_EQ(fileDialogs_.shown().at(0).ownerFrame, 0u) << "owned by nobody";
}

TEST_F(FileDialogTest, WithoutCentringItGoesWhereTheCallerSays) {
    fileDialogs_.cancel(0, "");
    FILEDLG fild;
    fild.x = 10;
    fild.y = 20;
    // The parent is the client here, not the desktop, so x and y count from the client's lower
    // left corner and have to be turned into screen coordinates.
    ASSERT_NE(WinFileDlg(client_, frame_, &fild), 0u);
    const auto& shown = fileDialogs_.shown().at(0);
    ASSERT_TRUE(shown.at);
    SWP swp;
    WinQueryWindowPos(frame_, &swp);
    // The client's origin on the screen, plus (x, y).
    SWP cswp;
    WinQueryWindowPos(client_, &cswp);
    EXPECT_EQ(shown.at->x, swp.x + cswp.x + 10);
    EXPECT_EQ(shown.at->y, swp.y + cswp.y + 20);
}

TEST_F(FileDialogTest, TheOwnerTakesNoInputWhileItIsUp) {
    // Starts as true so that the test also fails if the responder is never called.
    bool ownerEnabledMeanwhile = true;
    platform::pm::setFileDialogResponder([&](const platform::pm::FileDialogRequest&) {
        ownerEnabledMeanwhile = WinIsWindowEnabled(frame_) != FALSE;
        return std::optional<std::string>("/tmp/x");
    });
    FILEDLG fild;
    fild.fl = kSaveLog;
    ASSERT_NE(WinFileDlg(HWND_DESKTOP, frame_, &fild), 0u);
    EXPECT_FALSE(ownerEnabledMeanwhile);
    EXPECT_TRUE(WinIsWindowEnabled(frame_)) << "enabled again";
    // The responder set above refers to a local of this test, so it must not stay installed after
    // the test ends.
    fileDialogs_.install();
}

TEST_F(FileDialogTest, WhatCannotRunIsRefusedWithTheReason) {
    struct Row {
        const char* what;
        HWND parent, owner;
        ULONG fl;
        bool unterminated;
        LONG lSRC;
    } rows[] = {
        {"open and save as", HWND_DESKTOP, 0, FDS_OPEN_DIALOG | FDS_SAVEAS_DIALOG, false,
         FDS_ERR_INVALID_FLAGS},
        {"an unknown flag", HWND_DESKTOP, 0, FDS_CENTER | 0x0040, false, FDS_ERR_INVALID_FLAGS},
        {"an owner that is no window", HWND_DESKTOP, 0x80001234, 0, false, FDS_ERR_INVALID_WINDOW},
        {"a parent that is no window", 0x80001234, 0, 0, false, FDS_ERR_INVALID_WINDOW},
        {"an initial name without its NUL", HWND_DESKTOP, 0, 0, true, FDS_ERR_INVALID_NAME},
    };
    for (const Row& r : rows) {
        FILEDLG fild;
        fild.fl = r.fl;
        // A value no refusal would give, so the 0 expected below must have been written by the
        // call.
        fild.lReturn = 99;
        // Fills the whole array, leaving no NUL anywhere in it.
        if (r.unterminated) std::memset(fild.szFullFile, 'a', sizeof fild.szFullFile);
        EXPECT_EQ(WinFileDlg(r.parent, r.owner, &fild), 0u) << r.what;
        EXPECT_EQ(fild.lSRC, r.lSRC) << r.what;
        EXPECT_EQ(fild.lReturn, 0) << r.what;
    }
    EXPECT_TRUE(fileDialogs_.shown().empty()) << "none of them was shown";

    FILEDLG wrongSize;
    // With a size it does not know, the function cannot tell where lSRC lies, so it may report the
    // refusal through its return value only.
    wrongSize.cbSize = sizeof(FILEDLG) - 4;
    wrongSize.lSRC = 99;
    EXPECT_EQ(WinFileDlg(HWND_DESKTOP, 0, &wrongSize), 0u);
    EXPECT_EQ(wrongSize.lSRC, 99) << "a record of another size is not written";
    EXPECT_EQ(WinFileDlg(HWND_DESKTOP, 0, nullptr), 0u);
}

TEST_F(FileDialogTest, ANameTooLongForTheRecordIsAFailureNotACutName) {
    // One slash and CCHMAXPATH letters make CCHMAXPATH + 1 characters, too many even before the
    // NUL is counted.
    fileDialogs_.choose(FDS_SAVEAS_DIALOG, "", "/" + std::string(CCHMAXPATH, 'a'));
    FILEDLG fild;
    fild.fl = FDS_SAVEAS_DIALOG;
    EXPECT_EQ(WinFileDlg(HWND_DESKTOP, frame_, &fild), 0u);
    EXPECT_EQ(fild.lSRC, FDS_ERR_PATH_TOO_LONG);
    EXPECT_NE(fild.lReturn, static_cast<LONG>(DID_OK));
    EXPECT_STREQ(fild.szFullFile, "");

    // The longest that fits.
    const std::string longest = "/" + std::string(CCHMAXPATH - 2, 'b');
    // The slash and CCHMAXPATH - 2 letters make CCHMAXPATH - 1 characters, and the NUL takes the
    // last place.
    fileDialogs_.choose(FDS_SAVEAS_DIALOG, "", longest);
    ASSERT_NE(WinFileDlg(HWND_DESKTOP, frame_, &fild), 0u);
    EXPECT_EQ(std::string(fild.szFullFile), longest);
}

TEST_F(FileDialogTest, TheScriptFailsTheTestForADialogNobodyExpectedOrOtherFlags) {
    FILEDLG fild;
    fild.fl = FDS_SAVEAS_DIALOG;
    // The macro catches the failure the script reports and passes only if there is exactly one,
    // with this text in it. Unlike its fatal counterpart it may use locals such as fild.
    EXPECT_NONFATAL_FAILURE(WinFileDlg(HWND_DESKTOP, frame_, &fild), "unexpected file dialog");
    EXPECT_EQ(fild.lReturn, static_cast<LONG>(DID_CANCEL)) << "answered as cancelled";
    // The script now expects an open dialog while fild.fl still asks for save as, so the mismatch
    // is what gets reported.
    fileDialogs_.choose(FDS_OPEN_DIALOG, "", "/tmp/x");
    EXPECT_NONFATAL_FAILURE(WinFileDlg(HWND_DESKTOP, frame_, &fild), "flags of the file dialog");
}

} // namespace
