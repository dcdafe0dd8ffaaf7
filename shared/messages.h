// Private window messages of the program and the logging module, numbered
// from WM_USER (0x1000). The numbers overlap between windows on purpose:
// each belongs to the window that handles it.
#pragma once

#include "platform/base_types.h"

constexpr ULONG UM_FIRST = 0x1000; // WM_USER

// Main window.
constexpr ULONG UM_DEACTIVATE = UM_FIRST + 0; // 4096: deactivate the frame after the first sample
constexpr ULONG UM_SAMPLEDETAILS =
    UM_FIRST + 2; // 4098: sent by the sampler to itself: drives, elapsed time, processes

// Alarm window.
constexpr ULONG UM_ALARMRING = UM_FIRST + 0; // 4096: the alarm is due: ring now

// Alarm set-up dialog.
constexpr ULONG UM_SHOWTIME = UM_FIRST + 0; // 4096: show the working copy's date and time

// Logging window's own.
constexpr ULONG UM_LOGRECALC = UM_FIRST + 1;  // 4097: lay the view out again at its current size
constexpr ULONG UM_LOGENTRY = UM_FIRST + 3;   // 4099: write one log entry with the current values
constexpr ULONG UM_LOGEXTREMA = UM_FIRST + 4; // 4100: rebuild the extrema strip's text
constexpr ULONG UM_LOGBADFONT = UM_FIRST + 5; // 4101: a font without fixed pitch was dropped

// From the logging module to the main window.
constexpr ULONG UM_LOGCLOSED = UM_FIRST + 6; // 4102: close the logging window and free its module
constexpr ULONG UM_TICKSTART = UM_FIRST + 7; // 4103: start timer 11, mp1 = period in ms
constexpr ULONG UM_TICKSTOP = UM_FIRST + 8;  // 4104: stop timer 11

// The main window's timers, which the logging module posts (a sample now:
// TIMER_SAMPLE) and hears (the working-set ticks: TIMER_LOGTICK) too.
constexpr ULONG TIMER_SAMPLE = 9;
constexpr ULONG TIMER_STARTUP = 10; // one-shot, at most 2 seconds after the start
constexpr ULONG TIMER_LOGTICK = 11;
