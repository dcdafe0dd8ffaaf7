// The help manager: the library format, the search for the library, help
// instances as windows, and the default processing of WM_HELP and the help
// system commands for the windows associated with an instance.
#include "platform/pm/help.h"

#include "platform/dos/dos.h"
#include "platform/dos/drives.h"
#include "platform/pm/core_state.h"
#include "platform/pm/resources.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#ifndef VELTRIX_INSTALL_PREFIX
// The default when the build sets no prefix; findHelpLibrary uses it for the last place it looks.
#define VELTRIX_INSTALL_PREFIX "/usr/local"
#endif

namespace platform::pm {

// ---------------------------------------------------------------------------
// The library

const HelpPanel* HelpLibrary::find(USHORT id) const {
    // A plain search in library order; parseHelpSource refuses repeated ids, so a parsed library
    // has at most one match.
    for (const HelpPanel& p : panels)
        if (p.id == id) return &p;
    return nullptr;
}

namespace {

// The whole first line must equal this, the number included, or readHelpLibrary refuses the file.
constexpr std::string_view kLibraryHeader = "VELTRIX-HELP-LIBRARY 1";
constexpr std::string_view kPanelDirective = ":panel";

// Answers a view into the caller's text, which must outlive it. The casts matter: std::isspace is
// undefined for negative char values.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// The whole text must be a decimal number up to 65535: "12x", "-1", "65536" and an empty text are
// refused. Blanks are refused too, so callers trim first.
std::optional<USHORT> parseId(std::string_view s) {
    unsigned value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc{} || end != s.data() + s.size() || value > 0xFFFF) return std::nullopt;
    return static_cast<USHORT>(value);
}

// One inline piece of a body line: text, or a link to a panel.
struct Span {
    // For a link this is the label, empty when the link gave none; inlineHtml then uses the
    // target's title.
    std::string text;
    std::optional<USHORT> link;
};

// Splits a line into text and links; empty when a link is malformed.
std::optional<std::vector<Span>> splitLinks(std::string_view line) {
    // "See [[12|Printing]]." becomes the text "See ", a link to 12 labelled "Printing", and the
    // text ".". Whether the panel exists is not checked here.
    std::vector<Span> spans;
    while (!line.empty()) {
        const auto open = line.find("[[");
        if (open == std::string_view::npos) {
            spans.push_back({std::string(line), std::nullopt});
            break;
        }
        if (open > 0) spans.push_back({std::string(line.substr(0, open)), std::nullopt});
        const auto close = line.find("]]", open + 2);
        // An opening "[[" without its "]]" makes the whole line malformed, while a "]]" on its own
        // stays text.
        if (close == std::string_view::npos) return std::nullopt;
        std::string_view inner = line.substr(open + 2, close - open - 2);
        std::string_view label;
        // The first bar ends the number, so later bars belong to the label. [[5]] may go without a
        // label, but [[5|]] announces one and is refused.
        if (auto bar = inner.find('|'); bar != std::string_view::npos) {
            label = trimmed(inner.substr(bar + 1));
            inner = inner.substr(0, bar);
            if (label.empty()) return std::nullopt;
        }
        auto id = parseId(trimmed(inner));
        if (!id) return std::nullopt;
        spans.push_back({std::string(label), id});
        line.remove_prefix(close + 2);
    }
    return spans;
}

HelpParseResult failure(std::size_t lineNumber, const std::string& what) {
    return {std::nullopt, "line " + std::to_string(lineNumber) + ": " + what};
}

// Removes blank lines around a panel's body and keeps those inside, where they separate
// paragraphs. It tests for empty lines, which works because the parser has already cut trailing
// blanks.
void dropBlankEnds(std::vector<std::string>& body) {
    while (!body.empty() && body.back().empty())
        body.pop_back();
    while (!body.empty() && body.front().empty())
        body.erase(body.begin());
}

// Goes through the input once, so the ampersands it writes are not escaped again.
std::string escapeHtml(std::string_view s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// Turns one body line into HTML. Text and labels are escaped piece by piece, so markup characters
// typed in a help source show up as themselves.
std::string inlineHtml(const HelpLibrary& library, std::string_view line) {
    auto spans = splitLinks(line);
    if (!spans) return escapeHtml(line); // the parser refuses these; never lose the text
    std::string out;
    for (const Span& s : *spans) {
        if (!s.link) {
            out += escapeHtml(s.text);
            continue;
        }
        const HelpPanel* target = library.find(*s.link);
        // The label falls back to the target panel's title, and to an empty text when the library
        // has no such panel.
        const std::string label = !s.text.empty() ? s.text : target ? target->title : "";
        out += "<a href=\"panel:" + std::to_string(*s.link) + "\">" + escapeHtml(label) + "</a>";
    }
    return out;
}

} // namespace

// Reads the source line by line: "#" starts a comment, ":panel id title" a new panel, and other
// lines belong to the panel before them. The first error ends the parse with its line number; an
// empty source gives an empty library, not an error.
HelpParseResult parseHelpSource(std::string_view text) {
    HelpLibrary library;
    std::map<USHORT, std::size_t> lineOfPanel;
    std::vector<std::pair<std::size_t, USHORT>> links; // checked once every panel is known
    std::size_t lineNumber = 0;
    // The loop ends once the text is used up, so a final newline adds no extra blank line.
    while (!text.empty() || lineNumber == 0) {
        ++lineNumber;
        const auto nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        // Also takes the carriage return of CRLF files, and turns lines of blanks into empty ones.
        // Leading blanks stay, so an indented "#" or ":" is ordinary text.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        if (line.starts_with('#')) continue;
        if (line.starts_with(':')) {
            // The length is tested before the character after the directive is read, so a bare
            // ":panel" is refused without reading past the end. ":panels 3 X" fails on the missing
            // space.
            if (!line.starts_with(kPanelDirective) || line.size() == kPanelDirective.size() ||
                line[kPanelDirective.size()] != ' ')
                return failure(lineNumber, "unknown directive \"" + std::string(line) + "\"");
            std::string_view rest = trimmed(line.substr(kPanelDirective.size()));
            // ":panel 12 Printing files" splits at the first space into the id 12 and the title
            // "Printing files".
            const auto space = rest.find(' ');
            auto id = parseId(rest.substr(0, space));
            if (!id) return failure(lineNumber, "a panel needs a number from 0 to 65535");
            const std::string_view title =
                space == std::string_view::npos ? std::string_view{} : trimmed(rest.substr(space));
            if (title.empty())
                return failure(lineNumber, "panel " + std::to_string(*id) + " has no title");
            // emplace leaves an existing entry as it is, so the message can name the line of the
            // first definition.
            if (auto [it, fresh] = lineOfPanel.emplace(*id, lineNumber); !fresh)
                return failure(lineNumber, "panel " + std::to_string(*id) +
                                               " already defined at line " +
                                               std::to_string(it->second));
            // The previous panel is complete once a new one starts; the last panel gets the same
            // treatment after the loop.
            if (!library.panels.empty()) dropBlankEnds(library.panels.back().body);
            library.panels.push_back({*id, std::string(title), {}});
            continue;
        }
        // Blank lines may stand before the first panel; text there has nowhere to go.
        if (library.panels.empty()) {
            if (!trimmed(line).empty()) return failure(lineNumber, "text outside a panel");
            continue;
        }
        auto spans = splitLinks(line);
        if (!spans) return failure(lineNumber, "a link must read [[id]] or [[id|text]]");
        for (const Span& s : *spans)
            if (s.link) links.emplace_back(lineNumber, *s.link);
        library.panels.back().body.emplace_back(line);
    }
    if (!library.panels.empty()) dropBlankEnds(library.panels.back().body);
    // Checked at the end because a link may point to a panel defined further down; the stored line
    // number still leads to the link itself.
    for (auto [at, target] : links)
        if (!library.find(target))
            return failure(at,
                           "link to panel " + std::to_string(target) + ", which does not exist");
    return {std::move(library), {}};
}

// Writes a form that readHelpLibrary takes back. The blank line after each panel is for
// readability and is dropped again when parsed; source comments are already gone.
std::string writeHelpLibrary(const HelpLibrary& library) {
    std::string out(kLibraryHeader);
    out += '\n';
    for (const HelpPanel& p : library.panels) {
        out += std::string(kPanelDirective) + ' ' + std::to_string(p.id) + ' ' + p.title + '\n';
        for (const std::string& line : p.body)
            out += line + '\n';
        out += '\n';
    }
    return out;
}

// Checks the header and gives the rest to the source parser. Line numbers in its messages
// therefore count from the line after the header.
HelpParseResult readHelpLibrary(std::string_view contents) {
    const auto nl = contents.find('\n');
    if (trimmed(contents.substr(0, nl)) != kLibraryHeader)
        return {std::nullopt, "not a help library"};
    return parseHelpSource(nl == std::string_view::npos ? std::string_view{}
                                                        : contents.substr(nl + 1));
}

// Walks the body with at most one block open. "- a", "b", "- c" give a list of two items, "a b"
// and "c"; a blank line closes the open block, so the next text starts a new paragraph.
std::string panelHtml(const HelpLibrary& library, const HelpPanel& panel) {
    std::string out = "<h2>" + escapeHtml(panel.title) + "</h2>\n";
    enum class Block { None, Paragraph, List } open = Block::None;
    // Closes what is open, if anything, and can be called twice without writing the end tags
    // again.
    auto closeBlock = [&] {
        if (open == Block::Paragraph) out += "</p>\n";
        if (open == Block::List) out += "</li></ul>\n";
        open = Block::None;
    };
    for (const std::string& line : panel.body) {
        if (trimmed(line).empty()) {
            closeBlock();
        } else if (line.starts_with("- ")) {
            // A list item ends a paragraph, but within a list it ends just the previous item, so
            // neighbouring items share one list.
            if (open == Block::Paragraph) closeBlock();
            out += open == Block::List ? "</li>\n<li>" : "<ul>\n<li>";
            open = Block::List;
            out += inlineHtml(library, trimmed(std::string_view(line).substr(2)));
        } else {
            // A line right after a list item carries that item on.
            if (open == Block::None) {
                out += "<p>";
                open = Block::Paragraph;
            } else {
                out += ' ';
            }
            out += inlineHtml(library, trimmed(line));
        }
    }
    // Trailing blank lines are dropped by the parser, so the last block is usually still open
    // here.
    closeBlock();
    return out;
}

// Lists the panels by title, ignoring case. Panel 0 is left out; equal titles keep their library
// order because the sort is stable.
std::string indexHtml(const HelpLibrary& library) {
    std::vector<const HelpPanel*> panels;
    for (const HelpPanel& p : library.panels)
        if (p.id != 0) panels.push_back(&p);
    std::stable_sort(panels.begin(), panels.end(), [](const HelpPanel* a, const HelpPanel* b) {
        return std::lexicographical_compare(a->title.begin(), a->title.end(), b->title.begin(),
                                            b->title.end(), [](char x, char y) {
                                                return std::tolower(static_cast<unsigned char>(x)) <
                                                       std::tolower(static_cast<unsigned char>(y));
                                            });
    });
    std::string out = "<h2>Index</h2>\n<ul>\n";
    for (const HelpPanel* p : panels)
        out += "<li><a href=\"panel:" + std::to_string(p->id) + "\">" + escapeHtml(p->title) +
               "</a></li>\n";
    out += "</ul>\n";
    return out;
}

// ---------------------------------------------------------------------------
// Finding the library

namespace {

bool startsWithDriveLetter(std::string_view s) {
    return s.size() >= 2 && std::isalpha(static_cast<unsigned char>(s[0])) && s[1] == ':';
}

// Uses the form that reports through an error code, so a missing or unreadable path answers false
// instead of throwing.
bool isRegularFile(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec);
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The file in `dir` named `name`, exactly or else in any case (the name
// comes from a system whose file names ignore case).
std::optional<std::string> fileIn(const std::filesystem::path& dir, std::string_view name) {
    // An executable path without a directory part has an empty parent; going on would look in the
    // current directory.
    if (dir.empty()) return std::nullopt;
    // The exact spelling wins and saves reading the directory.
    if (isRegularFile(dir / name)) return (dir / name).string();
    std::error_code ec;
    std::filesystem::directory_iterator it(dir, ec), end;
    std::optional<std::string> found;
    // An error while opening or reading the directory ends the loop without throwing; a match
    // found before it is still used.
    for (; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (sameIgnoringCase(entry, name) && isRegularFile(it->path())) {
            // Several spellings: take the first in name order, the same every time.
            if (!found || it->path().string() < *found) found = it->path().string();
        }
    }
    return found;
}

// Entries with a drive letter go through the drive mapping and may have no Linux path; others are
// taken as Linux paths unchanged.
std::optional<std::string> linuxPathOf(std::string_view entry) {
    if (startsWithDriveLetter(entry)) return platform::drives::resolve(entry);
    return std::string(entry);
}

} // namespace

// Looks in the directories of HELP, then beside the executable, then in the install prefix, and
// takes the first match.
std::optional<std::string> findHelpLibrary(std::string_view name) {
    if (name.empty()) return std::nullopt;
    // A name with a drive or a slash says where the file is, so a miss ends here and the other
    // places are not searched.
    if (startsWithDriveLetter(name) || name.find('/') != std::string_view::npos) {
        auto path = linuxPathOf(name);
        if (path && isRegularFile(*path)) return path;
        return std::nullopt;
    }
    // HELP is a list separated by semicolons; empty entries are passed over, and so are those
    // whose drive leads nowhere.
    if (const char* help = std::getenv("HELP")) {
        std::string_view list = help;
        while (!list.empty()) {
            const auto semi = list.find(';');
            const std::string_view entry = trimmed(list.substr(0, semi));
            list = semi == std::string_view::npos ? std::string_view{} : list.substr(semi + 1);
            if (entry.empty()) continue;
            if (auto dir = linuxPathOf(entry))
                if (auto found = fileIn(*dir, name)) return found;
        }
    }
    if (const char* exe = platform::executablePath(); exe && *exe)
        if (auto found = fileIn(std::filesystem::path(exe).parent_path(), name)) return found;
    return fileIn(std::filesystem::path(VELTRIX_INSTALL_PREFIX) / "share" / "veltrix", name);
}

// ---------------------------------------------------------------------------
// Help instances

namespace {

constexpr const char* kHelpInstanceClass = "#HelpInstance";

// What one help window handle stands for. It keeps its own copies of the tables and owns its
// viewer, which showPage creates when the first page is shown.
struct Instance {
    HelpLibrary library;
    std::string title;
    bool showPanelIds = false;
    HelpTable table;
    std::map<USHORT, HelpSubTable> subTables;
    HelpViewerFactory factory;
    std::unique_ptr<HelpViewer> viewer;
    // The frame used for messages that name no window of their own: HM_EXT_HELP and HM_KEYS_HELP.
    HWND lastAssociated = NULLHANDLE;
};

// A std::map keeps its elements in place, so a pointer from findInstance stays good until that
// instance is erased, even when others are added.
std::map<HWND, Instance>& instances() {
    static std::map<HWND, Instance> table;
    return table;
}

// Application frame -> its help instance.
std::map<HWND, HWND>& associations() {
    // Several frames may share one instance; forgetInstance removes all their entries.
    static std::map<HWND, HWND> table;
    return table;
}

HelpViewerFactory& chosenFactory() {
    static HelpViewerFactory factory;
    return factory;
}

Instance* findInstance(HWND hwnd) {
    auto it = instances().find(hwnd);
    return it == instances().end() ? nullptr : &it->second;
}

// Climbs the parents to the window that stands on the desktop or under HWND_OBJECT. An unknown
// window gives NULLHANDLE.
HWND topLevelOf(HWND hwnd) {
    Window* w = findWindow(hwnd);
    while (w && w->parent != HWND_DESKTOP && w->parent != HWND_OBJECT && findWindow(w->parent))
        w = findWindow(w->parent);
    return w ? w->hwnd : NULLHANDLE;
}

// The top-level windows from `hwnd` up its owners: a dialog, then the frame
// that owns it, and so on.
std::vector<HWND> ownerChain(HWND hwnd) {
    std::vector<HWND> chain;
    // Owners could form a circle: a window already in the chain ends the walk, and 32 is the limit
    // in any case.
    for (HWND w = hwnd; w && chain.size() < 32;) {
        const HWND top = topLevelOf(w);
        if (!top || std::find(chain.begin(), chain.end(), top) != chain.end()) break;
        chain.push_back(top);
        // An owner may be a child window, such as a client, so the next round climbs to its
        // top-level window first.
        w = WinQueryWindow(top, QW_OWNER);
        if (w == HWND_DESKTOP || w == HWND_OBJECT) break;
    }
    return chain;
}

// How a window's help request is served: the instance, the associated
// frame, and the help table row of the nearest window the table knows.
struct Route {
    HWND instance = NULLHANDLE;
    HWND frame = NULLHANDLE;
    std::optional<HelpTableEntry> entry;
};

// Two separate searches along the owner chain: the nearest associated frame gives the instance,
// then the nearest window with a table row gives the entry. A dialog with its own row thus gets
// its own help through the instance associated with the frame that owns it.
std::optional<Route> routeFor(HWND hwnd) {
    const std::vector<HWND> chain = ownerChain(hwnd);
    Route route;
    for (HWND w : chain) {
        auto it = associations().find(w);
        if (it != associations().end() && findInstance(it->second)) {
            route.instance = it->second;
            route.frame = w;
            break;
        }
    }
    if (!route.instance) return std::nullopt;
    const Instance& inst = *findInstance(route.instance);
    // Starts again at the window itself, not at the associated frame, or a dialog's own row would
    // be missed.
    for (HWND w : chain) {
        const Window* win = findWindow(w);
        for (const HelpTableEntry& e : inst.table.entries)
            if (win && e.windowId == win->id) {
                route.entry = e;
                return route;
            }
    }
    // A route without an entry still serves the index and keys help, which need no table.
    return route;
}

HelpPage pageFor(const Instance& inst, const HelpPanel& panel) {
    HelpPage page;
    page.windowTitle = inst.title;
    page.panelId = panel.id;
    page.panelTitle = panel.title;
    HelpPanel shown = panel;
    // The number goes into the copy's heading only; page.panelTitle and the library keep the plain
    // title.
    if (inst.showPanelIds) shown.title = std::to_string(panel.id) + "  " + panel.title;
    page.html = panelHtml(inst.library, shown);
    return page;
}

// Declared ahead because its callbacks call displayPanel and displayIndex, which in turn call it.
ULONG showPage(HWND hwndInstance, const HelpPage& page);

// Answers 0 when the panel is shown, otherwise an HMERR_ code. The instance is looked up by
// handle, so a call for one that has gone ends in an error.
ULONG displayPanel(HWND hwndInstance, USHORT id) {
    Instance* inst = findInstance(hwndInstance);
    if (!inst) return HMERR_INVALID_ASSOC_HELP_INST;
    const HelpPanel* panel = inst->library.find(id);
    if (!panel) return HMERR_PANEL_NOT_FOUND;
    return showPage(hwndInstance, pageFor(*inst, *panel));
}

ULONG displayIndex(HWND hwndInstance) {
    Instance* inst = findInstance(hwndInstance);
    if (!inst) return HMERR_INVALID_ASSOC_HELP_INST;
    return showPage(hwndInstance,
                    HelpPage{inst->title, std::nullopt, "Index", indexHtml(inst->library)});
}

ULONG showPage(HWND hwndInstance, const HelpPage& page) {
    Instance* inst = findInstance(hwndInstance);
    // The viewer is made for the first page and kept for later ones. When the factory gives none,
    // the pointer stays empty and the next request tries again. Callers have already made sure
    // that the instance exists.
    if (!inst->viewer) {
        inst->viewer = inst->factory ? inst->factory() : makeQtHelpViewer();
        if (!inst->viewer) return HMERR_NO_VIEWER;
        // The instance is looked up again on every call: it may be gone.
        inst->viewer->setCallbacks(
            {[hwndInstance](USHORT panel) { displayPanel(hwndInstance, panel); },
             [hwndInstance] { displayIndex(hwndInstance); }});
    }
    return inst->viewer->show(page) ? 0 : HMERR_NO_VIEWER;
}

// The keys help panel comes from the application: its client, or the frame
// itself when it has none.
ULONG displayKeysHelp(HWND hwndInstance, HWND frame) {
    if (!frame) return HMERR_NO_FRAME_WND_IN_CHAIN;
    HWND target = WinWindowFromID(frame, FID_CLIENT);
    if (!target) target = frame;
    // The program answers with a panel number in the low 16 bits, and 0 counts as no keys help.
    // Its handler can run arbitrary code, so displayPanel looks the instance up afresh afterwards.
    const USHORT panel = SHORT1FROMMR(WinSendMsg(target, HM_QUERY_KEYS_HELP, 0, 0));
    if (panel == 0) return HMERR_PANEL_NOT_FOUND;
    return displayPanel(hwndInstance, panel);
}

ULONG displayExtendedHelp(const Route& route) {
    // Extended help comes from the table row; without one there is no panel to choose.
    if (!route.entry) return HMERR_HELPTABLE_UNDEFINE;
    return displayPanel(route.instance, route.entry->extendedPanel);
}

void forgetInstance(HWND hwnd) {
    if (Instance* inst = findInstance(hwnd)) {
        // The viewer is closed while the instance still exists; erasing the entry destroys the
        // instance, and pointers to it are invalid from then on.
        if (inst->viewer) inst->viewer->close();
        inst->viewer.reset();
    }
    instances().erase(hwnd);
    std::erase_if(associations(), [hwnd](const auto& a) { return a.second == hwnd; });
}

MRESULT helpInstanceProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Instance* inst = findInstance(hwnd);
    // During WinCreateWindow the handle is not in the table yet, so creation messages take the
    // default way, as do messages after WM_DESTROY.
    if (!inst) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case HM_DISPLAY_HELP:
        // Panels are known by number only; the library has no panel names.
        if (LONGFROMMP(mp2) == HM_PANELNAME) return HMERR_PANEL_NOT_FOUND;
        return displayPanel(hwnd, SHORT1FROMMP(mp1));
    case HM_EXT_HELP: {
        // The message names no window, so the search starts at the frame associated last.
        auto route = routeFor(inst->lastAssociated);
        return route ? displayExtendedHelp(*route) : HMERR_NO_FRAME_WND_IN_CHAIN;
    }
    case HM_HELP_INDEX: return displayIndex(hwnd);
    case HM_KEYS_HELP: return displayKeysHelp(hwnd, inst->lastAssociated);
    case HM_DISMISS_WINDOW:
        if (inst->viewer) inst->viewer->close();
        return 0;
    // Cleaning up here covers each way the window can be destroyed, not just
    // WinDestroyHelpInstance.
    case WM_DESTROY: forgetInstance(hwnd); return 0;
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

// WM_HELP on an associated window: the item's own panel from the sub-table
// of the nearest window the help table names, else that window's general help.
std::optional<MRESULT> answerHelp(HWND hwnd, ULONG, MPARAM mp1, MPARAM) {
    auto route = routeFor(hwnd);
    // An empty answer leaves WM_HELP to whatever processing follows; this happens when no instance
    // or no table row fits.
    if (!route || !route->entry) return std::nullopt;
    const Instance& inst = *findInstance(route->instance);
    // The general panel stands unless the sub-table lists the item in mp1. If it lists the item
    // more than once, the last row decides.
    USHORT panel = route->entry->extendedPanel;
    if (auto sub = inst.subTables.find(route->entry->subTableId); sub != inst.subTables.end())
        for (const HelpSubItem& item : sub->second.items)
            if (item.itemId == SHORT1FROMMP(mp1)) panel = item.panel;
    displayPanel(route->instance, panel);
    // The request counts as handled even when the panel could not be shown.
    return 0;
}

// The help items of a system menu are the help manager's; every other
// system command goes on as before.
std::optional<MRESULT> answerHelpCommand(HWND hwnd, ULONG, MPARAM mp1, MPARAM) {
    const USHORT command = SHORT1FROMMP(mp1);
    if (command != SC_HELPKEYS && command != SC_HELPINDEX && command != SC_HELPEXTENDED)
        return std::nullopt;
    auto route = routeFor(hwnd);
    // Without an associated instance, the help commands go on like other system commands.
    if (!route) return std::nullopt;
    if (command == SC_HELPKEYS) displayKeysHelp(route->instance, route->frame);
    if (command == SC_HELPINDEX) displayIndex(route->instance);
    if (command == SC_HELPEXTENDED) displayExtendedHelp(*route);
    return 0;
}

void installDefaultProcessing() {
    // The handlers are set once for the whole process and stay after the last instance goes;
    // routeFor then finds nothing and they step aside.
    static bool installed = false;
    if (installed) return;
    installed = true;
    setDefaultHandler(WM_HELP, answerHelp);
    setDefaultHandler(WM_SYSCOMMAND, answerHelpCommand);
}

// Far larger than any help library: a file this big is something else.
constexpr std::uintmax_t kLibraryLimit = 8u << 20;

std::optional<std::string> readFile(const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    // Checked before reading, so an oversized file is not loaded into memory.
    if (ec || size > kLibraryLimit) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream contents;
    contents << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return contents.str();
}

} // namespace

// Affects instances created afterwards, since each takes its own copy of the factory. An empty
// factory means the Qt viewer.
void useHelpViewer(HelpViewerFactory factory) {
    chosenFactory() = std::move(factory);
}

} // namespace platform::pm

using namespace platform::pm;

// Gathers the tables, the library and the settings first and creates the window last, so a bad
// table or file leaves no window behind. Failures answer NULLHANDLE with the reason in
// ulReturnCode; a null `init` has nowhere to put one.
HWND WinCreateHelpInstance(HAB hab, HELPINIT* init) {
    if (!init) return NULLHANDLE;
    init->ulReturnCode = 0;
    Instance inst;
    // An id of 0 means the program has no help table; index and panels asked for by number still
    // work.
    if (init->idHelpTable != 0) {
        const HelpTable* table = findHelpTable(init->hmodHelpTableModule, init->idHelpTable);
        if (!table) {
            init->ulReturnCode = HMERR_HELPTABLE_UNDEFINE;
            return NULLHANDLE;
        }
        inst.table = *table;
        // A single row whose sub-table is missing refuses the whole instance, so later lookups
        // need not report it.
        for (const HelpTableEntry& e : table->entries) {
            const HelpSubTable* sub = findHelpSubTable(init->hmodHelpTableModule, e.subTableId);
            if (!sub) {
                init->ulReturnCode = HMERR_HELPSUBTABLE_UNDEFINE;
                return NULLHANDLE;
            }
            inst.subTables[e.subTableId] = *sub;
        }
    }
    if (!init->pszHelpLibraryName || !*init->pszHelpLibraryName) {
        init->ulReturnCode = HMERR_NO_HELP_LIBRARY;
        return NULLHANDLE;
    }
    const auto path = findHelpLibrary(init->pszHelpLibraryName);
    const auto contents = path ? readFile(*path) : std::nullopt;
    if (!contents) {
        init->ulReturnCode = HMERR_OPEN_LIB_FILE;
        return NULLHANDLE;
    }
    HelpParseResult parsed = readHelpLibrary(*contents);
    if (!parsed.library) {
        init->ulReturnCode = HMERR_READ_LIB_FILE;
        return NULLHANDLE;
    }
    inst.library = std::move(*parsed.library);
    inst.title = init->pszHelpWindowTitle ? init->pszHelpWindowTitle : "";
    inst.showPanelIds = init->fShowPanelId == CMIC_SHOW_PANEL_ID;
    inst.factory = chosenFactory();

    if (!WinRegisterClass(hab, kHelpInstanceClass, helpInstanceProc, 0, 0)) {
        init->ulReturnCode = HMERR_NO_FRAME_WND_IN_CHAIN;
        return NULLHANDLE;
    }
    const HWND hwnd = WinCreateWindow(HWND_OBJECT, kHelpInstanceClass, nullptr, 0, 0, 0, 0, 0,
                                      HWND_OBJECT, HWND_TOP, 0, nullptr, nullptr);
    if (!hwnd) {
        init->ulReturnCode = HMERR_NO_FRAME_WND_IN_CHAIN;
        return NULLHANDLE;
    }
    // The window handle is the key, so the instance can enter the table only now.
    instances()[hwnd] = std::move(inst);
    installDefaultProcessing();
    return hwnd;
}

BOOL WinDestroyHelpInstance(HWND hwndHelpInstance) {
    // Keeps the call from destroying a window that is not a help instance. WM_DESTROY does the
    // rest of the cleaning up.
    if (!findInstance(hwndHelpInstance)) return FALSE;
    return WinDestroyWindow(hwndHelpInstance);
}

BOOL WinAssociateHelpInstance(HWND hwndHelpInstance, HWND hwndApp) {
    // Help is looked up through top-level windows (frames and dialogs) only.
    if (!findWindow(hwndApp) || topLevelOf(hwndApp) != hwndApp) return FALSE;
    // A null instance removes the frame's association and succeeds even when there was none.
    if (hwndHelpInstance == NULLHANDLE) {
        associations().erase(hwndApp);
        return TRUE;
    }
    Instance* inst = findInstance(hwndHelpInstance);
    if (!inst) return FALSE;
    associations()[hwndApp] = hwndHelpInstance;
    inst->lastAssociated = hwndApp;
    return TRUE;
}

HWND WinQueryHelpInstance(HWND hwndApp) {
    // Goes through the owners as well, so a dialog answers with the instance of the frame that
    // owns it.
    auto route = routeFor(hwndApp);
    return route ? route->instance : NULLHANDLE;
}
