// The help manager: a help instance reads the program's help library
// (Veltrix.HLP) and help tables, is associated with frames, answers WM_HELP
// and the help system commands on their behalf, and shows panels in a help
// window behind a small viewer interface.
#pragma once

#include "platform/pm/pm.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Help manager messages, sent to a help instance (HM_QUERY_KEYS_HELP is sent
// by the help manager to the application's window).
constexpr ULONG HM_DISMISS_WINDOW = 0x0221;
constexpr ULONG HM_DISPLAY_HELP =
    0x0222;                           // mp1 panel id (0 with mp2 0: using help), mp2 HM_RESOURCEID
constexpr ULONG HM_EXT_HELP = 0x0223; // the general help of the last associated window
constexpr ULONG HM_HELP_INDEX = 0x022A;
constexpr ULONG HM_KEYS_HELP = 0x022C;
constexpr ULONG HM_QUERY_KEYS_HELP = 0x0230; // the answer is the keys-help panel id
constexpr ULONG HM_RESOURCEID = 0;
constexpr ULONG HM_PANELNAME = 1;

// System commands of the help items (WM_SYSCOMMAND, low word of mp1).
constexpr USHORT SC_HELPKEYS = 0x8012;
constexpr USHORT SC_HELPINDEX = 0x8013;
constexpr USHORT SC_HELPEXTENDED = 0x8014;

// Return codes of the help manager (HELPINIT::ulReturnCode, HM_* answers).
constexpr ULONG HMERR_NO_FRAME_WND_IN_CHAIN = 0x1001;
constexpr ULONG HMERR_INVALID_ASSOC_APP_WND = 0x1002;
constexpr ULONG HMERR_INVALID_ASSOC_HELP_INST = 0x1003;
constexpr ULONG HMERR_NO_HELP_LIBRARY = 0x1006;
constexpr ULONG HMERR_OPEN_LIB_FILE = 0x1008;
constexpr ULONG HMERR_READ_LIB_FILE = 0x1009;
constexpr ULONG HMERR_HELPTABLE_UNDEFINE = 0x100C;
constexpr ULONG HMERR_HELPSUBTABLE_UNDEFINE = 0x100D;
constexpr ULONG HMERR_PANEL_NOT_FOUND = 0x1012;
constexpr ULONG HMERR_NO_VIEWER = 0x1020; // no help window can be shown here

constexpr ULONG CMIC_HIDE_PANEL_ID = 0;
constexpr ULONG CMIC_SHOW_PANEL_ID = 1;

struct HELPINIT {
    ULONG cb = sizeof(HELPINIT);
    ULONG ulReturnCode = 0; // set by WinCreateHelpInstance
    const char* pszTutorialName = nullptr;
    HMODULE hmodHelpTableModule = 0;
    ULONG idHelpTable = 0; // 0: no help table
    HMODULE hmodAccelActionBarModule = 0;
    ULONG idAccelTable = 0;
    ULONG idActionBar = 0;
    const char* pszHelpWindowTitle = nullptr;
    ULONG fShowPanelId = CMIC_HIDE_PANEL_ID;
    const char* pszHelpLibraryName = nullptr;
};

// Reads the library and the help tables. Answers the instance, or
// NULLHANDLE with the reason in ulReturnCode (then nothing is left behind).
HWND WinCreateHelpInstance(HAB hab, HELPINIT* phinitHMInitStructure);
BOOL WinDestroyHelpInstance(HWND hwndHelpInstance);
// Associates a frame (and the windows it owns) with the instance;
// NULLHANDLE as instance ends the frame's association.
BOOL WinAssociateHelpInstance(HWND hwndHelpInstance, HWND hwndApp);
// The instance serving a window: its frame's, or that of the frame owning it.
HWND WinQueryHelpInstance(HWND hwndApp);

namespace platform::pm {

// The help library: panels with an id, a title and a body. Body markup, one
// line at a time: a blank line ends a paragraph, "- " starts a list item,
// "[[2103]]" links to a panel under its title, "[[2103|text]]" under text.
struct HelpPanel {
    USHORT id = 0;
    std::string title;
    std::vector<std::string> body;
};
struct HelpLibrary {
    std::vector<HelpPanel> panels;
    const HelpPanel* find(USHORT id) const;
};

struct HelpParseResult {
    std::optional<HelpLibrary> library;
    std::string error; // with the line number, when the library is empty
};
// The source form: "#" lines are comments; ":panel <id> <title>" starts a
// panel (id 0 is the help for using help). Duplicate ids, panels without a
// title, text outside a panel and links to missing panels are errors.
HelpParseResult parseHelpSource(std::string_view text);
// The library file: a header line, then the panels in source form.
std::string writeHelpLibrary(const HelpLibrary& library);
HelpParseResult readHelpLibrary(std::string_view fileContents);

// The panel as HTML, links as "panel:<id>" anchors, all text escaped.
std::string panelHtml(const HelpLibrary& library, const HelpPanel& panel);
// Every panel but the using-help one, sorted by title, as links.
std::string indexHtml(const HelpLibrary& library);

// Where the library is: a name with a '/' or a drive letter is taken as a
// path; otherwise the name is looked for (exactly, then ignoring case) in each
// directory of the HELP variable (';'-separated, drive or Linux paths), in the
// program's directory and in <prefix>/share/veltrix.
std::optional<std::string> findHelpLibrary(std::string_view name);

// What the help window shows.
struct HelpPage {
    std::string windowTitle;
    std::optional<USHORT> panelId; // none for the index
    std::string panelTitle;
    std::string html;
};

// The help window. The Qt one is the product; tests choose a recording one.
class HelpViewer {
  public:
    struct Callbacks {
        std::function<void(USHORT panel)> openPanel; // a link was followed
        std::function<void()> openIndex;             // the index was asked for
    };
    virtual ~HelpViewer() = default;
    virtual void setCallbacks(Callbacks callbacks) = 0;
    // False when no window can be shown (no display).
    virtual bool show(const HelpPage& page) = 0;
    virtual void close() = 0;
};

using HelpViewerFactory = std::function<std::unique_ptr<HelpViewer>()>;
// Chooses the viewer of the instances created from now on (tests only; an
// empty factory restores the Qt viewer).
void useHelpViewer(HelpViewerFactory factory);
std::unique_ptr<HelpViewer> makeQtHelpViewer();

} // namespace platform::pm
