// Help tables of the program: which panel explains which window, menu item
// and dialog control. The panels themselves are in help/veltrix.src.
#include "resources/menu_data.h"

#include "platform/pm/help.h"
#include "resources/veltlog_ids.h"

namespace veltrix_resources {

platform::pm::HelpTable helpTable() {
    return {{
        {ID_MAIN_WINDOW, ID_HELP_MENUS, IDH_MENU_GENERAL}, // main frame: menu items, general help
        {ID_LOG_WINDOW, ID_HELP_MENUS,
         IDH_MENU_GENERAL},            // logging window: its menu shares the item panels
        {200, ID_HELP_PROCLIST, 8001}, // process list dialog
    }};
}

// Menu items -> panels 2102-2216. Panels are numbered in this order:
//  1. 272 "Options" (2102);
//  2. the choosable items inside "Options", depth first in menu order
//     (2103-2161);
//  3. the submenu headings inside "Options", in menu order (2162-2176);
//  4. 430 "CLOSE MENUS" (2177);
//  5. the rest of the popup menu depth first, a heading before its items
//     (2178-2201);
//  6. the logging window's own menu items, in its menu order (2202-2213);
//  7. the hint lines 389, 390, 391 of the palette submenus (2214-2216).
// Items that do the same thing for different values share one panel: the
// refresh times, Reset/Boot elapsed time, the Exclude and the Include drive
// letters, and the two "Product information" items. Items the logging
// window's menu shares with the popup (number format, palettes, reports,
// help) use the same panels, which describe both places.
platform::pm::HelpSubTable menuHelp() {
    std::vector<platform::pm::HelpSubItem> items = {
        {IDM_OPTIONS, 2102},
        {IDM_FLOAT_ON_TOP, 2103},
        {IDM_KEEP_VISIBLE, 2104},
        {IDM_TITLEBAR_FIXED, 2105},
        {IDM_RIGHT_BORDER_FIXED, 2106},
        {IDM_ATTACHED_TO_CORNER, 2107},
        {IDM_REFRESH_1S, 2108},
        {IDM_REFRESH_2S, 2108},
        {IDM_REFRESH_3S, 2108},
        {IDM_REFRESH_5S, 2108},
        {IDM_REFRESH_10S, 2108},
        {IDM_REFRESH_20S, 2108},
        {IDM_REFRESH_30S, 2108},
        {IDM_REFRESH_60S, 2108},
        {IDM_UNIT_BYTE, 2109},
        {IDM_UNIT_KB, 2110},
        {IDM_UNIT_MB, 2111},
        {IDM_ROUNDED_NUMBERS, 2112},
        {IDM_SEPARATOR_SPACE, 2113},
        {IDM_SEPARATOR_COMMA, 2114},
        {IDM_SEPARATOR_DOT, 2115},
        {IDM_SEPARATOR_NONE, 2116},
        {IDM_DATE, 2117},
        {IDM_LONG_DATE, 2118},
        {IDM_DATE_2ND_LINE, 2119},
        {IDM_DATE_MMDD, 2120},
        {IDM_DATE_DDMM, 2121},
        {IDM_DATE_COUNTRY, 2122},
        {IDM_TIME, 2123},
        {IDM_TIME_2ND_LINE, 2124},
        {IDM_SECONDS, 2125},
        {IDM_TIME_AMPM, 2126},
        {IDM_TIME_24H, 2127},
        {IDM_TIME_COUNTRY, 2128},
        {IDM_SHOW_SWAP, 2129},
        {IDM_SHOW_FREE, 2130},
        {IDM_SHOW_SWAP_AND_FREE, 2131},
        {IDM_SHOW_ALTERNATE, 2132},
        {IDM_SWAP_SIZE, 2133},
        {IDM_ELAPSED_TIME, 2134},
        {IDM_RESET_ELAPSED, 2135},
        {IDM_BOOT_ELAPSED, 2135},
        {IDM_PROCESSES, 2136},
        {IDM_FREE_SPACE, 2137},
        {IDM_DRIVE_SIZE, 2138},
        {IDM_DRIVE_SIZE_MB, 2139},
        {IDM_PERCENTAGE, 2140},
        {IDM_FILE_SYSTEM, 2141},
        {IDM_VOLUME_LABEL, 2142},
        {IDM_VOLUME_LABEL_LOWER, 2143},
        {IDM_LOCAL_DRIVES, 2144},
        {IDM_REMOTE_DRIVES, 2145},
        {IDM_SWAP_BLACK, 2146},
        {IDM_SWAP_BLUE, 2147},
        {IDM_SWAP_GREEN, 2148},
        {IDM_SWAP_CYAN, 2149},
        {IDM_SWAP_RED, 2150},
        {IDM_SWAP_PINK, 2151},
        {IDM_SWAP_YELLOW, 2152},
        {IDM_SWAP_WHITE, 2153},
        {IDM_SWAP_INVERT, 2154},
        {IDM_TEXT_PALETTE, 2155},
        {IDM_BACKGROUND_PALETTE, 2156},
        {IDM_FONT_PALETTE, 2157},
    };
    // One panel for all Exclude letters, one for all Include letters.
    for (USHORT id = IDM_EXCLUDE_C; id <= IDM_EXCLUDE_Z; ++id)
        items.push_back({id, 2158});
    for (USHORT id = IDM_INCLUDE_A; id <= IDM_INCLUDE_Z; ++id)
        items.push_back({id, 2159});
    items.insert(items.end(), {
                                  {IDM_BEEP, 2160},
                                  {IDM_CONFIRM_ON_EXIT, 2161},
                                  {IDM_POSITION, 2162},
                                  {IDM_REFRESH_TIME, 2163},
                                  {IDM_NUMBER_FORMAT, 2164},
                                  {IDM_THOUSAND_SEPARATOR, 2165},
                                  {IDM_CLOCK, 2166},
                                  {IDM_DATE_FORMAT, 2167},
                                  {IDM_TIME_FORMAT, 2168},
                                  {IDM_MINIMIZED_DISPLAY, 2169},
                                  {IDM_MAXIMIZED_DISPLAY, 2170},
                                  {IDM_SWAP_COLOR, 2171},
                                  {IDM_TEXT_COLOR, 2172},
                                  {IDM_BACKGROUND_COLOR, 2173},
                                  {IDM_FONT, 2174},
                                  {IDM_EXCLUDE_DRIVES, 2175},
                                  {IDM_INCLUDE_DRIVES, 2176},
                                  {IDM_CLOSE_MENUS, 2177},
                                  {IDM_ALARM, 2178},
                                  {IDM_PROCESS_LIST, 2179},
                                  {IDM_LOGGING, 2180},
                                  {IDM_LOG_CLOSE, 2181},
                                  {IDM_LOG_OPEN, 2182},
                                  {IDM_LOG_SHOW, 2183},
                                  {IDM_PROCESS_STATUS, 2184},
                                  {IDM_THESEUS2, 2185},
                                  {IDM_SWAPPER_ANALYSIS, 2186},
                                  {IDM_MEMORY_ANALYSIS, 2187},
                                  {IDM_PROCESS_ANALYSIS, 2188},
                                  {IDM_WORKING_SET, 2189},
                                  {IDM_WS_PARAMETERS, 2190},
                                  {IDM_WS_START, 2191},
                                  {IDM_WS_STOP, 2192},
                                  {IDM_REFRESH_DRIVES, 2193},
                                  {IDM_MAXIMIZE, 2194},
                                  {IDM_HELP, 2195},
                                  {SC_HELPINDEX, 2196},
                                  {SC_HELPEXTENDED, 2197},
                                  {IDM_USING_HELP, 2198},
                                  {SC_HELPKEYS, 2199},
                                  {IDM_PRODUCT_INFO_IN_HELP, 2200},
                                  {IDM_PRODUCT_INFO, 2200},
                                  {IDM_EXIT, 2201},
                                  {IDM_LOG_FILE, 2202},
                                  {IDM_LOG_SAVE, 2203},
                                  {IDM_LOG_EDIT, 2204},
                                  {IDM_LOG_CLEAR, 2205},
                                  {IDM_LOG_COPY, 2206},
                                  {IDM_LOG_TOP, 2207},
                                  {IDM_LOG_BOTTOM, 2208},
                                  {IDM_LOG_OPTIONS, 2209},
                                  {IDM_LOG_SHOW_EXTREMA, 2210},
                                  {IDM_LOG_AUTO_SCROLL, 2211},
                                  {IDM_LOG_NUMBER_FORMAT, 2212},
                                  {IDM_LOG_SYSTEM, 2213},
                                  {IDM_HINT_DRAG, 2214},
                                  {IDM_HINT_CTRL, 2215},
                                  {IDM_HINT_OVER, 2216},
                              });
    return {std::move(items)};
}

// Controls of the process list dialog 200.
platform::pm::HelpSubTable processListHelp() {
    return {{
        {203, 8002},
        {384, 8003},
        {201, 8004},
        {205, 8005},
    }};
}

} // namespace veltrix_resources
