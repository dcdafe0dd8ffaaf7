// For the Qt side of the window system only: the widget that shows a
// top-level frame, so that other Qt backends (dialog controls) can place
// their widgets inside it.
#pragma once

#include "platform/base_types.h"

class QImage;
class QWidget;

namespace platform::pm {

// The frame's widget while the Qt driver shows it; nullptr on other drivers.
QWidget* qtFrameWidget(HWND frame);
// For tests: the pixels the frame keeps for the screen, as they are now
// (without painting anything); a null image when there is none.
QImage qtFrameCanvas(HWND frame);

} // namespace platform::pm
