// The program's resources checked as data: ids of the popup menu, its help
// entries, and the accelerator commands.
#include "platform/pm/help.h"
#include "platform/pm/resources.h"
#include "resources/veltrix_resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <map>
#include <set>

namespace {

using platform::pm::MenuTemplateItem;

// Walks the tree depth first, each item before its own submenu. An empty submenu ends the
// recursion. Separators and static hints are passed on too, so a visitor must skip what it does
// not want.
void forEachItem(const std::vector<MenuTemplateItem>& items,
                 const std::function<void(const MenuTemplateItem&)>& visit) {
    for (const MenuTemplateItem& item : items) {
        visit(item);
        forEachItem(item.submenu, visit);
    }
}

class ResourcesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Registration has to come before the lookups, which search what it registered. A null
        // result is a fatal failure here, so gtest skips the test body and the tests can use both
        // pointers unchecked.
        registerVeltrixResources();
        menu_ = platform::pm::findMenu(0, ID_POPUP_MENU);
        menuHelp_ = platform::pm::findHelpSubTable(0, ID_HELP_MENUS);
        ASSERT_NE(menu_, nullptr);
        ASSERT_NE(menuHelp_, nullptr);
    }
    const platform::pm::MenuTemplate* menu_ = nullptr;
    const platform::pm::HelpSubTable* menuHelp_ = nullptr;
};

TEST_F(ResourcesTest, EveryChoosableItemOfThePopupHasAnIdOfItsOwn) {
    std::map<USHORT, int> seen;
    int hints = 0;
    forEachItem(menu_->items, [&](const MenuTemplateItem& item) {
        // This leaves only the visitor, for this one item; the walk itself goes on.
        if (item.style & MIS_SEPARATOR) return;
        EXPECT_NE(item.id, 0) << item.text;
        EXPECT_FALSE(item.text.empty()) << item.id;
        if (item.style & MIS_STATIC) {
            ++hints; // the palette hints repeat in three submenus
            return;
        }
        // The count is raised before it is compared: a first use gives 1 and passes, a second
        // gives 2 and fails at the repeated item.
        EXPECT_EQ(++seen[item.id], 1) << "id " << item.id << " used twice";
        // Checked both ways: a submenu item must have children, and an item with children must
        // carry the submenu style.
        EXPECT_EQ((item.style & MIS_SUBMENU) != 0, !item.submenu.empty()) << item.id;
    });
    // Submenu headings are counted here along with the commands; separators and static hints are
    // not.
    EXPECT_EQ(seen.size(), 157u);
    EXPECT_EQ(hints, 7);
}

TEST_F(ResourcesTest, EveryMenuItemHasExactlyOneHelpPanelInTheMenuRange) {
    std::map<USHORT, USHORT> panelOf;
    std::set<USHORT> panelsUsed;
    // emplace keeps the first entry and reports false for a repeated item id, which is how a
    // duplicate shows.
    for (const auto& entry : menuHelp_->items) {
        EXPECT_TRUE(panelOf.emplace(entry.itemId, entry.panel).second)
            << "item " << entry.itemId << " listed twice";
        EXPECT_GE(entry.panel, 2102);
        EXPECT_LE(entry.panel, 2216);
        panelsUsed.insert(entry.panel);
    }
    // 2102 to 2216 inclusive is 115 numbers, so 115 different panels within those limits leave no
    // gap.
    EXPECT_EQ(panelsUsed.size(), 115u); // no panel of the range is left without an item
    forEachItem(menu_->items, [&](const MenuTemplateItem& item) {
        if (!(item.style & MIS_SEPARATOR)) {
            EXPECT_TRUE(panelOf.count(item.id)) << item.id;
        }
    });
    // A missing id would read as 0 through operator[] and fail the comparison.
    EXPECT_EQ(panelOf[430], 2177);
    EXPECT_EQ(panelOf[272], 2102);
    EXPECT_EQ(panelOf[273], 2103);
}

TEST_F(ResourcesTest, HelpTableNamesTheProgramsWindowsAndExistingSubTables) {
    const platform::pm::HelpTable* table = platform::pm::findHelpTable(0, ID_HELP_TABLE);
    ASSERT_NE(table, nullptr);
    std::map<USHORT, std::pair<USHORT, USHORT>> rows;
    for (const auto& e : table->entries) {
        rows[e.windowId] = {e.subTableId, e.extendedPanel};
        EXPECT_NE(platform::pm::findHelpSubTable(0, e.subTableId), nullptr) << e.subTableId;
    }
    EXPECT_EQ(rows, (std::map<USHORT, std::pair<USHORT, USHORT>>{
                        {256, {2000, 2101}}, {100, {2000, 2101}}, {200, {8000, 8001}}}));
    const auto* dialog = platform::pm::findHelpSubTable(0, ID_HELP_PROCLIST);
    ASSERT_EQ(dialog->items.size(), 4u);
    for (const auto& e : dialog->items) {
        EXPECT_GE(e.panel, 8002);
        EXPECT_LE(e.panel, 8005);
    }
}

TEST_F(ResourcesTest, AcceleratorsNameCommandsOfThePopup) {
    const platform::pm::AccelTable* table = platform::pm::findAccelTable(0, ID_MAIN_WINDOW);
    ASSERT_NE(table, nullptr);
    // One direction only: a menu item may lack an accelerator, but an accelerator must send an id
    // found in the menu.
    std::set<USHORT> ids;
    forEachItem(menu_->items, [&](const MenuTemplateItem& item) { ids.insert(item.id); });
    for (const ACCEL& a : table->entries)
        EXPECT_TRUE(ids.count(a.cmd)) << a.cmd;
}

TEST_F(ResourcesTest, EveryPanelTheProgramNamesIsInTheHelpSource) {
    std::ifstream in(VELTRIX_HELP_SOURCE);
    std::ostringstream text;
    text << in.rdbuf();
    const auto parsed = platform::pm::parseHelpSource(text.str());
    ASSERT_TRUE(parsed.library) << parsed.error;
    // A set, because panels recur: windows 256 and 100 both name 2101. The total is these 3, the
    // extended panels 2101 and 8001, the 115 menu panels and the 4 of the dialog: 124.
    std::set<USHORT> named = {0, 427, 7002}; // using help, keys help, first-start panel
    for (const auto& e : platform::pm::findHelpTable(0, ID_HELP_TABLE)->entries) {
        named.insert(e.extendedPanel);
        for (const auto& item : platform::pm::findHelpSubTable(0, e.subTableId)->items)
            named.insert(item.panel);
    }
    EXPECT_EQ(named.size(), 124u);
    for (USHORT panel : named) {
        const platform::pm::HelpPanel* p = parsed.library->find(panel);
        ASSERT_NE(p, nullptr) << "panel " << panel;
        EXPECT_FALSE(p->body.empty()) << "panel " << panel << " has no text";
    }
    // And no panel nobody can reach: any other is linked from one of them.
    for (const platform::pm::HelpPanel& p : parsed.library->panels) {
        // Reachability is one step deep: a panel linked only from another unnamed panel still
        // fails.
        if (named.count(p.id)) continue;
        const std::string link = "[[" + std::to_string(p.id);
        const bool linked = std::any_of(named.begin(), named.end(), [&](USHORT from) {
            // The result can be used unchecked because the loop above stops the test if a named
            // panel is missing.
            const auto& body = parsed.library->find(from)->body;
            return std::any_of(body.begin(), body.end(), [&](const std::string& line) {
                return line.find(link) != std::string::npos;
            });
        });
        EXPECT_TRUE(linked) << "panel " << p.id << " is named nowhere";
    }
}

// The keys panel lists what a keyboard user needs: the keys that open the
// menu and the keys of every dialog.
TEST_F(ResourcesTest, TheKeysPanelListsTheMenuAndDialogKeys) {
    std::ifstream in(VELTRIX_HELP_SOURCE);
    std::ostringstream text;
    text << in.rdbuf();
    const auto parsed = platform::pm::parseHelpSource(text.str());
    ASSERT_TRUE(parsed.library) << parsed.error;
    const platform::pm::HelpPanel* keys = parsed.library->find(427);
    ASSERT_NE(keys, nullptr);
    // The newline keeps paragraphs apart, so a key's name must stand whole within one of them.
    std::string body;
    for (const std::string& paragraph : keys->body)
        body += paragraph + "\n";
    // The search is for exact text, capitals included, and each missing key is reported by itself.
    for (const char* key : {"Shift+F10", "Menu key", "Tab and Shift+Tab", "Arrow keys",
                            "Alt with the underlined letter", "Space", "Enter", "Esc"})
        EXPECT_NE(body.find(key), std::string::npos) << key;
}

} // namespace
