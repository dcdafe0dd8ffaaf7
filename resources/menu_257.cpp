// The popup menu of the main window. Option items keep the menu open so the
// user can set several options in one go; the program refreshes the check
// marks after every command.
#include "resources/menu_data.h"

#include "platform/pm/help.h"
#include "resources/veltrix_ids.h"

#include "platform/pm/resources.h"

namespace veltrix_resources {

using platform::pm::MenuTemplateItem;

namespace {

// Items of a submenu in which every choice keeps the menu open.
std::vector<MenuTemplateItem> staysOpen(std::vector<MenuTemplateItem> items) {
    // Only the direct elements are visited, so the items inside a nested submenu are left as they
    // are; a submenu whose choices should also keep the menu open needs its own staysOpen call, as
    // Date Format and Time Format have. Separators, static hints and submenu headings are passed
    // over because none of them is a command that could dismiss the menu. The attribute is ORed
    // in, so one set earlier, such as MIA_DISABLED, survives.
    for (MenuTemplateItem& item : items)
        if (!(item.style & (MIS_SEPARATOR | MIS_STATIC | MIS_SUBMENU)))
            item.attribute |= MIA_NODISMISS;
    // The parameter is the function's own copy, so the marking never reaches a vector the caller
    // still holds, and returning it moves the items out.
    return items;
}

// One item per drive letter, id = first id + letter offset; a new column
// (with a line) starts at each letter of `breaks`.
std::vector<MenuTemplateItem> driveLetters(char first, USHORT firstId, const char* breaks) {
    // firstId belongs to the letter `first`, not to A. Starting at C with IDM_EXCLUDE_C (401)
    // gives 24 items, 401 to 424; starting at A with IDM_INCLUDE_A (448) gives 26 items, 448 to
    // 473. Both ranges end exactly at the Z constants in veltrix_ids.h, so moving a first id means
    // moving its last one too.
    std::vector<MenuTemplateItem> items;
    // Z is included, and a `first` beyond Z would give an empty list. The arithmetic relies on the
    // capital letters having consecutive character codes.
    for (char letter = first; letter <= 'Z'; ++letter) {
        // For D in the Exclude list this is 401 + (68 - 67) = 402, labelled "~D", so that the
        // letter itself is the key that picks the item. The std::string is needed: adding a char
        // to the bare literal would move a pointer instead of appending the letter.
        MenuTemplateItem item =
            text(static_cast<USHORT>(firstId + (letter - first)), std::string("~") + letter);
        // `breaks` must be a terminated string, not null; an empty one leaves a single column.
        // "IOU" splits C to Z into four columns of six, starting at C, I, O and U. "GMSY" splits A
        // to Z into four columns of six and a last one holding Y and Z. A letter outside the
        // loop's range has no effect.
        for (const char* b = breaks; *b; ++b)
            if (*b == letter) item.style |= MIS_BREAKSEPARATOR;
        // The item is declared inside the loop, so a break style set for one letter does not carry
        // over to the next.
        items.push_back(std::move(item));
    }
    // A column break is a style bit of its own, different from MIS_SEPARATOR, so the letters that
    // start a column are marked to stay open like the others.
    return staysOpen(std::move(items));
}

// An option keeps the menu open only if it passes through staysOpen or staysOpenItem; a new one
// added without either closes the menu when chosen. CLOSE MENUS depends on this, being a plain
// item. The colour and font submenus are left plain as well, so starting a palette dismisses the
// menu before the user drags from it. Their hint lines use the same ids in several submenus, so an
// id alone does not identify one hint.
std::vector<MenuTemplateItem> optionsItems() {
    return {
        text(IDM_CLOSE_MENUS, "CL~OSE MENUS"),
        separator(),
        submenu(IDM_POSITION, "~Position",
                staysOpen({text(IDM_FLOAT_ON_TOP, "~Float on top"),
                           text(IDM_KEEP_VISIBLE, "~Keep visible"),
                           text(IDM_TITLEBAR_FIXED, "~Titlebar fixed"),
                           text(IDM_RIGHT_BORDER_FIXED, "~Right border fixed"),
                           text(IDM_ATTACHED_TO_CORNER, "~Attached to corner")})),
        submenu(IDM_REFRESH_TIME, "~Refresh time",
                staysOpen({text(IDM_REFRESH_1S, "1 s"), text(IDM_REFRESH_2S, "2 s"),
                           text(IDM_REFRESH_3S, "3 s"), text(IDM_REFRESH_5S, "5 s"),
                           text(IDM_REFRESH_10S, "10 s"), text(IDM_REFRESH_20S, "20 s"),
                           text(IDM_REFRESH_30S, "30 s"), text(IDM_REFRESH_60S, "60 s")})),
        submenu(IDM_NUMBER_FORMAT, "~Number format",
                staysOpen({text(IDM_UNIT_BYTE, "~Byte"), text(IDM_UNIT_KB, "~KB"),
                           text(IDM_UNIT_MB, "~MB"), separator(),
                           text(IDM_ROUNDED_NUMBERS, "~Rounded numbers")})),
        submenu(IDM_THOUSAND_SEPARATOR, "T~housand separator",
                staysOpen({text(IDM_SEPARATOR_SPACE, "~Space"), text(IDM_SEPARATOR_COMMA, "~Comma"),
                           text(IDM_SEPARATOR_DOT, "~Dot"), separator(),
                           text(IDM_SEPARATOR_NONE, "~None")})),
        submenu(
            IDM_CLOCK, "C~lock",
            staysOpen(
                {text(IDM_DATE, "~Date"), text(IDM_LONG_DATE, "~Long Date"),
                 text(IDM_DATE_2ND_LINE, "Date on ~2nd line"),
                 submenu(IDM_DATE_FORMAT, "Date ~Format",
                         staysOpen({text(IDM_DATE_MMDD, "~mm/dd"), text(IDM_DATE_DDMM, "~dd/mm"),
                                    text(IDM_DATE_COUNTRY, "~Default")})),
                 separator(), text(IDM_TIME, "~Time"), text(IDM_TIME_2ND_LINE, "Time on 2~nd line"),
                 text(IDM_SECONDS, "~Seconds"),
                 submenu(IDM_TIME_FORMAT, "Time  F~ormat",
                         staysOpen({text(IDM_TIME_AMPM, "~AM-PM"), text(IDM_TIME_24H, "~24 hours"),
                                    text(IDM_TIME_COUNTRY, "~Default")}))})),
        submenu(IDM_MINIMIZED_DISPLAY, "~Minimized Display",
                staysOpen({text(IDM_SHOW_SWAP, "~Swap"), text(IDM_SHOW_FREE, "~Free space"),
                           text(IDM_SHOW_SWAP_AND_FREE, "S~wap/Free"),
                           text(IDM_SHOW_ALTERNATE, "~Alternate")})),
        submenu(
            IDM_MAXIMIZED_DISPLAY, "Ma~ximized Display",
            staysOpen(
                {text(IDM_SWAP_SIZE, "~Swap size"), text(IDM_ELAPSED_TIME, "S~how elapsed time"),
                 text(IDM_RESET_ELAPSED, "~Reset elapsed time"),
                 text(IDM_BOOT_ELAPSED, "~Boot elapsed time"), separator(),
                 text(IDM_PROCESSES, "~Processes & Threads"), separator(),
                 text(IDM_FREE_SPACE, "~Free space"), text(IDM_DRIVE_SIZE, "~Drive size"),
                 text(IDM_DRIVE_SIZE_MB, "Drive size in ~Mb"), text(IDM_PERCENTAGE, "Per~centage"),
                 text(IDM_FILE_SYSTEM, "F~ile System"), text(IDM_VOLUME_LABEL, "~Volume label"),
                 text(IDM_VOLUME_LABEL_LOWER, "Vol~ume label lower case"), separator(),
                 text(IDM_LOCAL_DRIVES, "~Local drives only"),
                 text(IDM_REMOTE_DRIVES, "Rem~ote drives only")})),
        submenu(IDM_SWAP_COLOR, "~Swap color",
                staysOpen({text(IDM_SWAP_BLACK, "~Black"), text(IDM_SWAP_BLUE, "B~lue"),
                           text(IDM_SWAP_GREEN, "~Green"), text(IDM_SWAP_CYAN, "~Cyan"),
                           text(IDM_SWAP_RED, "~Red"), text(IDM_SWAP_PINK, "~Pink"),
                           text(IDM_SWAP_YELLOW, "~Yellow"), text(IDM_SWAP_WHITE, "~White"),
                           separator(), text(IDM_SWAP_INVERT, "~Invert")})),
        submenu(IDM_TEXT_COLOR, "~Text color",
                {text(IDM_TEXT_PALETTE, "~Start Color Palette"),
                 hint(IDM_HINT_DRAG, "...then drag any color"),
                 hint(IDM_HINT_CTRL, "while pressing Ctrl key"),
                 hint(IDM_HINT_OVER, "over Veltrix window")}),
        submenu(IDM_BACKGROUND_COLOR, "B~ackground Color",
                {text(IDM_BACKGROUND_PALETTE, "~Start Color Palette"),
                 hint(IDM_HINT_DRAG, "...then drag any color"),
                 hint(IDM_HINT_OVER, "over Veltrix window")}),
        submenu(IDM_FONT, "~Font",
                {text(IDM_FONT_PALETTE, "~Start Font Palette"),
                 hint(IDM_HINT_DRAG, "...then drag any font"),
                 hint(IDM_HINT_OVER, "over Veltrix window")}),
        submenu(IDM_EXCLUDE_DRIVES, "~Exclude drives", driveLetters('C', IDM_EXCLUDE_C, "IOU")),
        submenu(IDM_INCLUDE_DRIVES, "~Include drives", driveLetters('A', IDM_INCLUDE_A, "GMSY")),
        separator(),
        staysOpenItem(text(IDM_BEEP, "~Beep")),
        staysOpenItem(text(IDM_CONFIRM_ON_EXIT, "~Confirm on exit")),
    };
}

// disabled() marks just the item it is given. The Theseus2 heading is disabled here while its
// three analysis items are not, so enabling the heading is enough to reach those; the three
// Working Set commands carry their own mark and must be enabled one by one. The text after a tab
// is display only: a key works only through an accelerator table.
std::vector<MenuTemplateItem> loggingItems() {
    return {
        text(IDM_LOG_CLOSE, "~Close Window"),
        text(IDM_LOG_OPEN, "~Open Window"),
        text(IDM_LOG_SHOW, "~Show Window"),
        separator(),
        text(IDM_PROCESS_STATUS, "~Process Status"),
        disabled(submenu(IDM_THESEUS2, "~Theseus2",
                         {text(IDM_SWAPPER_ANALYSIS, "~SWAPPER.DAT analysis\tCtrl+S"),
                          text(IDM_MEMORY_ANALYSIS, "~Memory analysis\tCtrl+M"),
                          text(IDM_PROCESS_ANALYSIS, "~Process analysis\tCtrl+P"),
                          submenu(IDM_WORKING_SET, "~Working Set",
                                  {disabled(text(IDM_WS_PARAMETERS, "~Set parameters\tCtrl+W")),
                                   disabled(text(IDM_WS_START, "S~tart\tCtrl+T")),
                                   disabled(text(IDM_WS_STOP, "St~op\tCtrl+O"))})})),
    };
}

// The sysCommand items arrive as system commands carrying SC_ values, while Using help and Product
// information arrive as ordinary commands with IDM_ ids, so the two kinds are handled on different
// paths.
std::vector<MenuTemplateItem> helpItems() {
    return {
        sysCommand(SC_HELPINDEX, "Help ~index"),
        sysCommand(SC_HELPEXTENDED, "~General help"),
        text(IDM_USING_HELP, "~Using help"),
        sysCommand(SC_HELPKEYS, "~Keys help"),
        separator(),
        text(IDM_PRODUCT_INFO_IN_HELP, "~Product information"),
    };
}

} // namespace

// The template is built afresh on each call and holds only the starting state. Product information
// occurs twice, under Help and at the top level, with different ids, so that either can be changed
// or removed without touching the other.
platform::pm::MenuTemplate popupMenu() {
    // The outer braces initialise the template and the inner ones its item list; the order written
    // is the order shown.
    return {{
        submenu(IDM_OPTIONS, "~Options", optionsItems()),
        text(IDM_ALARM, "~Alarm"),
        text(IDM_PROCESS_LIST, "~Process list"),
        submenu(IDM_LOGGING, "~Logging", loggingItems()),
        text(IDM_REFRESH_DRIVES, "~Refresh all drives"),
        text(IDM_MAXIMIZE, "~Maximize"),
        separator(),
        submenu(IDM_HELP, "~Help", helpItems()),
        text(IDM_PRODUCT_INFO, "~Product information"),
        separator(),
        text(IDM_EXIT, "E~xit Veltrix"),
    }};
}

} // namespace veltrix_resources
