// The resource registry: what each module registered, by handle and id.
#include "platform/pm/resources.h"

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
    static std::map<Key, std::unique_ptr<T>> table;
    return table;
}

template <typename T>
void put(HMODULE hmod, ULONG id, T value) {
    registry<T>()[{hmod, id}] = std::make_unique<T>(std::move(value));
}

template <typename T>
const T* get(HMODULE hmod, ULONG id) {
    auto& table = registry<T>();
    auto it = table.find({hmod, id});
    return it == table.end() ? nullptr : it->second.get();
}

template <typename T>
void forget(HMODULE hmod) {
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

void forgetModuleResources(HMODULE hmod) {
    forget<MenuTemplate>(hmod);
    forget<AccelTable>(hmod);
    forget<HelpTable>(hmod);
    forget<HelpSubTable>(hmod);
}

} // namespace platform::pm
