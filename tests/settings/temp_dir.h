// A fresh directory per test, removed with everything in it afterwards.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <stdlib.h>
#include <sys/stat.h>

class TempDir {
  public:
    TempDir() {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "veltrix-test-XXXXXX").string();
        // mkdtemp fills in the X's inside this very buffer, so tmpl holds the finished name once
        // the call succeeds.
        if (mkdtemp(tmpl.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
        path_ = tmpl;
        // Readable by a test that drops to another user.
        chmod(path_.c_str(), 0755);
    }
    ~TempDir() {
        // Errors go into ec rather than being thrown, since an exception leaving a destructor
        // would end the test program.
        std::error_code ec;
        // Give back the rights a test took away before removing.
        for (auto it = std::filesystem::recursive_directory_iterator(
                 path_, std::filesystem::directory_options::skip_permission_denied, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            if (it->is_directory(ec)) chmod(it->path().c_str(), 0755);
        // The iterator yields only what lies below path_, so the directory itself needs its own
        // chmod.
        chmod(path_.c_str(), 0755);
        std::filesystem::remove_all(path_, ec);
    }
    // A copy would share the path, and the first of the two to be destroyed would remove the
    // other's files.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

    static std::string read(const std::string& path) {
        // A file that cannot be opened reads as "", the same as an empty one.
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void write(const std::string& path, const std::string& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }

  private:
    std::string path_;
};
