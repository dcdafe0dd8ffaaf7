// Bitmaps, patterns and ink on Qt: bitmaps as images, the pixels of a
// pattern fill, the widget of a bitmap static, and the layer over a
// control's widget that shows its ink.
#pragma once

#include "platform/pm/driver.h"

#include <QImage>

class QWidget;

namespace platform::pm {

class ControlInk;

// The bitmap as an image, converted once per bitmap.
QImage qtImageOf(const SharedBitmap& bitmap);
// The pixels of `rect` (window coordinates, y up) filled with the pattern,
// top row first, with the pattern aligned to the window's origin.
QImage qtPatternImage(const AreaPattern& pattern, const RECTL& rect, ULONG fore, ULONG back);

// The widget of a bitmap static, and the bitmap it shows (false when the
// widget is no bitmap static's).
QWidget* qtMakeBitmapWidget(QWidget* parent);
bool qtShowBitmap(QWidget* widget, const SharedBitmap& bitmap);

// Shows the ink over the control's widget (a layer of its own, made the
// first time).
void qtShowInk(QWidget* control, const ControlInk& ink);

} // namespace platform::pm
