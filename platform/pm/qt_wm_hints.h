// What the window manager is told of a frame beyond what Qt tells it: the
// decorations and functions its frame flags name (Qt asks for one field or
// the other, and a window manager fills in the rest as it likes), whether
// the task list shows it, the frame it belongs to, and that it wants the
// user's attention.
#pragma once

#include "platform/base_types.h"
#include "platform/pm/driver.h"

#include <cstdint>

class QWidget;

namespace platform::pm {

// The Motif window manager hints (_MOTIF_WM_HINTS), both fields set.
struct MotifHints {
    std::uint32_t flags = 0;
    std::uint32_t functions = 0;
    std::uint32_t decorations = 0;
    bool operator==(const MotifHints&) const = default;
};
inline constexpr std::uint32_t kMwmHintsFunctions = 1;
inline constexpr std::uint32_t kMwmHintsDecorations = 2;
inline constexpr std::uint32_t kMwmFuncResize = 2;
inline constexpr std::uint32_t kMwmFuncMove = 4;
inline constexpr std::uint32_t kMwmFuncMinimize = 8;
inline constexpr std::uint32_t kMwmFuncMaximize = 16;
inline constexpr std::uint32_t kMwmFuncClose = 32;
inline constexpr std::uint32_t kMwmDecorBorder = 2;
inline constexpr std::uint32_t kMwmDecorResizeHandle = 4;
inline constexpr std::uint32_t kMwmDecorTitle = 8;
inline constexpr std::uint32_t kMwmDecorMenu = 16;
inline constexpr std::uint32_t kMwmDecorMinimize = 32;
inline constexpr std::uint32_t kMwmDecorMaximize = 64;

// Exactly what the frame flags name. A titled frame gets the window
// manager's title and border with the buttons of its controls; a frame
// without a title bar gets no decorations at all (its thin border is our
// own paint). Moving comes with the title bar, resizing with the sizing
// border, closing with the system menu or a task list entry (whose Close
// the user may choose), minimising and maximising with their buttons.
MotifHints motifHintsFor(ULONG frameFlags);

// Before the window is mapped (its show event): the Motif hints, and
// _NET_WM_STATE_SKIP_TASKBAR where the frame has no task list entry.
void x11SetFrameHints(QWidget* window, ULONG frameFlags);
// WM_TRANSIENT_FOR the owner's window (null: none).
void x11SetTransientFor(QWidget* window, QWidget* owner);
// _NET_WM_STATE_DEMANDS_ATTENTION and the urgency hint of WM_HINTS.
void x11SetDemandsAttention(QWidget* window, bool on);
// _NET_WM_STATE_ABOVE for `above`; _NET_WM_STATE_STICKY with _NET_WM_DESKTOP
// 0xFFFFFFFF (every workspace) for `onAllDesktops`, and back to the
// current workspace without it.
void x11SetKeeping(QWidget* window, const FrameKeeping& keeping);

} // namespace platform::pm
