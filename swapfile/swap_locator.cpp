#include "swapfile/swap_locator.h"

#include "platform/dos/dos.h"
#include "platform/dos/drives.h"
#include "platform/pm/pm.h"
#include "shared/product.h"
#include "swapfile/command_line.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

std::string SwapFilePath;
int SwapDriveNumber = 0;

namespace {

constexpr std::size_t kLineBuffer = 128; // one read takes at most 127 characters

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

// Reads the file the way a text-mode stream does: CR LF arrives as LF, and
// a Ctrl-Z mark (how files of old editors end) ends the file.
class TextReader {
  public:
    explicit TextReader(std::FILE* f) : f_(f) {}

    // As fgets: up to max-1 characters, ending after a line break.
    bool readChunk(char* buffer, std::size_t max) {
        std::size_t n = 0;
        while (n + 1 < max) {
            int c = next();
            if (c == EOF) break;
            buffer[n++] = static_cast<char>(c);
            if (c == '\n') break;
        }
        buffer[n] = '\0';
        return n > 0;
    }

  private:
    int next() {
        int c = ended_ ? EOF : std::fgetc(f_);
        if (c == kEndOfFileMark) ended_ = true;
        if (ended_) return EOF;
        if (c != '\r') return c;
        int d = std::fgetc(f_);
        if (d == '\n') return '\n';
        if (d != EOF) std::ungetc(d, f_);
        return c;
    }

    static constexpr int kEndOfFileMark = 0x1A;
    std::FILE* f_;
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

// The Linux file behind a CONFIG.SYS name: a drive path through the drive
// map, anything else as given.
std::string fileOf(const std::string& configSys) {
    const bool drivePath = configSys.size() >= 2 && configSys[1] == ':' &&
                           std::isalpha(static_cast<unsigned char>(configSys[0]));
    if (!drivePath) return configSys;
    return platform::drives::resolve(configSys).value_or(std::string());
}

std::FILE* openConfigSys(const std::string& configSys) {
    const std::string file = fileOf(configSys);
    if (file.empty()) return nullptr;
    std::error_code ec;
    // A directory opens on Linux but is no file to read.
    if (std::filesystem::is_directory(file, ec)) return nullptr;
    return std::fopen(file.c_str(), "r");
}

} // namespace

std::string bootConfigSysPath() {
    ULONG bootDrive = 0;
    DosQuerySysInfo(QSV_BOOT_DRIVE, QSV_BOOT_DRIVE, &bootDrive, sizeof bootDrive);
    // The boot drive's root holds no CONFIG.SYS on Linux: the user's own
    // configuration directory stands in for it.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
        return std::string(config) + "/veltrix/CONFIG.SYS";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.config/veltrix/CONFIG.SYS";
    return std::string(1, static_cast<char>('A' + (bootDrive ? bootDrive : 3) - 1)) +
           ":\\CONFIG.SYS";
}

void locateSwapFile(std::string& swapFilePath) {
    // A name longer than the old 127-character buffer is used whole: cutting
    // it would read some other file than the one the user named.
    const std::string configSys = !ConfigSysPath.empty() ? ConfigSysPath : bootConfigSysPath();

    std::FILE* f = openConfigSys(configSys);
    if (!f) {
        showLocatorMessage(kCannotOpenText, configSys, MB_OK | MB_ICONEXCLAMATION);
        swapFilePath.clear();
        return;
    }

    bool fromStatement = false;
    char line[kLineBuffer];
    TextReader reader(f);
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
    std::fclose(f);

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
