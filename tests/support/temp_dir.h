// A fresh directory for one test, removed with everything in it afterwards,
// and whole files read and written byte for byte.
#pragma once

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include <stdlib.h>
#include <sys/stat.h>

namespace test_support {

// The file's bytes, or "" when it cannot be read.
inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Replaces the file with exactly these bytes, making its folders first.
inline void writeFile(const std::string& path, const std::string& bytes) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class TempDir {
  public:
    // Throws when no directory can be made, which fails the test that asked:
    // going on with an empty path would write beside the root.
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "veltrix-test-XXXXXX");
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
        path_ = pattern;
        // Readable by a test that drops to another user.
        chmod(path_.c_str(), 0755);
    }
    ~TempDir() {
        std::error_code ec;
        // Give back the rights a test took away before removing.
        for (auto it = std::filesystem::recursive_directory_iterator(
                 path_, std::filesystem::directory_options::skip_permission_denied, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            if (it->is_directory(ec)) chmod(it->path().c_str(), 0755);
        chmod(path_.c_str(), 0755);
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // Where an entry of the directory lives; nothing is made.
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // Makes the file (and its folders) with these bytes; answers its path.
    std::string write(const std::string& name, const std::string& bytes = {}) const {
        const std::string p = file(name);
        writeFile(p, bytes);
        return p;
    }
    // Makes the folder (and those above it); answers its path.
    std::string mkdir(const std::string& name) const {
        const std::string p = file(name);
        std::filesystem::create_directories(p);
        return p;
    }

  private:
    std::string path_;
};

} // namespace test_support
