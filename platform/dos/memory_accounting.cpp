#include "platform/dos/memory_accounting.h"

#include "platform/dos/octal_escapes.h"

#include <charconv>
#include <cstddef>
#include <limits>

namespace platform::memory {

namespace {

// The lines of a text; a last line without its line break is left out when
// wholeLinesOnly (a read cut short must not give half a record).
template <typename F>
void forEachLine(std::string_view text, bool wholeLinesOnly, F&& f) {
    while (!text.empty()) {
        auto nl = text.find('\n');
        if (nl == std::string_view::npos) {
            if (!wholeLinesOnly) f(text);
            return;
        }
        f(text.substr(0, nl));
        text.remove_prefix(nl + 1);
    }
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && (isBlank(s.back()) || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

template <typename T>
bool parseNumber(std::string_view s, T& out) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc{} && p == s.data() + s.size();
}

// KiB to bytes, refusing what would not fit.
bool kibToBytes(std::uint64_t kib, std::uint64_t& bytes) {
    if (kib > std::numeric_limits<std::uint64_t>::max() / 1024) return false;
    bytes = kib * 1024;
    return true;
}

// "Name:   1234 kB" -> name and bytes. Only lines in kB: counts such as
// HugePages_Total carry no unit and are not sizes.
bool parseSizeLine(std::string_view line, std::string_view& name, std::uint64_t& bytes) {
    auto colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    name = line.substr(0, colon);
    std::string_view rest = trimBlanks(line.substr(colon + 1));
    if (rest.size() < 3 || rest.substr(rest.size() - 2) != "kB") return false;
    rest = trimBlanks(rest.substr(0, rest.size() - 2));
    std::uint64_t kib = 0;
    return parseNumber(rest, kib) && kibToBytes(kib, bytes);
}

struct MemInfoField {
    std::string_view name;
    std::uint64_t MemInfo::*member;
    bool required;
};

// In the order of MemInfo's members (the bits of `present`).
constexpr MemInfoField kMemInfoFields[] = {
    {"MemTotal", &MemInfo::memTotal, true},
    {"MemFree", &MemInfo::memFree, true},
    {"Buffers", &MemInfo::buffers, true},
    {"Cached", &MemInfo::cached, true},
    {"Inactive", &MemInfo::inactive, true},
    {"Unevictable", &MemInfo::unevictable, true},
    {"Mlocked", &MemInfo::mlocked, true},
    {"SwapTotal", &MemInfo::swapTotal, true},
    {"SwapFree", &MemInfo::swapFree, true},
    {"Dirty", &MemInfo::dirty, true},
    {"Writeback", &MemInfo::writeback, true},
    {"WritebackTmp", &MemInfo::writebackTmp, true},
    {"Mapped", &MemInfo::mapped, true},
    {"SUnreclaim", &MemInfo::sUnreclaim, true},
    {"SReclaimable", &MemInfo::sReclaimable, true},
    {"KernelStack", &MemInfo::kernelStack, true},
    {"PageTables", &MemInfo::pageTables, true},
    {"SecPageTables", &MemInfo::secPageTables, false},
    {"Percpu", &MemInfo::percpu, true},
    {"VmallocUsed", &MemInfo::vmallocUsed, true},
};

struct CountsField {
    std::string_view name;
    std::uint64_t MappingCounts::*member;
};

constexpr CountsField kCountsFields[] = {
    {"Rss", &MappingCounts::rss},
    {"Pss", &MappingCounts::pss},
    {"Shared_Clean", &MappingCounts::sharedClean},
    {"Shared_Dirty", &MappingCounts::sharedDirty},
    {"Private_Clean", &MappingCounts::privateClean},
    {"Private_Dirty", &MappingCounts::privateDirty},
    {"Referenced", &MappingCounts::referenced},
};
constexpr std::uint32_t kAllCounts = (1u << std::size(kCountsFields)) - 1;

// Adds a counter line to the counts. The name is looked up first: smaps
// writes twenty-odd counters per mapping and most are not wanted.
void addCountsLine(std::string_view line, MappingCounts& c) {
    auto colon = line.find(':');
    if (colon == std::string_view::npos) return;
    const std::string_view name = line.substr(0, colon);
    for (std::size_t i = 0; i < std::size(kCountsFields); ++i) {
        if (kCountsFields[i].name != name) continue;
        std::string_view ignored;
        std::uint64_t bytes = 0;
        if (!parseSizeLine(line, ignored, bytes)) return;
        std::uint64_t& v = c.*kCountsFields[i].member;
        v = bytes > std::numeric_limits<std::uint64_t>::max() - v
                ? std::numeric_limits<std::uint64_t>::max()
                : v + bytes;
        c.present |= 1u << i;
        return;
    }
}

// /proc/swaps and /proc/PID/smaps write blanks, tabs, newlines and
// backslashes in paths as \ooo.
using platform::text::decodeOctalEscapes;

std::vector<std::string_view> splitBlanks(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i]))
            ++i;
        std::size_t start = i;
        while (i < line.size() && !isBlank(line[i]))
            ++i;
        if (i > start) fields.push_back(line.substr(start, i - start));
    }
    return fields;
}

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A mapping's header line of smaps: "start-end perms offset dev inode [path]".
// Answers whether it is one, and the path (empty for anonymous memory).
bool parseMappingHeader(std::string_view line, std::string& path) {
    auto sp = line.find(' ');
    if (sp == std::string_view::npos) return false;
    std::string_view range = line.substr(0, sp);
    auto dash = range.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash + 1 == range.size()) return false;
    for (std::size_t i = 0; i < range.size(); ++i)
        if (i != dash && !isHexDigit(range[i])) return false;
    // Five fields, then the path, which may hold blanks of its own.
    std::string_view rest = line.substr(sp);
    for (int field = 0; field < 4; ++field) {
        rest = rest.substr(std::min(rest.size(), rest.find_first_not_of(' ')));
        auto end = rest.find(' ');
        if (rest.empty()) return false;
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end);
    }
    path = decodeOctalEscapes(trimBlanks(rest));
    return true;
}

} // namespace

bool MemInfo::complete() const {
    for (std::size_t i = 0; i < std::size(kMemInfoFields); ++i)
        if (kMemInfoFields[i].required && !(present & (1u << i))) return false;
    return true;
}

bool MappingCounts::complete() const {
    return (present & kAllCounts) == kAllCounts;
}

void MappingCounts::add(const MappingCounts& other) {
    for (const auto& f : kCountsFields) {
        std::uint64_t& v = this->*f.member;
        const std::uint64_t w = other.*f.member;
        v = w > std::numeric_limits<std::uint64_t>::max() - v
                ? std::numeric_limits<std::uint64_t>::max()
                : v + w;
    }
    present |= other.present;
}

MemInfo parseMemInfo(std::string_view text) {
    MemInfo m;
    forEachLine(text, true, [&](std::string_view line) {
        std::string_view name;
        std::uint64_t bytes = 0;
        if (!parseSizeLine(line, name, bytes)) return;
        for (std::size_t i = 0; i < std::size(kMemInfoFields); ++i) {
            if (kMemInfoFields[i].name != name) continue;
            m.*kMemInfoFields[i].member = bytes;
            m.present |= 1u << i;
            break;
        }
    });
    return m;
}

std::vector<SwapArea> parseSwaps(std::string_view text) {
    std::vector<SwapArea> areas;
    forEachLine(text, true, [&](std::string_view line) {
        auto f = splitBlanks(line);
        // Filename Type Size Used Priority; the heading line does not parse.
        if (f.size() != 5) return;
        SwapArea a;
        std::uint64_t sizeKib = 0, usedKib = 0;
        if (!parseNumber(f[2], sizeKib) || !parseNumber(f[3], usedKib) ||
            !parseNumber(f[4], a.priority) || !kibToBytes(sizeKib, a.size) ||
            !kibToBytes(usedKib, a.used))
            return;
        a.path = decodeOctalEscapes(f[0]);
        a.type = std::string(f[1]);
        if (a.used > a.size) a.used = a.size;
        areas.push_back(std::move(a));
    });
    return areas;
}

bool parseProcStat(std::string_view text, ProcStat& out) {
    // pid (comm) state ppid ... : the name may hold blanks and parentheses
    // itself, so it ends at the last ')'.
    auto open = text.find(" (");
    auto close = text.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open + 2)
        return false;
    ProcStat s;
    if (!parseNumber(text.substr(0, open), s.pid)) return false;
    s.name = std::string(text.substr(open + 2, close - open - 2));
    auto f = splitBlanks(trimBlanks(text.substr(close + 1)));
    // After the name: [0] state (field 3), [1] ppid (4), [6] flags (9),
    // [17] num_threads (20).
    if (f.size() < 18) return false;
    std::uint64_t flags = 0;
    if (f[0].size() != 1 || !parseNumber(f[1], s.parentPid) || !parseNumber(f[6], flags) ||
        !parseNumber(f[17], s.threadCount))
        return false;
    constexpr std::uint64_t kKernelThreadFlag = 0x00200000; // PF_KTHREAD
    s.kernelThread = (flags & kKernelThreadFlag) != 0;
    s.zombie = f[0] == "Z" || f[0] == "X";
    out = std::move(s);
    return true;
}

MappingCounts parseSmapsRollup(std::string_view text) {
    MappingCounts c;
    forEachLine(text, true, [&](std::string_view line) { addCountsLine(line, c); });
    return c;
}

MappingSplit parseSmaps(std::string_view text) {
    MappingSplit split;
    MappingCounts* current = nullptr;
    std::string path;
    forEachLine(text, true, [&](std::string_view line) {
        // Counter lines start with their name and a colon; anything else
        // that parses as a range starts the next mapping.
        auto sp = line.find(' ');
        std::string_view first = line.substr(0, sp);
        if (!first.empty() && first.back() == ':') {
            if (current) addCountsLine(line, *current);
            return;
        }
        if (parseMappingHeader(line, path))
            current = isSharedObjectPath(path) ? &split.libraries : &split.rest;
    });
    return split;
}

bool isSharedObjectPath(std::string_view path) {
    constexpr std::string_view deleted = " (deleted)";
    if (path.ends_with(deleted)) path.remove_suffix(deleted.size());
    if (path.empty() || path.front() != '/') return false; // [heap], [vdso], anonymous
    std::string_view name = path.substr(path.rfind('/') + 1);
    for (auto at = name.find(".so"); at != std::string_view::npos; at = name.find(".so", at + 1)) {
        std::string_view after = name.substr(at + 3);
        if (after.empty()) return true;
        if (after.front() != '.') continue;
        // ".so.6", ".so.6.4.2": a version made of digits and dots only.
        bool version = after.size() > 1;
        for (char c : after.substr(1))
            if (!(c == '.' || (c >= '0' && c <= '9'))) version = false;
        if (version) return true;
    }
    return false;
}

} // namespace platform::memory
