// The ids of the main program's resources: menu items (which are also its
// command ids), dialogs and their controls, accelerator and help tables and
// the help panels the code names. The resource tables, the procedures and the
// tests all use these names, so that searching for one shows where the
// command is defined, described, handled and tested.
//
// Several ids are stored values too: the date and time format items are kept
// in the shared record as the chosen item's id, and the alarm's recurrence
// buttons as the chosen button's id.
#pragma once

#include "platform/base_types.h"

// --- Resources ----------------------------------------------------------------------
constexpr ULONG ID_MAIN_WINDOW = 256;    // frame id and accelerator table of the main window
constexpr ULONG ID_POPUP_MENU = 257;     // the popup menu
constexpr ULONG ID_ALARM_WINDOW = 800;   // resources of the alarm window's frame
constexpr ULONG ID_HELP_TABLE = 1000;    // help table of the program's windows
constexpr ULONG ID_HELP_MENUS = 2000;    // help sub-table of the menu items
constexpr ULONG ID_HELP_PROCLIST = 8000; // help sub-table of the process list dialog

// --- Bitmaps ---------------------------------------------------------------------------
constexpr ULONG IDB_DRIVE = 263;  // 32 x 32, 16 colours: the top images, which change sides
constexpr ULONG IDB_MEMORY = 306; //
constexpr ULONG IDB_PLATTER_FIRST = 268; // 268 to 270, 32 x 32, 16 colours: the corner frames
constexpr ULONG IDB_PLATTER_LAST = 270;
constexpr ULONG IDB_GLOBE_FIRST = 900; // 900 to 909, 45 x 45, 256 colours (904: 16): the centre
constexpr ULONG IDB_GLOBE_LAST = 909;
constexpr ULONG IDB_MARK = 910; // 32 x 32, 16 colours: the top images until the first frame

// --- Help panels named by the code ----------------------------------------------------
constexpr USHORT IDH_KEYS = 427;          // the keys of both windows
constexpr USHORT IDH_MENU_GENERAL = 2101; // general help of the main frame and the log window
constexpr USHORT IDH_WHATS_NEW = 7002;    // shown once per profile

// --- Popup menu: submenus -------------------------------------------------------------
constexpr USHORT IDM_OPTIONS = 272;
constexpr USHORT IDM_POSITION = 127;
constexpr USHORT IDM_REFRESH_TIME = 300;
constexpr USHORT IDM_NUMBER_FORMAT = 277;
constexpr USHORT IDM_THOUSAND_SEPARATOR = 361;
constexpr USHORT IDM_CLOCK = 431;
constexpr USHORT IDM_DATE_FORMAT = 432;
constexpr USHORT IDM_TIME_FORMAT = 437;
constexpr USHORT IDM_MINIMIZED_DISPLAY = 122;
constexpr USHORT IDM_MAXIMIZED_DISPLAY = 282;
constexpr USHORT IDM_SWAP_COLOR = 290;
constexpr USHORT IDM_TEXT_COLOR = 370;
constexpr USHORT IDM_BACKGROUND_COLOR = 112;
constexpr USHORT IDM_FONT = 105;
constexpr USHORT IDM_EXCLUDE_DRIVES = 399;
constexpr USHORT IDM_INCLUDE_DRIVES = 447;
constexpr USHORT IDM_LOGGING = 262;
constexpr USHORT IDM_THESEUS2 = 380;
constexpr USHORT IDM_WORKING_SET = 384;
constexpr USHORT IDM_HELP = 425;

// --- Popup menu: Options --------------------------------------------------------------
constexpr USHORT IDM_CLOSE_MENUS = 430; // no command of its own: choosing it closes the menu
constexpr USHORT IDM_FLOAT_ON_TOP = 273;
constexpr USHORT IDM_KEEP_VISIBLE = 394;
constexpr USHORT IDM_TITLEBAR_FIXED = 274;
constexpr USHORT IDM_RIGHT_BORDER_FIXED = 124;
constexpr USHORT IDM_ATTACHED_TO_CORNER = 126;
// Refresh times: the item of n seconds is IDM_REFRESH_TIME + n.
constexpr USHORT IDM_REFRESH_1S = 301;
constexpr USHORT IDM_REFRESH_2S = 302;
constexpr USHORT IDM_REFRESH_3S = 303;
constexpr USHORT IDM_REFRESH_5S = 305;
constexpr USHORT IDM_REFRESH_10S = 310;
constexpr USHORT IDM_REFRESH_20S = 320;
constexpr USHORT IDM_REFRESH_30S = 330;
constexpr USHORT IDM_REFRESH_60S = 360;
constexpr USHORT IDM_UNIT_BYTE = 278;
constexpr USHORT IDM_UNIT_KB = 279;
constexpr USHORT IDM_UNIT_MB = 280;
constexpr USHORT IDM_ROUNDED_NUMBERS = 281;
constexpr USHORT IDM_SEPARATOR_SPACE = 362;
constexpr USHORT IDM_SEPARATOR_COMMA = 363;
constexpr USHORT IDM_SEPARATOR_DOT = 364;
constexpr USHORT IDM_SEPARATOR_NONE = 365;
constexpr USHORT IDM_DATE = 283;
constexpr USHORT IDM_LONG_DATE = 429;
constexpr USHORT IDM_DATE_2ND_LINE = 395;
constexpr USHORT IDM_DATE_MMDD = 433; // stored: the chosen date order
constexpr USHORT IDM_DATE_DDMM = 435;
constexpr USHORT IDM_DATE_COUNTRY = 436;
constexpr USHORT IDM_TIME = 284;
constexpr USHORT IDM_TIME_2ND_LINE = 441;
constexpr USHORT IDM_SECONDS = 285;
constexpr USHORT IDM_TIME_AMPM = 438; // stored: the chosen clock
constexpr USHORT IDM_TIME_24H = 439;
constexpr USHORT IDM_TIME_COUNTRY = 440;
constexpr USHORT IDM_SHOW_SWAP = 286;
constexpr USHORT IDM_SHOW_FREE = 287;
constexpr USHORT IDM_SHOW_SWAP_AND_FREE = 288;
constexpr USHORT IDM_SHOW_ALTERNATE = 369;
constexpr USHORT IDM_SWAP_SIZE = 123;
constexpr USHORT IDM_ELAPSED_TIME = 396;
constexpr USHORT IDM_RESET_ELAPSED = 442;
constexpr USHORT IDM_BOOT_ELAPSED = 443;
constexpr USHORT IDM_PROCESSES = 397;
constexpr USHORT IDM_FREE_SPACE = 121;
constexpr USHORT IDM_DRIVE_SIZE = 120;
constexpr USHORT IDM_DRIVE_SIZE_MB = 125;
constexpr USHORT IDM_PERCENTAGE = 366;
constexpr USHORT IDM_FILE_SYSTEM = 393;
constexpr USHORT IDM_VOLUME_LABEL = 444;
constexpr USHORT IDM_VOLUME_LABEL_LOWER = 446;
constexpr USHORT IDM_LOCAL_DRIVES = 289;
constexpr USHORT IDM_REMOTE_DRIVES = 392;
// Swap colours, in item order.
constexpr USHORT IDM_SWAP_BLACK = 291;
constexpr USHORT IDM_SWAP_BLUE = 292;
constexpr USHORT IDM_SWAP_GREEN = 293;
constexpr USHORT IDM_SWAP_CYAN = 294;
constexpr USHORT IDM_SWAP_RED = 295;
constexpr USHORT IDM_SWAP_PINK = 296;
constexpr USHORT IDM_SWAP_YELLOW = 297;
constexpr USHORT IDM_SWAP_WHITE = 298;
constexpr USHORT IDM_SWAP_INVERT = 299;
constexpr USHORT IDM_TEXT_PALETTE = 117;
constexpr USHORT IDM_FONT_PALETTE = 118;
constexpr USHORT IDM_BACKGROUND_PALETTE = 119;
// The palette submenus' hint lines, shown and never chosen.
constexpr USHORT IDM_HINT_DRAG = 389;
constexpr USHORT IDM_HINT_CTRL = 390;
constexpr USHORT IDM_HINT_OVER = 391;
// Drive letters: the Exclude item of drive d (0 = A) is IDM_EXCLUDE_DRIVES + d,
// from C; the Include item is IDM_INCLUDE_A + d.
constexpr USHORT IDM_EXCLUDE_C = 401;
constexpr USHORT IDM_EXCLUDE_Z = 424;
constexpr USHORT IDM_INCLUDE_A = 448;
constexpr USHORT IDM_INCLUDE_Z = 473;
constexpr USHORT IDM_BEEP = 275;
constexpr USHORT IDM_CONFIRM_ON_EXIT = 115;

// --- Popup menu: the rest -------------------------------------------------------------
constexpr USHORT IDM_ALARM = 700; // opens dialog IDD_ALARM
constexpr USHORT IDM_PROCESS_LIST = 476;
constexpr USHORT IDM_LOG_CLOSE = 264;
constexpr USHORT IDM_LOG_OPEN = 265;
constexpr USHORT IDM_LOG_SHOW = 261;
constexpr USHORT IDM_PROCESS_STATUS = 114;
constexpr USHORT IDM_SWAPPER_ANALYSIS = 381;
constexpr USHORT IDM_MEMORY_ANALYSIS = 382;
constexpr USHORT IDM_PROCESS_ANALYSIS = 383;
constexpr USHORT IDM_WS_PARAMETERS = 385;
constexpr USHORT IDM_WS_START = 386;
constexpr USHORT IDM_WS_STOP = 387;
constexpr USHORT IDM_REFRESH_DRIVES = 445;
constexpr USHORT IDM_MAXIMIZE = 474; // its text names the other display
constexpr USHORT IDM_USING_HELP = 426;
constexpr USHORT IDM_PRODUCT_INFO_IN_HELP = 259; // inside "~Help"
constexpr USHORT IDM_PRODUCT_INFO = 428;         // at the top, when there is no help
constexpr USHORT IDM_EXIT = 271;                 // also the logging window's own Close

// --- Dialogs and their controls -------------------------------------------------------
constexpr ULONG IDD_ALARM = 700; // the alarm set-up dialog
constexpr USHORT IDC_ALARM_DATE_GROUP = 133;
constexpr USHORT IDC_ALARM_TIME_GROUP = 137;
constexpr USHORT IDC_ALARM_HOUR = 701;
constexpr USHORT IDC_ALARM_MINUTE = 702;
constexpr USHORT IDC_ALARM_SECOND = 703;
constexpr USHORT IDC_ALARM_DAY = 704;
constexpr USHORT IDC_ALARM_MONTH = 705;
constexpr USHORT IDC_ALARM_YEAR = 706;
constexpr USHORT IDC_ALARM_TEXT = 707;
constexpr USHORT IDC_ALARM_ONE_TIME = 708;
// The recurrence buttons; their ids are the stored recurrence codes.
constexpr USHORT IDC_ALARM_EVERY_MINUTE = 709;
constexpr USHORT IDC_ALARM_EVERY_HOUR = 710;
constexpr USHORT IDC_ALARM_EVERY_DAY = 711;
constexpr USHORT IDC_ALARM_EVERY_WEEK = 712;
constexpr USHORT IDC_ALARM_EVERY_MONTH = 713;
constexpr USHORT IDC_ALARM_EVERY_YEAR = 714;
constexpr USHORT IDC_ALARM_EVERY_GROUP = 715;

constexpr ULONG IDD_PROCESS_LIST = 200; // the process list dialog
constexpr USHORT IDC_PROCLIST_TITLE = 304;
constexpr USHORT IDC_PROCLIST_WINDOWS = 476; // the switch list's titles
constexpr USHORT IDC_PROCLIST_NAMES = 477;   // hidden: one executable per process record
constexpr USHORT IDC_PROCLIST_GROUP = 301;
constexpr USHORT IDC_PROCLIST_PID_LABEL = 302;
constexpr USHORT IDC_PROCLIST_PID = 201;
constexpr USHORT IDC_PROCLIST_PROCESS_LABEL = 303;
constexpr USHORT IDC_PROCLIST_PROCESS = 383;
constexpr USHORT IDC_PROCLIST_SWITCH = 950;
constexpr USHORT IDC_PROCLIST_KILL = 951;

constexpr ULONG IDD_PRODUCT_INFO = 260; // the product information dialog
constexpr USHORT IDC_INFO_TITLE = 601;  // the product title, shimmering
constexpr USHORT IDC_INFO_BUILD_TIME = 307;
constexpr USHORT IDC_INFO_TOP_LEFT = 263; // the two top images change sides
constexpr USHORT IDC_INFO_TOP_RIGHT = 306;
constexpr USHORT IDC_INFO_BOTTOM_LEFT = 267; // the corner animations
constexpr USHORT IDC_INFO_BOTTOM_RIGHT = 266;
constexpr USHORT IDC_INFO_CENTRE = 314; // the centre animation
constexpr USHORT IDC_INFO_OK = 315;

// The alarm window's controls.
constexpr USHORT IDC_ALARM_WINDOW_OK = 1;
constexpr USHORT IDC_ALARM_WINDOW_TEXT = 250;
