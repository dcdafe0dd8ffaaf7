// The popup menu of the main window. Option items keep the menu open so the
// user can set several options in one go; the program refreshes the check
// marks after every command.
#include "resources/menu_data.h"

#include "platform/pm/resources.h"

namespace veltrix_resources {

using platform::pm::MenuTemplateItem;

namespace {

// Items of a submenu in which every choice keeps the menu open.
std::vector<MenuTemplateItem> staysOpen(std::vector<MenuTemplateItem> items) {
    for (MenuTemplateItem& item : items)
        if (!(item.style & (MIS_SEPARATOR | MIS_STATIC | MIS_SUBMENU)))
            item.attribute |= MIA_NODISMISS;
    return items;
}

// One item per drive letter, id = first id + letter offset; a new column
// (with a line) starts at each letter of `breaks`.
std::vector<MenuTemplateItem> driveLetters(char first, USHORT firstId, const char* breaks) {
    std::vector<MenuTemplateItem> items;
    for (char letter = first; letter <= 'Z'; ++letter) {
        MenuTemplateItem item =
            text(static_cast<USHORT>(firstId + (letter - first)), std::string("~") + letter);
        for (const char* b = breaks; *b; ++b)
            if (*b == letter) item.style |= MIS_BREAKSEPARATOR;
        items.push_back(std::move(item));
    }
    return staysOpen(std::move(items));
}

std::vector<MenuTemplateItem> optionsItems() {
    return {
        text(430, "CL~OSE MENUS"),
        separator(),
        submenu(127, "~Position",
                staysOpen({text(273, "~Float on top"), text(394, "~Keep visible"),
                           text(274, "~Titlebar fixed"), text(124, "~Right border fixed"),
                           text(126, "~Attached to corner")})),
        submenu(300, "~Refresh time",
                staysOpen({text(301, "1 s"), text(302, "2 s"), text(303, "3 s"), text(305, "5 s"),
                           text(310, "10 s"), text(320, "20 s"), text(330, "30 s"),
                           text(360, "60 s")})),
        submenu(277, "~Number format",
                staysOpen({text(278, "~Byte"), text(279, "~KB"), text(280, "~MB"), separator(),
                           text(281, "~Rounded numbers")})),
        submenu(361, "T~housand separator",
                staysOpen({text(362, "~Space"), text(363, "~Comma"), text(364, "~Dot"), separator(),
                           text(365, "~None")})),
        submenu(
            431, "C~lock",
            staysOpen({text(283, "~Date"), text(429, "~Long Date"), text(395, "Date on ~2nd line"),
                       submenu(432, "Date ~Format",
                               staysOpen({text(433, "~mm/dd"), text(435, "~dd/mm"),
                                          text(436, "~Default")})),
                       separator(), text(284, "~Time"), text(441, "Time on 2~nd line"),
                       text(285, "~Seconds"),
                       submenu(437, "Time  F~ormat",
                               staysOpen({text(438, "~AM-PM"), text(439, "~24 hours"),
                                          text(440, "~Default")}))})),
        submenu(122, "~Minimized Display",
                staysOpen({text(286, "~Swap"), text(287, "~Free space"), text(288, "S~wap/Free"),
                           text(369, "~Alternate")})),
        submenu(282, "Ma~ximized Display",
                staysOpen({text(123, "~Swap size"), text(396, "S~how elapsed time"),
                           text(442, "~Reset elapsed time"), text(443, "~Boot elapsed time"),
                           separator(), text(397, "~Processes & Threads"), separator(),
                           text(121, "~Free space"), text(120, "~Drive size"),
                           text(125, "Drive size in ~Mb"), text(366, "Per~centage"),
                           text(393, "F~ile System"), text(444, "~Volume label"),
                           text(446, "Vol~ume label lower case"), separator(),
                           text(289, "~Local drives only"), text(392, "Rem~ote drives only")})),
        submenu(290, "~Swap color",
                staysOpen({text(291, "~Black"), text(292, "B~lue"), text(293, "~Green"),
                           text(294, "~Cyan"), text(295, "~Red"), text(296, "~Pink"),
                           text(297, "~Yellow"), text(298, "~White"), separator(),
                           text(299, "~Invert")})),
        submenu(370, "~Text color",
                {text(117, "~Start Color Palette"), hint(389, "...then drag any color"),
                 hint(390, "while pressing Ctrl key"), hint(391, "over Veltrix window")}),
        submenu(112, "B~ackground Color",
                {text(119, "~Start Color Palette"), hint(389, "...then drag any color"),
                 hint(391, "over Veltrix window")}),
        submenu(105, "~Font",
                {text(118, "~Start Font Palette"), hint(389, "...then drag any font"),
                 hint(391, "over Veltrix window")}),
        submenu(399, "~Exclude drives", driveLetters('C', 401, "IOU")),
        submenu(447, "~Include drives", driveLetters('A', 448, "GMSY")),
        separator(),
        staysOpenItem(text(275, "~Beep")),
        staysOpenItem(text(115, "~Confirm on exit")),
    };
}

std::vector<MenuTemplateItem> loggingItems() {
    return {
        text(264, "~Close Window"),
        text(265, "~Open Window"),
        text(261, "~Show Window"),
        separator(),
        text(114, "~Process Status"),
        disabled(
            submenu(380, "~Theseus2",
                    {text(381, "~SWAPPER.DAT analysis\tCtrl+S"),
                     text(382, "~Memory analysis\tCtrl+M"), text(383, "~Process analysis\tCtrl+P"),
                     submenu(384, "~Working Set",
                             {disabled(text(385, "~Set parameters\tCtrl+W")),
                              disabled(text(386, "S~tart\tCtrl+T")),
                              disabled(text(387, "St~op\tCtrl+O"))})})),
    };
}

std::vector<MenuTemplateItem> helpItems() {
    return {
        sysCommand(32787, "Help ~index"),
        sysCommand(32788, "~General help"),
        text(426, "~Using help"),
        sysCommand(32786, "~Keys help"),
        separator(),
        text(259, "~Product information"),
    };
}

} // namespace

platform::pm::MenuTemplate popupMenu() {
    return {{
        submenu(272, "~Options", optionsItems()),
        text(700, "~Alarm"),
        text(476, "~Process list"),
        submenu(262, "~Logging", loggingItems()),
        text(445, "~Refresh all drives"),
        text(474, "~Maximize"),
        separator(),
        submenu(425, "~Help", helpItems()),
        text(428, "~Product information"),
        separator(),
        text(271, "E~xit Veltrix"),
    }};
}

} // namespace veltrix_resources
