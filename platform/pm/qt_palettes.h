// The desktop's palettes on Qt: small windows of swatches and of font
// faces that the user drags from, and what our frames accept when
// something is dropped on them.
#pragma once

#include "platform/pm/driver.h"

#include <QPointer>

#include <map>
#include <optional>

class QDropEvent;
class QMimeData;
class QWidget;

namespace platform::pm {

// The type our font palette drags: the name-size text ("10.Helv").
inline constexpr const char* kFontMimeType = "application/x-veltrix-font-name-size";

// Window titles, as the task list shows them.
inline constexpr const char* kColorPaletteTitle = "Color Palette";
inline constexpr const char* kHiResColorPaletteTitle = "Color Palette (High Resolution)";
inline constexpr const char* kFontPaletteTitle = "Font Palette";

// The layout of a colour palette's window, for scripts that drag from it:
// swatch i has its top left corner at (kMargin + (i % kPaletteColumns) *
// (kSwatch + kGap), kMargin + (i / kPaletteColumns) * (kSwatch + kGap)).
// The font palette: its size box at the top, then the faces in rows of
// kFontRowHeight pixels from kFontListTop down.
struct PaletteLayout {
    static constexpr int kMargin = 6;
    static constexpr int kSwatch = 28;
    static constexpr int kGap = 4;
    static constexpr int kFontListTop = 38;
    static constexpr int kFontRowHeight = 18;
};

class QtPalettes {
  public:
    QtPalettes();
    ~QtPalettes();
    QtPalettes(const QtPalettes&) = delete;
    QtPalettes& operator=(const QtPalettes&) = delete;

    // Shows the palette's window (made the first time), in front.
    void open(DesktopPalette palette);
    // Its window once opened (tests).
    QWidget* window(DesktopPalette palette) const;

  private:
    std::map<DesktopPalette, QPointer<QWidget>> windows_;
};

// What a drag carries for a drop on our frames: a colour (application/
// x-color as a colour, or as four 16-bit channels; the alpha channel is not
// kept), else a font name-size text of our font palette; nothing for
// anything else (texts, files).
std::optional<DroppedItem> qtDroppedItem(const QMimeData& mime, bool ctrl);

// A frame's drag events: DragEnter and DragMove are accepted where a drop
// would be taken; Drop hands the item to the window system.
void qtFrameDragEvent(HWND frame, int frameHeight, QDropEvent* event, bool dropNow);

} // namespace platform::pm
