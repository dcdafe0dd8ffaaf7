// The desktop's palette objects and drops onto our frames, on the test
// driver: which objects exist and open, what the palettes offer, and how a
// dropped colour or font becomes the presentation parameter of the window
// under the pointer.
#include "platform/pm/desktop.h"
#include "platform/pm/dialog.h"
#include "platform/pm/presparam.h"
#include "tests/harness/pm_harness.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace testing_pm;
using platform::pm::DesktopPalette;
using platform::pm::DroppedItem;

namespace {

// Leaves each message to default processing, so any parameter a test finds on the client was put
// there by the window system and not by this class.
MRESULT clientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// The kind is left at the default of DroppedItem; only font() sets one. With ctrl the drop means
// the text colour instead of the background.
DroppedItem colour(ULONG rgb, bool ctrl = false) {
    DroppedItem item;
    item.rgb = rgb;
    item.ctrl = ctrl;
    return item;
}

// nameSize is size, dot, face, as in "10.Helv". It is passed on unchecked, so tests can also hand
// in malformed text.
DroppedItem font(std::string nameSize) {
    DroppedItem item;
    item.kind = DroppedItem::Kind::Font;
    item.fontNameSize = std::move(nameSize);
    return item;
}

// Each test starts with a visible frame, its client and an entry field inside the client. Points
// given to drop() are relative to the window named, so in client_ an x below 100 hits the client
// itself and an x from 100 to 197 hits field_.
class DesktopTest : public PmTest {
  protected:
    void SetUp() override {
        PmTest::SetUp();
        ASSERT_TRUE(WinRegisterClass(hab_, "Target", clientProc, 0, 0));
        ULONG flags = FCF_BORDER;
        frame_ = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "Target", "", 0, 0, 0,
                                    &client_);
        // The border takes one pixel on each side, so the client is 198 by 98 and the field
        // created next, at x 100 and 98 wide, ends exactly at its right edge.
        WinSetWindowPos(frame_, NULLHANDLE, 100, 100, 200, 100, SWP_MOVE | SWP_SIZE);
        // A control inside the client, over its right half.
        field_ = WinCreateWindow(client_, WC_ENTRYFIELD, "text", WS_VISIBLE, 100, 0, 98, 98,
                                 client_, HWND_TOP, 7, nullptr, nullptr);
        ASSERT_NE(field_, NULLHANDLE);
        // Creating the windows sends messages too; the sequences the tests compare must begin with
        // the drop.
        driver_->clearMessages();
    }
    // Destroys whatever frame_ names at the end, so a test that destroys the frame itself has to
    // store a new one there.
    void TearDown() override {
        WinDestroyWindow(frame_);
        PmTest::TearDown();
    }

    // Gives the window's own colour only: QPF_NOINHERIT keeps a parent's value out, which lets a
    // test tell client from field. Any result but the 4 bytes of a ULONG counts as not set.
    std::optional<ULONG> colourOf(HWND hwnd, ULONG id) {
        ULONG rgb = 0;
        if (WinQueryPresParam(hwnd, id, 0, nullptr, sizeof rgb, &rgb, QPF_NOINHERIT) != 4)
            return std::nullopt;
        return rgb;
    }
    // The buffer starts empty, so a window without a font of its own yields "". Its 100 bytes hold
    // more than the longest name a drop may carry, 79 bytes and the terminator.
    std::string fontOf(HWND hwnd) {
        char name[100] = "";
        WinQueryPresParam(hwnd, PP_FONTNAMESIZE, 0, nullptr, sizeof name, name, QPF_NOINHERIT);
        return name;
    }

    HWND frame_ = 0, client_ = 0, field_ = 0;
};

} // namespace

TEST_F(DesktopTest, ThePalettesAreTheObjectsThatOpen) {
    struct Case {
        const char* id;
        bool exists;
        DesktopPalette palette;
    };
    // The lower-case row shows that ids match in either case. The palette of a row that does not
    // exist is never compared.
    const Case cases[] = {
        {"<WP_CLRPAL>", true, DesktopPalette::Color},
        {"<WP_HIRESCLRPAL>", true, DesktopPalette::HiResColor},
        {"<wp_fntpal>", true, DesktopPalette::Font},
        {"<WP_DESKTOP>", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const HOBJECT object = WinQueryObject(c.id);
        EXPECT_EQ(object != NULLHANDLE, c.exists);
        // The driver's list grows over the whole loop, so each row is judged by what it adds.
        const std::size_t before = driver_->openedPalettes().size();
        EXPECT_EQ(WinSetObjectData(object, "OPEN=DEFAULT;"), c.exists ? TRUE : FALSE);
        if (!c.exists) {
            EXPECT_EQ(driver_->openedPalettes().size(), before);
            continue;
        }
        ASSERT_EQ(driver_->openedPalettes().size(), before + 1);
        EXPECT_EQ(driver_->openedPalettes().back(), c.palette);
    }
    EXPECT_EQ(WinQueryObject(nullptr), NULLHANDLE);

    const HOBJECT fonts = WinQueryObject("<WP_FNTPAL>");
    const std::size_t opened = driver_->openedPalettes().size();
    EXPECT_TRUE(WinSetObjectData(fonts, "TITLE=Fonts;")) << "nothing to open";
    EXPECT_FALSE(WinSetObjectData(fonts, "OPEN=SETTINGS;")) << "a view we do not have";
    EXPECT_FALSE(WinSetObjectData(fonts, nullptr));
    // One check covers the three calls above: neither the accepted string nor the two refused ones
    // opened anything.
    EXPECT_EQ(driver_->openedPalettes().size(), opened);
}

TEST_F(DesktopTest, ThePalettesOfferColoursAndTheInstalledFaces) {
    const std::vector<ULONG> classic = platform::pm::paletteColors(DesktopPalette::Color);
    const std::vector<ULONG> hiRes = platform::pm::paletteColors(DesktopPalette::HiResColor);
    EXPECT_EQ(classic.size(), 20u);
    EXPECT_EQ(hiRes.size(), 56u);
    for (ULONG rgb : {0xFFFFFFu, 0x000000u, 0xFF0000u, 0x0000FFu})
        EXPECT_NE(std::find(classic.begin(), classic.end(), rgb), classic.end()) << rgb;
    for (const auto* list : {&classic, &hiRes})
        for (ULONG rgb : *list)
            EXPECT_EQ(rgb & 0xFF000000u, 0u) << "colours only";

    // "helv" repeats a classic face in another case and must not be listed again. A size such as
    // "10." takes 3 bytes and the terminator 1, so a face of 76 bytes fills the 80 exactly and one
    // of 77 is left out.
    const std::vector<std::string> faces = platform::pm::paletteFontFaces(
        {"Zeta Sans", "DejaVu Serif", " Spaced ", "helv", "Noto Sans \xe6\x97\xa5\xe6\x9c\xac",
         std::string(77, 'L'), std::string(76, 'M'), "DejaVu Serif", "alpha"});
    EXPECT_EQ(faces.front(), "Helv") << "our classic faces first";
    // The offset skips the nine classic faces and has to change with their number. The rest is
    // sorted without regard to case: by bytes, "DejaVu Serif" would come before "alpha".
    const std::vector<std::string> installed(faces.begin() + 9, faces.end());
    EXPECT_EQ(installed, (std::vector<std::string>{"alpha", "DejaVu Serif", std::string(76, 'M'),
                                                   "Spaced", "Zeta Sans"}))
        << "sorted, once each, printable, with room for a size in 80 bytes";
}

// The frame hears of the point first, as of a click; then the window under
// it gets the parameter: the background, with Ctrl the text colour.
TEST_F(DesktopTest, ADroppedColourSetsTheWindowUnderThePointer) {
    EXPECT_TRUE(driver_->drop(client_, 20, 30, colour(0x123456)));
    EXPECT_FALSE(colourOf(client_, PP_BACKGROUNDCOLOR)) << "not before the queue runs";
    dispatchPending();
    EXPECT_EQ(colourOf(client_, PP_BACKGROUNDCOLOR), 0x123456u);
    EXPECT_FALSE(colourOf(client_, PP_FOREGROUNDCOLOR));
    // The hit test carries the point in the frame's coordinates: 20, 30 in the client plus the
    // one-pixel border gives 21, 31.
    EXPECT_TRUE(sequenceMatches(driver_->messages(),
                                {{Sent, frame_, 0x0E10},
                                 {Sent, frame_, WM_HITTEST, MPFROM2SHORT(21, 31)},
                                 {Sent, client_, WM_PRESPARAMCHANGED, PP_BACKGROUNDCOLOR}},
                                {0x0E10, WM_HITTEST, WM_PRESPARAMCHANGED}));

    // On the frame's border: the client, with the border's point.
    driver_->clearMessages();
    // driverDrop takes the point relative to the frame, so y 0 is the border row just below the
    // client.
    EXPECT_TRUE(platform::pm::driverDrop(frame_, POINTL{5, 0}, colour(0x654321)));
    dispatchPending();
    EXPECT_EQ(colourOf(client_, PP_BACKGROUNDCOLOR), 0x654321u);
    EXPECT_FALSE(colourOf(frame_, PP_BACKGROUNDCOLOR));
    EXPECT_TRUE(sequenceMatches(driver_->messages(),
                                {{Sent, frame_, WM_HITTEST, MPFROM2SHORT(5, 0)},
                                 {Sent, client_, WM_PRESPARAMCHANGED, PP_BACKGROUNDCOLOR}},
                                {WM_HITTEST, WM_PRESPARAMCHANGED}));

    driver_->clearMessages();
    // x 150 lies within the field's 100 to 197. The high byte 0xAB must be dropped, leaving
    // 0x00FF00.
    EXPECT_TRUE(driver_->drop(client_, 150, 30, colour(0xAB000000u | 0x00FF00, true)));
    dispatchPending();
    EXPECT_EQ(colourOf(field_, PP_FOREGROUNDCOLOR), 0x00FF00u) << "the control under it; no alpha";
    EXPECT_FALSE(colourOf(client_, PP_FOREGROUNDCOLOR));
    // The driver's own record of the control has to change as well, or the field would keep its
    // old colour on the screen.
    EXPECT_EQ(driver_->control(field_)->description.foreground, 0x00FF00u);
}

TEST_F(DesktopTest, AFontIsTakenOnlyWhenItNamesAFontThatFitsItsField) {
    struct Case {
        const char* name;
        std::string nameSize;
        bool taken;
    };
    const Case cases[] = {
        {"a classic face", "12.Tms Rmn Bold", true},
        {"an installed family", "10.DejaVu Sans", true},
        {"not installed: a substitute shows it", "10.No Such Font", true},
        {"79 bytes", "10." + std::string(76, 'F'), true},
        {"80 bytes: no room for its end", "10." + std::string(77, 'F'), false},
        {"no size", "Helv", false},
        {"a text, not a font", "hello world", false},
        {"a line break in it", "10.Helv\nrm -rf", false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this a refused row would still find the font of the row before it.
        WinRemovePresParam(client_, PP_FONTNAMESIZE);
        // The text is judged at the drop itself, before the queue runs; an accepted name is then
        // stored unchanged, even when no such font is installed.
        EXPECT_EQ(driver_->drop(client_, 10, 10, font(c.nameSize)), c.taken);
        dispatchPending();
        EXPECT_EQ(fontOf(client_), c.taken ? c.nameSize : "");
    }
}

TEST_F(DesktopTest, NothingIsDroppedWhereNoInputIsTaken) {
    WinEnableWindow(client_, FALSE);
    EXPECT_FALSE(driver_->drop(client_, 10, 10, colour(0xFF0000))) << "a disabled window";
    EXPECT_FALSE(driver_->drop(field_, 10, 10, colour(0xFF0000))) << "or one inside it";
    // Enabled again, so that the next refusal can only come from the point: x 500 is beyond the
    // frame's width of 200.
    WinEnableWindow(client_, TRUE);
    EXPECT_FALSE(platform::pm::driverDrop(frame_, POINTL{500, 10}, colour(0xFF0000)))
        << "outside the frame";

    // A frame that goes before the queue reaches its drop takes nothing with it.
    EXPECT_TRUE(driver_->drop(client_, 10, 10, colour(0xFF0000)));
    // The drop was accepted but is still queued when its target goes.
    WinDestroyWindow(frame_);
    dispatchPending();
    ULONG flags = FCF_BORDER;
    // The new windows show that the old drop does not land on a successor, and they give TearDown
    // a live frame to destroy.
    frame_ = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "Target", "", 0, 0, 0, &client_);
    EXPECT_FALSE(colourOf(client_, PP_BACKGROUNDCOLOR));
}
