// Feeds arbitrary bytes to the profile reader and checks what the program
// relies on: reading what was written gives the same values, writing what
// was read changes nothing, and a value set in any file reads back exactly
// while every other value stays.
#include "platform/pm/profile_format.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace prf = platform::profile;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

void sameValues(const prf::Document& a, const prf::Document& b, std::string_view skipApp = {},
                std::string_view skipKey = {}, bool skip = false) {
    for (const std::string& app : prf::applications(a))
        for (const std::string& key : prf::keys(a, app)) {
            if (skip && app == skipApp && key == skipKey) continue;
            const std::string* va = prf::find(a, app, key);
            const std::string* vb = prf::find(b, app, key);
            check(va != nullptr && vb != nullptr && *va == *vb);
        }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    // The first bytes choose a key to set; the rest is the file.
    std::size_t lens[3] = {0, 0, 0};
    for (std::size_t i = 0; i < 3 && !in.empty(); ++i) {
        lens[i] = static_cast<unsigned char>(in.front()) % (i == 2 ? 64 : 16);
        in.remove_prefix(1);
    }
    std::string parts[3];
    for (std::size_t i = 0; i < 3; ++i) {
        const std::size_t n = lens[i] < in.size() ? lens[i] : in.size();
        parts[i] = std::string(in.substr(0, n));
        in.remove_prefix(n);
    }

    prf::Document doc = prf::parse(in);
    const std::string once = prf::serialize(doc);
    const prf::Document again = prf::parse(once);
    check(prf::serialize(again) == once);
    sameValues(doc, again);
    sameValues(again, doc);

    prf::Document edited = prf::parse(in);
    prf::set(edited, parts[0], parts[1], parts[2]);
    const prf::Document back = prf::parse(prf::serialize(edited));
    const std::string* v = prf::find(back, parts[0], parts[1]);
    check(v != nullptr && *v == parts[2]);
    sameValues(doc, back, parts[0], parts[1], true);

    prf::remove(edited, parts[0], parts[1]);
    const prf::Document gone = prf::parse(prf::serialize(edited));
    check(prf::find(gone, parts[0], parts[1]) == nullptr);
    sameValues(doc, gone, parts[0], parts[1], true);
    return 0;
}
