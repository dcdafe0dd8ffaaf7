// Help tables of the program: which panel explains which window, menu item
// and dialog control. The panels themselves are in help/veltrix.src.
#include "resources/menu_data.h"

namespace veltrix_resources {

platform::pm::HelpTable helpTable() {
    return {{
        {256, 2000, 2101}, // main frame: menu items, general help
        {100, 2000, 2101}, // logging window: its menu shares the item panels
        {200, 8000, 8001}, // process list dialog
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
    return {{
        {272, 2102},   {273, 2103},   {394, 2104}, {274, 2105},   {124, 2106}, {126, 2107},
        {301, 2108},   {302, 2108},   {303, 2108}, {305, 2108},   {310, 2108}, {320, 2108},
        {330, 2108},   {360, 2108},   {278, 2109}, {279, 2110},   {280, 2111}, {281, 2112},
        {362, 2113},   {363, 2114},   {364, 2115}, {365, 2116},   {283, 2117}, {429, 2118},
        {395, 2119},   {433, 2120},   {435, 2121}, {436, 2122},   {284, 2123}, {441, 2124},
        {285, 2125},   {438, 2126},   {439, 2127}, {440, 2128},   {286, 2129}, {287, 2130},
        {288, 2131},   {369, 2132},   {123, 2133}, {396, 2134},   {442, 2135}, {443, 2135},
        {397, 2136},   {121, 2137},   {120, 2138}, {125, 2139},   {366, 2140}, {393, 2141},
        {444, 2142},   {446, 2143},   {289, 2144}, {392, 2145},   {291, 2146}, {292, 2147},
        {293, 2148},   {294, 2149},   {295, 2150}, {296, 2151},   {297, 2152}, {298, 2153},
        {299, 2154},   {117, 2155},   {119, 2156}, {118, 2157},   {401, 2158}, {402, 2158},
        {403, 2158},   {404, 2158},   {405, 2158}, {406, 2158},   {407, 2158}, {408, 2158},
        {409, 2158},   {410, 2158},   {411, 2158}, {412, 2158},   {413, 2158}, {414, 2158},
        {415, 2158},   {416, 2158},   {417, 2158}, {418, 2158},   {419, 2158}, {420, 2158},
        {421, 2158},   {422, 2158},   {423, 2158}, {424, 2158},   {448, 2159}, {449, 2159},
        {450, 2159},   {451, 2159},   {452, 2159}, {453, 2159},   {454, 2159}, {455, 2159},
        {456, 2159},   {457, 2159},   {458, 2159}, {459, 2159},   {460, 2159}, {461, 2159},
        {462, 2159},   {463, 2159},   {464, 2159}, {465, 2159},   {466, 2159}, {467, 2159},
        {468, 2159},   {469, 2159},   {470, 2159}, {471, 2159},   {472, 2159}, {473, 2159},
        {275, 2160},   {115, 2161},   {127, 2162}, {300, 2163},   {277, 2164}, {361, 2165},
        {431, 2166},   {432, 2167},   {437, 2168}, {122, 2169},   {282, 2170}, {290, 2171},
        {370, 2172},   {112, 2173},   {105, 2174}, {399, 2175},   {447, 2176}, {430, 2177},
        {700, 2178},   {476, 2179},   {262, 2180}, {264, 2181},   {265, 2182}, {261, 2183},
        {114, 2184},   {380, 2185},   {381, 2186}, {382, 2187},   {383, 2188}, {384, 2189},
        {385, 2190},   {386, 2191},   {387, 2192}, {445, 2193},   {474, 2194}, {425, 2195},
        {32787, 2196}, {32788, 2197}, {426, 2198}, {32786, 2199}, {259, 2200}, {428, 2200},
        {271, 2201},   {108, 2202},   {102, 2203}, {101, 2204},   {103, 2205}, {104, 2206},
        {111, 2207},   {110, 2208},   {113, 2209}, {106, 2210},   {109, 2211}, {107, 2212},
        {116, 2213},   {389, 2214},   {390, 2215}, {391, 2216},
    }};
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
