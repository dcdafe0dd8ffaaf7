// The resource registry: what each module registered, by handle and id.
#include "platform/pm/resources.h"

#include "platform/dos/modules.h"
#include "platform/pm/dialog.h"

#include <algorithm>
#include <map>
#include <memory>
#include <utility>

namespace platform::pm {
namespace {

using Key = std::pair<HMODULE, ULONG>;

// Resources are kept behind pointers so that a found resource stays where it
// is while others are registered.
template <typename T>
std::map<Key, std::unique_ptr<T>>& registry() {
    // One table per resource type, so a menu and an icon may share a module and id. Being local,
    // it is built at the first call, which lets static initializers in other sources register
    // before this one's have run.
    static std::map<Key, std::unique_ptr<T>> table;
    return table;
}

template <typename T>
void put(HMODULE hmod, ULONG id, T value) {
    // Replacing destroys the old object, so a pointer found earlier under this key dangles
    // afterwards.
    registry<T>()[{hmod, id}] = std::make_unique<T>(std::move(value));
}

template <typename T>
const T* get(HMODULE hmod, ULONG id) {
    auto& table = registry<T>();
    // Looked up with find, since indexing would add an empty entry for every id asked for in vain.
    auto it = table.find({hmod, id});
    return it == table.end() ? nullptr : it->second.get();
}

template <typename T>
void forget(HMODULE hmod) {
    // Handles lead the key, but the whole table is scanned; a module with no entries is simply a
    // no-op.
    std::erase_if(registry<T>(), [hmod](const auto& entry) { return entry.first.first == hmod; });
}

} // namespace

void registerMenu(HMODULE hmod, ULONG id, MenuTemplate menu) {
    put(hmod, id, std::move(menu));
}
void registerAccelTable(HMODULE hmod, ULONG id, AccelTable table) {
    put(hmod, id, std::move(table));
}
void registerHelpTable(HMODULE hmod, ULONG id, HelpTable table) {
    put(hmod, id, std::move(table));
}
void registerHelpSubTable(HMODULE hmod, ULONG id, HelpSubTable table) {
    put(hmod, id, std::move(table));
}

void registerIcon(HMODULE hmod, ULONG id, std::vector<BYTE> png) {
    IconImage icon;
    // Only the file's bytes are stored: nothing is decoded here, and a malformed PNG is not
    // noticed.
    icon.png = std::move(png);
    put(hmod, id, std::move(icon));
}
void registerIcon(HMODULE hmod, ULONG id, IconImage image) {
    put(hmod, id, std::move(image));
}

IconImage iconFromRows(const std::vector<std::string>& rows, const std::map<char, ULONG>& colours) {
    IconImage icon;
    std::size_t width = 0;
    for (const std::string& row : rows)
        width = std::max(width, row.size());
    icon.cx = static_cast<LONG>(width);
    icon.cy = static_cast<LONG>(rows.size());
    icon.argb.reserve(width * rows.size());
    for (const std::string& row : rows)
        for (std::size_t x = 0; x < width; ++x) {
            // The length test comes first, so that row[x] is never read past the end of a short
            // row.
            auto it = x < row.size() ? colours.find(row[x]) : colours.end();
            // The top byte is replaced by full opacity: 0x0000FF becomes 0xFF0000FF, and black
            // becomes 0xFF000000, distinct from the transparent 0.
            icon.argb.push_back(it == colours.end() ? 0u : 0xFF000000u | (it->second & 0xFFFFFF));
        }
    return icon;
}

const MenuTemplate* findMenu(HMODULE hmod, ULONG id) {
    return get<MenuTemplate>(hmod, id);
}
const AccelTable* findAccelTable(HMODULE hmod, ULONG id) {
    return get<AccelTable>(hmod, id);
}
const HelpTable* findHelpTable(HMODULE hmod, ULONG id) {
    return get<HelpTable>(hmod, id);
}
const HelpSubTable* findHelpSubTable(HMODULE hmod, ULONG id) {
    return get<HelpSubTable>(hmod, id);
}
const IconImage* findIcon(HMODULE hmod, ULONG id) {
    return get<IconImage>(hmod, id);
}

// A new resource type needs its own line here, or its entries outlive the module.
void forgetModuleResources(HMODULE hmod) {
    forget<MenuTemplate>(hmod);
    forget<AccelTable>(hmod);
    forget<HelpTable>(hmod);
    forget<HelpSubTable>(hmod);
    forget<IconImage>(hmod);
}

namespace {
// A module freed for good takes its resources and dialogs with it: its
// handle is never given out again, and nothing should find them.
[[maybe_unused]] const bool forgetsFreedModules = [] {
    platform::addModuleFreedListener([](HMODULE hmod) {
        forgetModuleResources(hmod);
        forgetModuleDialogs(hmod);
    });
    // The value itself is of no use; initializing it is what installs the listener at startup.
    return true;
}();
} // namespace

} // namespace platform::pm
