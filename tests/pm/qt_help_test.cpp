// The help window on Qt (offscreen): a real top-level window with the
// panel's text, links that open panels, Back, and no window left behind.
#include "platform/pm/driver.h"
#include "platform/pm/help.h"
#include "platform/pm/pm.h"
#include "resources/veltrix_resources.h"

#include <QApplication>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Looks through Qt's own list of top-level widgets by object name, so a hidden window is found
// too. Null means that no such widget exists, which is what the test asks before the first panel
// and again after the instance is gone.
QWidget* helpWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "VeltrixHelpWindow") return w;
    return nullptr;
}

// The whole label has to match, mnemonic ampersand included: "&Back" finds the button, "Back"
// would not.
QPushButton* button(QWidget* window, const QString& text) {
    for (auto* b : window->findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

TEST(QtHelpWindow, ShowsPanelsFollowsLinksAndGoesWithItsInstance) {
    // Takes HELP out of this process's environment, so that the outcome does not depend on the
    // shell that starts the test.
    unsetenv("HELP");
    registerVeltrixResources();
    platform::pm::useHelpViewer(nullptr);
    const HAB hab = WinInitialize(0);
    WinCreateMsgQueue(hab, 0);

    HELPINIT hi;
    hi.idHelpTable = ID_HELP_TABLE;
    hi.pszHelpWindowTitle = "Veltrix v1.41 ";
    hi.pszHelpLibraryName = "Veltrix.HLP";
    const HWND help = WinCreateHelpInstance(hab, &hi);
    ASSERT_NE(help, NULLHANDLE) << hi.ulReturnCode;
    // The instance alone makes no window; the first HM_DISPLAY_HELP below does.
    EXPECT_EQ(helpWindow(), nullptr);

    EXPECT_EQ(WinSendMsg(help, HM_DISPLAY_HELP, 2101, HM_RESOURCEID), 0u);
    QWidget* window = helpWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Veltrix v1.41 ");
    auto* text = window->findChild<QTextBrowser*>();
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->toPlainText().contains("SWAPPER.DAT"));
    QPushButton* back = button(window, "&Back");
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->isEnabled());

    // Emits the browser's signal directly, which spares the test from finding the link's position
    // in the laid out text.
    emit text->anchorClicked(QUrl("panel:2102"));
    EXPECT_TRUE(text->toPlainText().startsWith("Options"));
    EXPECT_TRUE(back->isEnabled());
    back->click();
    EXPECT_TRUE(text->toPlainText().startsWith("Veltrix"));
    emit text->anchorClicked(QUrl("https://example.invalid/")); // only panels open
    EXPECT_TRUE(text->toPlainText().startsWith("Veltrix"));

    // Closing only hides the window here. The pointer must stay valid for the next line, and the
    // instance is still there to be destroyed.
    button(window, "&Close")->click();
    EXPECT_FALSE(window->isVisible());
    WinDestroyHelpInstance(help);
    // Qt carries out deleteLater() from an event loop, and this test runs none. The pending
    // deletions are delivered by hand, or a widget waiting for its deletion would still be in the
    // top-level list.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(helpWindow(), nullptr);
    WinTerminate(hab);
}

} // namespace
