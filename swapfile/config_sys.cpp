#include "swapfile/config_sys.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>

namespace {

constexpr std::size_t kLineBuffer = 128; // one piece takes at most 127 characters

// Reads the file the way a text-mode stream does: CR LF arrives as LF, and
// a Ctrl-Z mark (how files of old editors end) ends the file.
class TextReader {
  public:
    explicit TextReader(const ConfigSysRead& read) : read_(read) {}

    // As fgets: up to max-1 characters, ending after a line break.
    bool readChunk(char* buffer, std::size_t max) {
        std::size_t n = 0;
        while (n + 1 < max) {
            int c = next();
            if (c == kEnd) break;
            buffer[n++] = static_cast<char>(c);
            if (c == '\n') break;
        }
        buffer[n] = '\0';
        return n > 0;
    }

  private:
    static constexpr int kEnd = -1;
    static constexpr int kNone = -2;
    static constexpr int kEndOfFileMark = 0x1A;

    int byte() {
        if (ended_) return kEnd;
        if (at_ == filled_) {
            if (total_ >= kConfigSysMaxBytes) return kEnd;
            const std::size_t want = std::min(sizeof buffer_, kConfigSysMaxBytes - total_);
            const std::size_t got = std::min(read_(buffer_, want), want);
            if (got == 0) return kEnd;
            filled_ = got;
            total_ += got;
            at_ = 0;
        }
        const int c = static_cast<unsigned char>(buffer_[at_++]);
        if (c == kEndOfFileMark) {
            ended_ = true;
            return kEnd;
        }
        return c;
    }

    int next() {
        if (pending_ != kNone) return std::exchange(pending_, kNone);
        int c = byte();
        if (c != '\r') return c;
        int d = byte();
        if (d == '\n') return '\n';
        if (d != kEnd) pending_ = d;
        return c;
    }

    const ConfigSysRead& read_;
    char buffer_[4096];
    std::size_t filled_ = 0;
    std::size_t at_ = 0;
    std::size_t total_ = 0;
    int pending_ = kNone;
    bool ended_ = false;
};

// A line whose first non-blank characters are its first "REM".
bool isComment(const char* line) {
    const char* rem = std::strstr(line, "REM");
    if (!rem) return false;
    const char* p = line;
    while (*p == ' ')
        ++p;
    return p == rem;
}

// The directory of a SWAPPATH statement in this line, if it has one.
std::optional<std::string> swapPathOf(char* line) {
    char* statement = std::strstr(line, "SWAPPATH");
    if (!statement) return std::nullopt;
    if (char* lf = std::strchr(statement, '\n')) *lf = '\0';
    // A statement without "=" names nothing: read on.
    char* equals = std::strchr(statement, '=');
    if (!equals) return std::nullopt;
    const char* value = equals + 1;
    while (*value == ' ')
        ++value;
    std::string path(value);
    if (auto blank = path.find(' '); blank != std::string::npos) path.resize(blank);
    return path;
}

} // namespace

std::optional<std::string> ConfigSys_FindSwapPath(const ConfigSysRead& read) {
    char line[kLineBuffer];
    TextReader reader(read);
    while (reader.readChunk(line, sizeof line)) {
        // Text functions see a line only up to a NUL byte, as they always did.
        for (char* p = line; *p; ++p)
            *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
        if (isComment(line)) continue;
        if (auto path = swapPathOf(line)) return path; // the first statement wins
    }
    return std::nullopt;
}
