// Pins LC_TIME to a real locale compiled with localedef into a private
// LOCPATH, so the tests never depend on what the machine has installed.
#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace test_locale {

// Compiles "en_US" (say) as en_US.UTF-8 under dir unless it is there. A
// parallel test may do the same: each builds into its own directory and
// renames it into place; the loser's rename fails harmlessly.
inline bool ensureCompiled(const std::string& dir, const std::string& name) {
    namespace fs = std::filesystem;
    const fs::path target = fs::path(dir) / (name + ".UTF-8");
    if (fs::exists(target / "LC_TIME")) return true;
    fs::create_directories(dir);
    const fs::path tmp = fs::path(dir) / (".build-" + name + "-" + std::to_string(getpid()));
    const std::string cmd =
        "localedef -i " + name + " -f UTF-8 '" + tmp.string() + "' >/dev/null 2>&1";
    const int rc = std::system(cmd.c_str());
    std::error_code ec;
    if (rc == 0) fs::rename(tmp, target, ec);
    fs::remove_all(tmp, ec);
    return fs::exists(target / "LC_TIME");
}

// Makes name the LC_TIME locale; the returned guard restores "C".
class Scoped {
  public:
    explicit Scoped(const std::string& name) {
        ok_ = ensureCompiled(VELTRIX_TEST_LOCALE_DIR, name);
        setenv("LOCPATH", VELTRIX_TEST_LOCALE_DIR, 1);
        ok_ = ok_ && std::setlocale(LC_TIME, (name + ".UTF-8").c_str()) != nullptr;
    }
    ~Scoped() { std::setlocale(LC_TIME, "C"); }
    Scoped(const Scoped&) = delete;
    Scoped& operator=(const Scoped&) = delete;
    bool ok() const { return ok_; }

  private:
    bool ok_ = false;
};

} // namespace test_locale

#define USE_LOCALE(var, name)                                                                      \
    test_locale::Scoped var(name);                                                                 \
    ASSERT_TRUE(var.ok()) << "could not compile or select locale " << name
