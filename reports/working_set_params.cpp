/*
 * Holds the parts of the working-set parameters dialog that need no window. A process status
 * snapshot becomes a list of entries, the index chosen in that list becomes the process id and
 * name in WsParams, and the text of a spin button becomes a number within its limits.
 */
#include "reports/working_set_params.h"

#include "platform/dos/proc_status.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

std::vector<WsProcessEntry>
WorkingSetParams_ProcessList(const std::vector<BYTE>& snapshot,
                             const std::function<std::string(ULONG)>& moduleName) {
    std::vector<WsProcessEntry> list{{0, kWsEntireSystem}};
    const auto* header = procStatusAt<ProcStatusHeader>(snapshot, 0);
    if (!header) return list;
    ULONG at = header->firstProcess;
    // Entry 0 counts towards the limit, so at most 999 processes are added.
    while (list.size() < kWsProcessTableSize) {
        const auto* p = procStatusAt<ProcStatusProcess>(snapshot, at);
        if (!p || p->recordType != kProcessRecord) break;
        std::string text = p->moduleHandle != 0 ? moduleName(p->moduleHandle) : std::string();
        if (text.size() > kWsEntryTextMax) text.resize(kWsEntryTextMax);
        list.push_back({p->pid, std::move(text)});
        // The next process follows its threads.
        ULONG next = p->firstThread;
        // Steps over the thread records, leaving `next` at the first offset behind them.
        while (const auto* t = procStatusAt<ProcStatusThread>(snapshot, next)) {
            if (t->recordType != kThreadRecord) break;
            next += sizeof(ProcStatusThread);
        }
        // Without this check a link backwards or to itself would repeat entries until the table is
        // full.
        if (next <= at) break; // a link that does not go forward
        at = next;
    }
    return list;
}

// Needs min <= max. With limits 1 and 65, "70" gives 65, "12 s" gives 12, and "-5" or "abc" counts
// as 0 and gives 1.
ULONG WorkingSetParams_SpinValue(const std::string& text, ULONG min, ULONG max) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    unsigned long long value = 0;
    // Capped after each digit, so a long row of digits cannot wrap round to a small number.
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        value = std::min<unsigned long long>(value * 10 + static_cast<unsigned>(text[i] - '0'),
                                             0xFFFFFFFFull);
    if (negative) value = 0;
    return static_cast<ULONG>(std::clamp<unsigned long long>(value, min, max));
}

std::string WorkingSetParams_Select(WsParams& params, const std::vector<WsProcessEntry>& list,
                                    LONG index) {
    // The sign is tested first, because a negative index would turn into a huge one in the cast.
    if (index >= 0 && static_cast<std::size_t>(index) < list.size()) {
        const WsProcessEntry& e = list[static_cast<std::size_t>(index)];
        params.pid = e.pid;
        params.processName = e.text.substr(0, kWsProcessNameMax);
    }
    // When the index was rejected, this shows the process id kept from before.
    char text[32];
    std::snprintf(text, sizeof text, "Pid=%u", params.pid);
    return text;
}
