// Feeds arbitrary text to the mount table and drive list parsers and checks
// what the drive map relies on: only absolute mount points, C: always "/",
// A: and B: never automatic, no letter given twice the same directory, and
// hand-written roots absolute without a trailing slash.
#include "platform/dos/mountinfo.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string_view>

namespace drv = platform::drives;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);

    auto mounts = drv::parseMountInfo(text);
    for (const auto& m : mounts)
        check(!m.mountPoint.empty() && m.mountPoint[0] == '/');
    auto roots = drv::automaticDriveRoots(mounts);
    check(roots[0].empty() && roots[1].empty() && roots[2].empty() && roots[3] == "/");
    std::set<std::string> seen;
    for (int d = 3; d <= 26; ++d)
        if (!roots[d].empty()) check(seen.insert(roots[d]).second);
    if (!mounts.empty()) {
        const std::string& probe = mounts.back().mountPoint;
        const auto* holder = drv::mountHolding(mounts, probe + "/x");
        check(holder && drv::pathIsUnder(probe + "/x", holder->mountPoint));
    }

    std::string problems;
    auto hand = drv::parseDriveList(text, &problems);
    check(hand[0].empty());
    for (int d = 1; d <= 26; ++d) {
        const std::string& r = hand[d];
        if (r.empty()) continue;
        check(r[0] == '/');
        check(r == "/" || r.back() != '/');
    }
    return 0;
}
