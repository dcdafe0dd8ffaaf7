// The main window's two displays: measured, sized to their content and
// drawn at every WM_PAINT.
#pragma once

#include "monitor/display_layout.h"
#include "monitor/font_slots.h"
#include "platform/pm/pm.h"

#include <string>

extern LayoutState layoutState;
// Set while the main window has the keyboard focus.
extern bool hasFocus;
// Set while the popup menu is shown.
extern LONG MenuOpen;

// WM_PAINT of the main window: gathers the lines' texts, measures them,
// then either gives the frame its new size or draws.
void Display_Paint(HWND hwnd);
// Makes the window fit its current first line again.
void Display_ResetAlternateWidth();
// Where the last paint put the lines and columns.
DropLayout Display_DropLayout();
// The tip of a drive line: the directory the letter maps to, and where the
// file system holding it is mounted.
std::string Display_DriveTip(char letter);
