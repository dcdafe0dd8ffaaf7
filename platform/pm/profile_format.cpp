// Text form of profiles. See profile_format.h for the rules.
#include "platform/pm/profile_format.h"

#include <algorithm>

namespace platform::profile {
namespace {

// Only space and tab count as blank; line ends are dealt with in parse.
bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Works on a view, so nothing is copied; text made up only of blanks comes back empty.
std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Returns 0 to 15, or -1 for a character that is no hex digit, which decode uses to reject a
// malformed \x escape.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Undoes the escapes. An unknown escape or a lone backslash stays as it
// is, so a hand-written C:\TOOLS reads back unchanged.
std::string decode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        // A backslash that is the last character has nothing to escape and is copied like ordinary
        // text.
        if (c != '\\' || i + 1 >= s.size()) {
            out += c;
            continue;
        }
        const char e = s[i + 1];
        switch (e) {
        case '\\':
        case '"':
        case '=':
        case '[':
        case ']':
        case ';':
        case '#':
            out += e;
            ++i;
            break;
        case 'n':
            out += '\n';
            ++i;
            break;
        case 'r':
            out += '\r';
            ++i;
            break;
        case 't':
            out += '\t';
            ++i;
            break;
        case 'x':
            // Both digits must exist and be valid before either is used: \x4A gives 4 * 16 + 10 =
            // 74, and i skips the three characters after the backslash.
            if (i + 3 < s.size() && hexDigit(s[i + 2]) >= 0 && hexDigit(s[i + 3]) >= 0) {
                out += static_cast<char>(hexDigit(s[i + 2]) * 16 + hexDigit(s[i + 3]));
                i += 3;
            } else {
                out += c;
            }
            break;
        // Only the backslash is copied here; the next round copies the character after it.
        default: out += c; break;
        }
    }
    return out;
}

// Always two digits, as decode demands: byte 0x1F becomes \x1F, from 1 (high four bits) and 15
// (low four bits).
void appendHex(std::string& out, unsigned char b) {
    static const char kHex[] = "0123456789ABCDEF";
    out += "\\x";
    out += kHex[b >> 4];
    out += kHex[b & 15];
}

// Escapes backslashes, control bytes and the characters in special.
std::string escape(std::string_view s, std::string_view special) {
    std::string out;
    out.reserve(s.size() + 8);
    for (char c : s) {
        // Tested as unsigned, because where char is signed, bytes from 0x80 up would be negative
        // and pass for control bytes; this way UTF-8 text stays readable in the file.
        const auto b = static_cast<unsigned char>(c);
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (b < 0x20 || b == 0x7F)
            appendHex(out, b);
        else if (special.find(c) != std::string_view::npos) {
            out += '\\';
            out += c;
        } else
            out += c;
    }
    return out;
}

// Blanks at either end of a name are written as \x20 so that trimming on
// reading keeps them.
std::string protectEnds(std::string s) {
    std::size_t lead = 0;
    while (lead < s.size() && s[lead] == ' ')
        ++lead;
    // A name of nothing but spaces is finished here; otherwise the count from the end would take
    // in the same spaces again. An empty name stays empty.
    if (lead == s.size()) {
        std::string out;
        for (std::size_t i = 0; i < lead; ++i)
            out += "\\x20";
        return out;
    }
    std::size_t trail = 0;
    while (trail < s.size() && s[s.size() - 1 - trail] == ' ')
        ++trail;
    std::string out;
    for (std::size_t i = 0; i < lead; ++i)
        out += "\\x20";
    out += s.substr(lead, s.size() - lead - trail);
    for (std::size_t i = 0; i < trail; ++i)
        out += "\\x20";
    return out;
}

// Position of the first c in s that is not escaped, or npos.
std::size_t findUnescaped(std::string_view s, char c, std::size_t from = 0) {
    for (std::size_t i = from; i < s.size(); ++i) {
        if (s[i] == '\\') {
            // Steps over the escaped character too, so in a\=b=c the result is 4, the second
            // equals sign, and in \\= the sign after the escaped backslash is found.
            ++i;
            continue;
        }
        if (s[i] == c) return i;
    }
    return std::string_view::npos;
}

// A quoted value ends at its first unescaped closing quote, and what follows that is ignored.
// Without a closing quote the opening one is ordinary text and belongs to the value.
std::string decodeValue(std::string_view rest) {
    rest = trim(rest);
    if (rest.size() >= 2 && rest.front() == '"') {
        const std::size_t close = findUnescaped(rest, '"', 1);
        if (close != std::string_view::npos) return decode(rest.substr(1, close - 1));
    }
    return decode(rest);
}

// Reads one line into a section header name (returns true) or an entry.
bool parseHeader(std::string_view line, std::string& name) {
    const std::string_view t = trim(line);
    if (t.empty() || t.front() != '[') return false;
    const std::size_t close = findUnescaped(t, ']', 1);
    if (close == std::string_view::npos) return false;
    // Trimmed before decoding, so that blanks written as \x20 by protectEnds survive; the other
    // order would strip them.
    name = decode(trim(t.substr(1, close - 1)));
    return true;
}

// Splits at the first unescaped equals sign; later ones belong to the value, so a=b=c is key a
// with value b=c. The outputs are left alone when the line is no entry.
bool parseEntry(std::string_view line, std::string& key, std::string& value) {
    const std::string_view t = trim(line);
    if (t.empty() || t.front() == ';' || t.front() == '#') return false;
    const std::size_t eq = findUnescaped(t, '=');
    if (eq == std::string_view::npos) return false;
    key = decode(trim(t.substr(0, eq)));
    value = decodeValue(t.substr(eq + 1));
    return true;
}

std::string entryText(const Line& l) {
    return encodeKey(l.key) + "=" + encodeValue(l.value);
}

} // namespace

std::string encodeKey(std::string_view key) {
    // Escaping comes first: done after protectEnds, it would double the backslash of each \x20.
    std::string out = protectEnds(escape(key, "="));
    // A key must not look like a header or a comment at the start of a line.
    if (!out.empty() && (out.front() == '[' || out.front() == ';' || out.front() == '#'))
        out.insert(out.begin(), '\\');
    return out;
}

std::string encodeValue(std::string_view value) {
    // Quotes inside are escaped even when none are put around the value, so one that itself begins
    // with a quote is not read back as quoted. The value " a" with its leading space is written
    // within quotes; tabs are already \t here.
    std::string out = escape(value, "\"");
    if (!out.empty() && (out.front() == ' ' || out.back() == ' ')) out = "\"" + out + "\"";
    return out;
}

std::string encodeApplication(std::string_view app) {
    return protectEnds(escape(app, "[]"));
}

Document parse(std::string_view text) {
    Document doc;
    // The section without a header always comes first, so sections.back() is valid from the first
    // line on.
    doc.sections.emplace_back();
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        doc.byteOrderMark = true;
        text.remove_prefix(3);
    }
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        const bool last = end == std::string_view::npos;
        if (last) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        // CRLF ends, and stray CRs before them, belong to no value.
        while (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        pos = last ? text.size() : end + 1;

        std::string name;
        if (parseHeader(line, name)) {
            Section s;
            s.header = true;
            s.name = std::move(name);
            s.lines.push_back(Line{false, false, std::string(line), {}, {}});
            doc.sections.push_back(std::move(s));
            continue;
        }
        Line l;
        l.raw = std::string(line);
        // Before the first header nothing is parsed as an entry, so key=value there is only kept
        // as text.
        if (doc.sections.back().header) l.entry = parseEntry(line, l.key, l.value);
        doc.sections.back().lines.push_back(std::move(l));
    }
    return doc;
}

// Unedited lines go out from raw, so their spacing and comments survive. Each line ends in a
// single LF, so CRLF input is written back with LF and a missing final line end is added.
std::string serialize(const Document& doc) {
    std::string out = doc.byteOrderMark ? "\xEF\xBB\xBF" : "";
    for (const Section& s : doc.sections) {
        for (std::size_t i = 0; i < s.lines.size(); ++i) {
            const Line& l = s.lines[i];
            if (i == 0 && s.header && l.edited)
                out += "[" + encodeApplication(s.name) + "]";
            else if (l.entry && l.edited)
                out += entryText(l);
            else
                out += l.raw;
            out += '\n';
        }
    }
    return out;
}

// Searches every section of that name without stopping, so the last duplicate wins. The pointer
// goes into doc and must not be used after doc is changed.
const std::string* find(const Document& doc, std::string_view app, std::string_view key) {
    const std::string* found = nullptr;
    for (const Section& s : doc.sections) {
        if (!s.header || s.name != app) continue;
        for (const Line& l : s.lines)
            if (l.entry && l.key == key) found = &l.value;
    }
    return found;
}

void set(Document& doc, std::string_view app, std::string_view key, std::string_view value) {
    Line* target = nullptr;
    Section* lastSection = nullptr;
    for (Section& s : doc.sections) {
        if (!s.header || s.name != app) continue;
        lastSection = &s;
        for (Line& l : s.lines)
            if (l.entry && l.key == key) target = &l;
    }
    if (target != nullptr) {
        // Earlier duplicates would come back if this one were removed later.
        for (Section& s : doc.sections) {
            if (!s.header || s.name != app) continue;
            std::erase_if(s.lines,
                          [&](const Line& l) { return &l != target && l.entry && l.key == key; });
        }
        // Erasing may have moved the target; find it again.
        target = nullptr;
        for (Section& s : doc.sections)
            if (s.header && s.name == app)
                for (Line& l : s.lines)
                    if (l.entry && l.key == key) target = &l;
        // The target itself was spared above, so exactly one match is left and the pointer cannot
        // be null.
        target->value = std::string(value);
        target->edited = true;
        return;
    }
    if (lastSection == nullptr) {
        // A new application goes at the end, a blank line after what was there.
        Section s;
        s.header = true;
        s.name = std::string(app);
        Line header;
        header.edited = true;
        s.lines.push_back(std::move(header));
        // An empty document gets no blank line before its first header, and an existing blank line
        // is not doubled. Lines made by set have an empty raw, hence the tests of entry and
        // edited.
        if (!doc.sections.empty() && !doc.sections.back().lines.empty()) {
            const Line& tail = doc.sections.back().lines.back();
            if (tail.entry || tail.edited || !trim(tail.raw).empty())
                doc.sections.back().lines.push_back(Line{});
        }
        doc.sections.push_back(std::move(s));
        // Taken only after push_back, which may move all the sections.
        lastSection = &doc.sections.back();
    }
    // After the section's last entry, so trailing comments stay trailing.
    auto& lines = lastSection->lines;
    // Starts just behind the header, for a section without entries. With header, a=1 and a
    // comment, the entry at index 1 gives 2, so the new line lands before the comment.
    std::size_t at = 1;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].entry) at = i + 1;
    if (at > lines.size()) at = lines.size();
    Line l;
    l.entry = true;
    l.edited = true;
    l.key = std::string(key);
    l.value = std::string(value);
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(l));
}

// All duplicates go, since an earlier one left behind would become the value. The header stays, so
// the application is still listed when its last key is gone.
void remove(Document& doc, std::string_view app, std::string_view key) {
    for (Section& s : doc.sections)
        if (s.header && s.name == app)
            std::erase_if(s.lines, [&](const Line& l) { return l.entry && l.key == key; });
}

// Comments and blank lines inside those sections go with them; the lines before the first header
// are never touched.
void removeApplication(Document& doc, std::string_view app) {
    std::erase_if(doc.sections, [&](const Section& s) { return s.header && s.name == app; });
}

std::vector<std::string> applications(const Document& doc) {
    std::vector<std::string> out;
    for (const Section& s : doc.sections)
        if (s.header && std::find(out.begin(), out.end(), s.name) == out.end())
            out.push_back(s.name);
    return out;
}

// Sections of the same name are merged. A repeated key is listed where it first appears, although
// find returns its last value.
std::vector<std::string> keys(const Document& doc, std::string_view app) {
    std::vector<std::string> out;
    for (const Section& s : doc.sections) {
        if (!s.header || s.name != app) continue;
        for (const Line& l : s.lines)
            if (l.entry && std::find(out.begin(), out.end(), l.key) == out.end())
                out.push_back(l.key);
    }
    return out;
}

} // namespace platform::profile
