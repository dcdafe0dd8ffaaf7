// The clipboard on the test driver: the open/close bracket, blocks taken
// over and freed, what the desktop sees and when, and text another program
// put there.
#include "platform/pm/clipboard.h"
#include "platform/pm/clipboard_text.h"

#include "platform/dos/memory.h"

#include "tests/harness/pm_harness.h"

#include <cstring>
#include <string>

namespace {

using testing_pm::PmTest;

// OBJ_GIVEABLE is the flag that matters: the clipboard refuses a block allocated without it, as
// the table of refusals shows.
constexpr ULONG kGiveable = PAG_READ | PAG_WRITE | PAG_COMMIT | OBJ_GIVEABLE;

// A block of shared memory holding the text and its NUL.
void* sharedText(const std::string& text, ULONG flags = kGiveable) {
    // One byte more than the text for its NUL. The caller owns the block until a successful
    // WinSetClipbrdData. A failed allocation is reported and gives null; EXPECT is used because
    // ASSERT cannot return from a function with a result.
    void* p = nullptr;
    EXPECT_EQ(DosAllocSharedMem(&p, nullptr, static_cast<ULONG>(text.size() + 1), flags), NO_ERROR);
    if (p) std::memcpy(p, text.c_str(), text.size() + 1);
    return p;
}

// Clipboard data travels as an integer, so an address is converted on its way in and for
// comparison on its way out.
ULONG_PTR asData(const void* p) {
    return reinterpret_cast<ULONG_PTR>(p);
}

// Looks the address up without reading through it here, so a test may ask about a block that has
// been freed.
bool isLiveBlock(const void* p) {
    return platform::sharedBlockInfo(p).has_value();
}

class ClipboardTest : public PmTest {
  protected:
    // Open, empty, hand over, close: what the logging window's Copy does.
    void copy(void* block) {
        // Afterwards the block belongs to the clipboard and the test must not free it. ASSERT
        // leaves this helper alone when a step fails, not the calling test.
        ASSERT_TRUE(WinOpenClipbrd(hab_));
        ASSERT_TRUE(WinEmptyClipbrd(hab_));
        ASSERT_TRUE(WinSetClipbrdData(hab_, asData(block), CF_TEXT, CFI_POINTER));
        ASSERT_TRUE(WinCloseClipbrd(hab_));
    }
};

TEST_F(ClipboardTest, EveryCallButOpenNeedsTheClipboardOpen) {
    // The block is valid in every respect, so the refusal below can only come from the clipboard
    // being closed.
    void* block = sharedText("text");
    EXPECT_FALSE(WinEmptyClipbrd(hab_));
    EXPECT_FALSE(WinSetClipbrdData(hab_, asData(block), CF_TEXT, CFI_POINTER));
    EXPECT_EQ(WinQueryClipbrdData(hab_, CF_TEXT), 0u);
    EXPECT_FALSE(WinCloseClipbrd(hab_));

    EXPECT_FALSE(WinOpenClipbrd(NULLHANDLE)) << "not the window system's anchor block";
    EXPECT_TRUE(WinOpenClipbrd(hab_));
    EXPECT_FALSE(WinOpenClipbrd(hab_)) << "a second open while it is open";
    EXPECT_TRUE(WinCloseClipbrd(hab_));
    EXPECT_FALSE(WinCloseClipbrd(hab_)) << "closed already";
    EXPECT_TRUE(WinOpenClipbrd(hab_)) << "open again after the close";
    EXPECT_TRUE(WinCloseClipbrd(hab_));
    EXPECT_EQ(driver_->clipboardHandovers(), 0) << "nothing changed, the desktop heard nothing";
    EXPECT_TRUE(isLiveBlock(block)) << "refused calls leave the block to the caller";
    // The caller can still free the block, which would be denied had the clipboard taken it over.
    EXPECT_EQ(DosFreeMem(block), NO_ERROR);
}

TEST_F(ClipboardTest, DataThatIsNotAGiveableTextBlockIsRefusedAndLeftToTheCaller) {
    void* giveable = sharedText("text");
    // Lacks only OBJ_GIVEABLE. The trailing underscore is there because `private` is a keyword.
    void* private_ = sharedText("text", PAG_READ | PAG_WRITE | PAG_COMMIT);
    char onStack[] = "text";
    // Each row spoils one property of an otherwise good call. The address one byte into the
    // giveable block, for instance, lies in the right memory but is not where the block starts.
    struct Row {
        const char* what;
        ULONG_PTR data;
        ULONG fmt;
        ULONG info;
    } rows[] = {
        {"no data", 0, CF_TEXT, CFI_POINTER},
        {"memory of the stack", asData(onStack), CF_TEXT, CFI_POINTER},
        {"inside a block", asData(giveable) + 1, CF_TEXT, CFI_POINTER},
        {"a block that is not giveable", asData(private_), CF_TEXT, CFI_POINTER},
        {"another format", asData(giveable), 2, CFI_POINTER},
        {"not by pointer", asData(giveable), CF_TEXT, 0},
        {"by pointer and more", asData(giveable), CF_TEXT, CFI_POINTER | 0x0200},
    };
    ASSERT_TRUE(WinOpenClipbrd(hab_));
    for (const Row& r : rows)
        EXPECT_FALSE(WinSetClipbrdData(hab_, r.data, r.fmt, r.info)) << r.what;
    // A refused call must also leave nothing behind, neither as text nor under the other format
    // number that was tried.
    EXPECT_EQ(WinQueryClipbrdData(hab_, CF_TEXT), 0u);
    EXPECT_EQ(WinQueryClipbrdData(hab_, 2), 0u);
    ASSERT_TRUE(WinCloseClipbrd(hab_));
    EXPECT_EQ(DosFreeMem(giveable), NO_ERROR) << "still the caller's";
    EXPECT_EQ(DosFreeMem(private_), NO_ERROR);
}

TEST_F(ClipboardTest, TheDesktopGetsTheTextOnceWhenTheClipboardCloses) {
    // Contains an empty line and a final line end, so text that was trimmed or had its line ends
    // converted on the way would not compare equal.
    const std::string text = "Max 12%\r\n\r\n10:00 Swap 4096 KB\r\n";
    void* block = sharedText(text);
    ASSERT_TRUE(WinOpenClipbrd(hab_));
    ASSERT_TRUE(WinEmptyClipbrd(hab_));
    ASSERT_TRUE(WinSetClipbrdData(hab_, asData(block), CF_TEXT, CFI_POINTER));
    // The handover belongs to the close, not to the setting: the program sees its own block at
    // once, the desktop not yet.
    EXPECT_EQ(driver_->clipboardHandovers(), 0) << "nobody else sees it while it is open";
    EXPECT_EQ(WinQueryClipbrdData(hab_, CF_TEXT), asData(block));
    ASSERT_TRUE(WinCloseClipbrd(hab_));
    EXPECT_EQ(driver_->clipboardHandovers(), 1);
    EXPECT_EQ(driver_->desktopClipboard(), text) << "exactly the bytes, line ends and all";

    // Still ours: read back, the same block answers.
    ASSERT_TRUE(WinOpenClipbrd(hab_));
    EXPECT_EQ(WinQueryClipbrdData(hab_, CF_TEXT), asData(block));
    ASSERT_TRUE(WinCloseClipbrd(hab_));
    // The second bracket closed without a change, so the count stays at 1. A close alone is no
    // reason to hand the text over again.
    EXPECT_EQ(driver_->clipboardHandovers(), 1) << "reading changes nothing";
}

TEST_F(ClipboardTest, TheClipboardOwnsTheBlockAndFreesItWhenReplacedOrEmptied) {
    void* first = sharedText("first");
    copy(first);
    // The attempt must fail without harm: the next line checks that the block is still there.
    EXPECT_EQ(DosFreeMem(first), ERROR_ACCESS_DENIED) << "the clipboard's now, not the caller's";
    EXPECT_TRUE(isLiveBlock(first));

    // Handed over again without emptying: the new one replaces it.
    void* second = sharedText("second");
    // WinEmptyClipbrd is left out on purpose, so that setting the data has to free the old block
    // itself.
    ASSERT_TRUE(WinOpenClipbrd(hab_));
    ASSERT_TRUE(WinSetClipbrdData(hab_, asData(second), CF_TEXT, CFI_POINTER));
    EXPECT_FALSE(isLiveBlock(first)) << "replaced: freed";
    // Replacing normally frees the block held before. Here old and new are the same, and freeing
    // it would leave the clipboard with a dead address.
    ASSERT_TRUE(WinSetClipbrdData(hab_, asData(second), CF_TEXT, CFI_POINTER))
        << "the block it holds, again";
    EXPECT_TRUE(isLiveBlock(second));
    ASSERT_TRUE(WinCloseClipbrd(hab_));
    EXPECT_EQ(driver_->desktopClipboard(), "second");

    ASSERT_TRUE(WinOpenClipbrd(hab_));
    ASSERT_TRUE(WinEmptyClipbrd(hab_));
    EXPECT_FALSE(isLiveBlock(second)) << "emptied: freed";
    EXPECT_EQ(WinQueryClipbrdData(hab_, CF_TEXT), 0u);
    ASSERT_TRUE(WinCloseClipbrd(hab_));
    EXPECT_EQ(driver_->desktopClipboard(), std::nullopt) << "the desktop's clipboard is empty too";
    // One handover for each bracket that changed something: the copy, the replacement and the
    // emptying.
    EXPECT_EQ(driver_->clipboardHandovers(), 3);
}

TEST_F(ClipboardTest, TheBlockItHoldsIsFreedWhenTheWindowSystemEnds) {
    void* block = sharedText("kept to the end");
    copy(block);
    // The fixture's window system is ended by hand, queue first and then the anchor block, as the
    // block held by the clipboard is freed with it.
    WinDestroyMsgQueue(hmq_);
    WinTerminate(hab_);
    EXPECT_FALSE(isLiveBlock(block));
    // A new window system starts with a closed, empty clipboard.
    auto driver = std::make_unique<platform::pm::NullDriver>(&clock_);
    driver_ = driver.get();
    platform::pm::useDriver(std::move(driver));
    hab_ = WinInitialize(0);
    hmq_ = WinCreateMsgQueue(hab_, 0);
    boxes_.install();
    fileDialogs_.install();
    EXPECT_TRUE(WinOpenClipbrd(hab_));
    EXPECT_TRUE(WinCloseClipbrd(hab_));
}

TEST_F(ClipboardTest, TextWithoutItsNulEndsAtTheBlocksEnd) {
    void* block = nullptr;
    // Five bytes for five letters leave no room for a NUL, so the size of the block is the one
    // thing that can end the text.
    ASSERT_EQ(DosAllocSharedMem(&block, nullptr, 5, kGiveable), NO_ERROR);
    std::memcpy(block, "abcde", 5);
    copy(block);
    EXPECT_EQ(driver_->desktopClipboard(), "abcde") << "nothing read past the block";

    // Text up to the NUL, whatever follows it.
    void* padded = nullptr;
    ASSERT_EQ(DosAllocSharedMem(&padded, nullptr, 16, kGiveable), NO_ERROR);
    // Seven bytes: two letters, the NUL and four more letters. The rest of the 16 byte block does
    // not matter, since the text ends at the NUL.
    std::memcpy(padded, "ab\0junk", 7);
    copy(padded);
    EXPECT_EQ(driver_->desktopClipboard(), "ab");
}

TEST_F(ClipboardTest, TextAnotherProgramPutThereIsReadAsABlockOfTheClipboards) {
    // A block of its own size, told from the one that may come at its address.
    void* ours = sharedText("ours" + std::string(100000, '.'));
    copy(ours);
    driver_->setClipboardFromElsewhere(std::string("theirs\r\nsecond line"));

    ASSERT_TRUE(WinOpenClipbrd(hab_));
    // The query turns the foreign text into a block here. It must come with a NUL, since it is
    // compared as a C string below.
    const ULONG_PTR data = WinQueryClipbrdData(hab_, CF_TEXT);
    ASSERT_NE(data, 0u);
    EXPECT_STREQ(reinterpret_cast<const char*>(data), "theirs\r\nsecond line");
    // The freed address may have been given out again, perhaps to the new block, so a live block
    // there proves nothing. Its size does: anything other than 100005 bytes is not the old text.
    const auto atOurs = platform::sharedBlockInfo(ours);
    EXPECT_TRUE(!atOurs || atOurs->size != 100005) << "our text left the clipboard, freed";
    EXPECT_EQ(DosFreeMem(reinterpret_cast<void*>(data)), ERROR_ACCESS_DENIED)
        << "the clipboard's block";
    EXPECT_EQ(WinQueryClipbrdData(hab_, CF_TEXT), data) << "the same block while it stays open";
    ASSERT_TRUE(WinCloseClipbrd(hab_));
    // The single handover is the copy at the start. Text fetched from the desktop must not count
    // as a change by this program.
    EXPECT_EQ(driver_->clipboardHandovers(), 1) << "reading hands nothing back";

    // Opened again with the same text there: the block the program may
    // still hold stays good.
    ASSERT_TRUE(WinOpenClipbrd(hab_));
    EXPECT_EQ(WinQueryClipbrdData(hab_, CF_TEXT), data);
    ASSERT_TRUE(WinCloseClipbrd(hab_));

    // Something that is not text: no text on the clipboard.
    driver_->setClipboardFromElsewhere(std::nullopt);
    ASSERT_TRUE(WinOpenClipbrd(hab_));
    EXPECT_EQ(WinQueryClipbrdData(hab_, CF_TEXT), 0u);
    ASSERT_TRUE(WinCloseClipbrd(hab_));
    // Once the desktop no longer has that text, the block made for it is freed, and an address
    // kept from earlier is dead.
    EXPECT_FALSE(isLiveBlock(reinterpret_cast<void*>(data)));
}

TEST_F(ClipboardTest, WhatTheProgramSetWhileOpenWinsOverTheDesktop) {
    // The foreign text is there before the open and is not emptied away, so the two compete. The
    // query must answer with the program's own block instead of fetching the other text over it.
    driver_->setClipboardFromElsewhere(std::string("theirs"));
    void* block = sharedText("ours");
    ASSERT_TRUE(WinOpenClipbrd(hab_));
    ASSERT_TRUE(WinSetClipbrdData(hab_, asData(block), CF_TEXT, CFI_POINTER));
    EXPECT_EQ(WinQueryClipbrdData(hab_, CF_TEXT), asData(block));
    ASSERT_TRUE(WinCloseClipbrd(hab_));
    EXPECT_EQ(driver_->desktopClipboard(), "ours");
}

// The conversions the Qt driver makes at the desktop's edge.
TEST(ClipboardText, Utf8IsToldFromOtherBytes) {
    // The false rows cover the different ways to break the encoding. E9 and C4 announce bytes that
    // do not follow, C0 AF would spell the slash 2F in two bytes where one is enough, ED A0 80
    // gives U+D800, and F4 90 80 80 gives 110000, one past the last code point.
    struct Row {
        const char* what;
        std::string bytes;
        bool utf8;
    } rows[] = {
        {"empty", "", true},
        {"ASCII", "Swap 4096 KB\r\n", true},
        {"two-byte e acute", "caf\xC3\xA9", true},
        {"three-byte euro", "\xE2\x82\xAC", true},
        {"four-byte emoji", "\xF0\x9F\x98\x80", true},
        {"Latin-1 e acute", "caf\xE9", false},
        {"code page 850 box line", "\xC4\xC4\xC4", false},
        {"cut short at the end", "\xE2\x82", false},
        {"lone continuation byte", "\x80", false},
        {"overlong slash", "\xC0\xAF", false},
        {"overlong three-byte", "\xE0\x80\xAF", false},
        {"surrogate half", "\xED\xA0\x80", false},
        {"past U+10FFFF", "\xF4\x90\x80\x80", false},
        {"0xFF", "\xFF", false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(platform::pm::isUtf8(r.bytes), r.utf8) << r.what;
}

TEST(ClipboardText, LineEndsChangeAtTheEdgeAndNothingElse) {
    // Pairs that convert cleanly both ways, so each row is run in both directions.
    struct Row {
        const char* platform;
        const char* desktop;
    } both[] = {
        {"", ""},
        {"one", "one"},
        {"a\r\nb\r\n", "a\nb\n"},
        {"\r\n\r\n", "\n\n"},
    };
    for (const Row& r : both) {
        EXPECT_EQ(platform::pm::desktopLineEnds(r.platform), r.desktop) << r.platform;
        EXPECT_EQ(platform::pm::platformLineEnds(r.desktop), r.platform) << r.desktop;
    }
    // The two functions are not inverses for every text. Here a carriage return without a line
    // feed and a line feed without a carriage return pass unchanged, while the other direction
    // would turn that line feed into a pair. In the mixed text below, the pair already present
    // must not gain a second carriage return.
    EXPECT_EQ(platform::pm::desktopLineEnds("a\rb\n"), "a\rb\n") << "lone ends stay";
    EXPECT_EQ(platform::pm::platformLineEnds("a\r\nb\nc"), "a\r\nb\r\nc") << "mixed";
    EXPECT_EQ(platform::pm::platformLineEnds("\n"), "\r\n");
}

} // namespace
