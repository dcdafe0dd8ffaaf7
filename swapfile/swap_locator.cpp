#include "swapfile/swap_locator.h"

#include "platform/dos/dos.h"
#include "platform/pm/pm.h"
#include "shared/product.h"
#include "swapfile/command_line.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

std::string SwapFilePath;
int SwapDriveNumber = 0;

namespace {

constexpr std::size_t kLineBuffer = 128; // one read takes at most 127 characters
// Far beyond any real CONFIG.SYS (a few KB); the rest of a larger file is
// not looked at, so that a huge or endless one cannot hold the start.
constexpr ULONG kConfigSysMaxBytes = 1024 * 1024;

constexpr const char* kCannotOpenText =
    "Could not open the file: %s !\n"
    "Start Veltrix without parameter or specify complete path and filename for CONFIG.SYS.\n"
    "For example:\n"
    "Veltrix H:\\CONFIG.SYS";
constexpr const char* kNoStatementText =
    "No SWAPPATH statement found in %s !\nPut the directory for SWAPPER.DAT in DPATH.\n";

void showLocatorMessage(const char* format, const std::string& configSys, ULONG style) {
    std::string text(std::strlen(format) + configSys.size() + 1, '\0');
    const int n = std::snprintf(text.data(), text.size(), format, configSys.c_str());
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, text.c_str(), kProductTitle, 0, style);
}

// Reads the file the way a text-mode stream does: CR LF arrives as LF.
class TextReader {
  public:
    explicit TextReader(HFILE file) : file_(file) {}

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

    int byte() {
        if (at_ == filled_) {
            if (total_ >= kConfigSysMaxBytes) return kEnd;
            ULONG got = 0;
            const ULONG want = std::min<ULONG>(sizeof buffer_, kConfigSysMaxBytes - total_);
            if (DosRead(file_, buffer_, want, &got) != NO_ERROR || got == 0) return kEnd;
            filled_ = got;
            total_ += got;
            at_ = 0;
        }
        return static_cast<unsigned char>(buffer_[at_++]);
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

    static constexpr int kNone = -2;
    HFILE file_;
    char buffer_[4096];
    ULONG filled_ = 0;
    ULONG at_ = 0;
    ULONG total_ = 0;
    int pending_ = kNone;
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

HFILE openConfigSys(const std::string& configSys) {
    HFILE file = NULLHANDLE;
    ULONG action = 0;
    if (DosOpen(configSys.c_str(), &file, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE, nullptr) != NO_ERROR)
        return NULLHANDLE;
    return file;
}

} // namespace

std::string bootConfigSysPath() {
    ULONG bootDrive = 0;
    DosQuerySysInfo(QSV_BOOT_DRIVE, QSV_BOOT_DRIVE, &bootDrive, sizeof bootDrive);
    // The boot drive's root holds no CONFIG.SYS on Linux: the user's own
    // configuration directory stands in for it.
    char config[512];
    if (DosQueryConfigDirectory(config, sizeof config, FALSE) == NO_ERROR)
        return std::string(config) + "/CONFIG.SYS";
    return std::string(1, static_cast<char>('A' + (bootDrive ? bootDrive : 3) - 1)) +
           ":\\CONFIG.SYS";
}

void locateSwapFile(std::string& swapFilePath) {
    // A name longer than the old 127-character buffer is used whole: cutting
    // it would read some other file than the one the user named.
    const std::string configSys = !ConfigSysPath.empty() ? ConfigSysPath : bootConfigSysPath();

    const HFILE file = openConfigSys(configSys);
    if (file == NULLHANDLE) {
        showLocatorMessage(kCannotOpenText, configSys, MB_OK | MB_ICONEXCLAMATION);
        swapFilePath.clear();
        return;
    }

    bool fromStatement = false;
    char line[kLineBuffer];
    TextReader reader(file);
    while (reader.readChunk(line, sizeof line)) {
        // Text functions see a line only up to a NUL byte, as they always did.
        for (char* p = line; *p; ++p)
            *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
        if (isComment(line)) continue;
        if (auto path = swapPathOf(line)) {
            swapFilePath = *path;
            fromStatement = true;
            break; // the first statement wins
        }
    }
    DosClose(file);

    if (swapFilePath.empty()) {
        char found[512] = "";
        if (DosSearchPath(SEARCH_ENVIRONMENT, "DPATH", "SWAPPER.DAT", found, sizeof found) ==
                NO_ERROR &&
            found[0]) {
            swapFilePath = found;
            return;
        }
    } else if (fromStatement) {
        if (swapFilePath.back() != '\\') swapFilePath += '\\';
        swapFilePath += "SWAPPER.DAT";
    }

    if (swapFilePath.empty()) showLocatorMessage(kNoStatementText, configSys, MB_OK | MB_ICONHAND);
}
