// The product title: class name and title of the main window, and the title
// of every message box (note the one trailing blank).
#pragma once

inline constexpr const char* kProductTitle = "Veltrix v1.41 ";
