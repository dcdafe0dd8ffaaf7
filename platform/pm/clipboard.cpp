// The clipboard's state and rules; the driver shows the result on the
// desktop's clipboard when the program closes it.
#include "platform/pm/clipboard.h"

#include "platform/pm/clipboard_text.h"
#include "platform/pm/core_state.h"

#include "platform/dos/memory.h"

#include <cstring>

namespace platform::pm {

// ---------------------------------------------------------------------------
// Text at the desktop's edge

bool isUtf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int more = 0;
        unsigned min = 0;
        unsigned cp = 0;
        if ((c & 0xE0) == 0xC0) {
            more = 1;
            min = 0x80;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2;
            min = 0x800;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3;
            min = 0x10000;
            cp = c & 0x07;
        } else {
            return false; // a continuation byte out of place, or 0xF8..0xFF
        }
        if (end - p <= more) return false;
        for (int i = 1; i <= more; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        p += more + 1;
    }
    return true;
}

std::string desktopLineEnds(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i];
    }
    return out;
}

std::string platformLineEnds(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

// ---------------------------------------------------------------------------
// State

namespace {

struct ClipboardState {
    bool open = false;
    // Emptied or given data since it was opened: the desktop hears of it
    // at the close.
    bool changed = false;
    // The desktop's clipboard was looked at since it was opened: what
    // another program put there cannot change while we hold it open.
    bool synced = false;
    // The CF_TEXT block, the clipboard's own.
    void* text = nullptr;
};

ClipboardState clip;

constexpr HAB kAnchorBlock = 1;

bool usable(HAB hab) {
    return state().initialized && hab == kAnchorBlock;
}

void freeText() {
    if (!clip.text) return;
    platform::releaseSharedBlock(clip.text);
    clip.text = nullptr;
}

// The text of a block: up to its NUL, never past its end.
std::string textOf(const void* block) {
    const auto info = platform::sharedBlockInfo(block);
    if (!info) return {};
    const char* p = static_cast<const char*>(block);
    const void* nul = std::memchr(p, '\0', info->size);
    return std::string(p, nul ? static_cast<const char*>(nul) - p : info->size);
}

// Takes in text another program put on the desktop's clipboard, keeping
// the block the program may already hold when the text is the same.
void adoptDesktopText(const std::optional<std::string>& text) {
    if (text && clip.text && textOf(clip.text) == *text) return;
    freeText();
    if (!text) return;
    void* block = nullptr;
    if (DosAllocSharedMem(&block, nullptr, static_cast<ULONG>(text->size() + 1),
                          PAG_READ | PAG_WRITE | PAG_COMMIT | OBJ_GIVEABLE) != NO_ERROR)
        return;
    std::memcpy(block, text->c_str(), text->size() + 1);
    platform::takeOverSharedBlock(block);
    clip.text = block;
}

} // namespace

void clipboardTerminate() {
    freeText();
    clip = ClipboardState{};
}

} // namespace platform::pm

using namespace platform::pm;

BOOL WinOpenClipbrd(HAB hab) {
    if (!usable(hab) || clip.open) return FALSE;
    clip.open = true;
    clip.changed = false;
    clip.synced = false;
    return TRUE;
}

BOOL WinCloseClipbrd(HAB hab) {
    if (!usable(hab) || !clip.open) return FALSE;
    clip.open = false;
    if (!clip.changed) return TRUE;
    clip.changed = false;
    if (clip.text)
        state().driver->clipboardTextSet(textOf(clip.text));
    else
        state().driver->clipboardEmptied();
    return TRUE;
}

BOOL WinEmptyClipbrd(HAB hab) {
    if (!usable(hab) || !clip.open) return FALSE;
    freeText();
    clip.changed = true;
    return TRUE;
}

BOOL WinSetClipbrdData(HAB hab, ULONG_PTR ulData, ULONG fmt, ULONG rgfFmtInfo) {
    if (!usable(hab) || !clip.open || fmt != CF_TEXT || rgfFmtInfo != CFI_POINTER) return FALSE;
    void* block = reinterpret_cast<void*>(ulData);
    const auto info = platform::sharedBlockInfo(block);
    if (!info || !info->giveable) return FALSE;
    if (block != clip.text) {
        freeText();
        platform::takeOverSharedBlock(block);
        clip.text = block;
    }
    clip.changed = true;
    return TRUE;
}

ULONG_PTR WinQueryClipbrdData(HAB hab, ULONG fmt) {
    if (!usable(hab) || !clip.open || fmt != CF_TEXT) return 0;
    if (!clip.changed && !clip.synced) {
        const DesktopClipboard desktop = state().driver->clipboardContents();
        if (!desktop.ours) adoptDesktopText(desktop.text);
    }
    clip.synced = true;
    return reinterpret_cast<ULONG_PTR>(clip.text);
}
