// The text form of a profile, as pure functions on bytes: no files, no
// window system, so that it can be fuzzed on its own.
//
//   ; comment            (also "#"; kept as written)
//   [application]
//   key=value
//
// Blanks around the key and the value are not part of them; a value that
// begins or ends with a blank is written in double quotes. A backslash
// starts an escape: \\ \n \r \t \" \= \[ \] \; \# and \xHH for any byte, so
// every byte string survives a write and a read. "key=" is an empty value;
// a missing line is a missing key. Lines that are neither (and everything
// before the first section) are kept as they are but mean nothing. CRLF
// line ends read like LF ones, and a leading UTF-8 byte order mark is
// skipped (and written back). When a key appears twice in an application,
// the last one counts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform::profile {

struct Line {
    bool entry = false;  // false: a comment, blank or unreadable line
    bool edited = false; // written back from key and value, not raw
    std::string raw;     // the line as read, without its line end
    std::string key;
    std::string value;
};

struct Section {
    bool header = false; // false only for the lines before the first header
    std::string name;
    std::vector<Line> lines;
};

struct Document {
    bool byteOrderMark = false; // a UTF-8 BOM, as some editors put first; kept
    std::vector<Section> sections;
};

Document parse(std::string_view text);
std::string serialize(const Document& doc);

// The value of key in application app, or nullptr.
const std::string* find(const Document& doc, std::string_view app, std::string_view key);
// Sets a value; the key's earlier duplicates go.
void set(Document& doc, std::string_view app, std::string_view key, std::string_view value);
// Removes a key, or a whole application (every section of that name).
void remove(Document& doc, std::string_view app, std::string_view key);
void removeApplication(Document& doc, std::string_view app);
// Names in file order, each once.
std::vector<std::string> applications(const Document& doc);
std::vector<std::string> keys(const Document& doc, std::string_view app);

// The escaped forms (exposed for tests).
std::string encodeKey(std::string_view key);
std::string encodeValue(std::string_view value);
std::string encodeApplication(std::string_view app);

} // namespace platform::profile
