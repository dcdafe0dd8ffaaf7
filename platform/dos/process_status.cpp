// The process status snapshot, the cheap counts and the module table.
#include "platform/dos/dos.h"

#include "platform/dos/services.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace {

// Module handles index every executable and shared object seen in a
// snapshot; they stay valid for the life of the program.
std::mutex moduleLock;
// Entries are only appended: removing or reordering them would make handles already given out name
// other paths. moduleLock guards this and the map below.
std::vector<std::string> modulePaths; // handle - 1 -> path
std::map<std::string, HMODULE> moduleHandles;

HMODULE moduleHandleOf(const std::string& path) {
    if (path.empty()) return NULLHANDLE;
    std::lock_guard<std::mutex> hold(moduleLock);
    // emplace tells whether the path is new. A new one gets the list's size after the append, so
    // the first handle is 1 and 0 stays free for "no module".
    auto [it, added] = moduleHandles.emplace(path, 0);
    if (added) {
        modulePaths.push_back(path);
        it->second = static_cast<HMODULE>(modulePaths.size());
    }
    return it->second;
}

// Does no bounds check: the offsets must come from the same sums that sized the buffer.
template <typename T>
void put(std::vector<BYTE>& buffer, std::size_t offset, const T& record) {
    std::memcpy(buffer.data() + offset, &record, sizeof record);
}

// Lays the processes out as proc_status.h describes; `withThreads` false
// leaves the thread records out (the records' thread counts stay).
APIRET buildSnapshot(const std::vector<platform::dos::ProcessFacts>& list, bool withThreads,
                     std::vector<BYTE>& buffer) {
    // This pass only measures. The loop further down must write exactly what is counted here, so a
    // change to one needs the same change in the other.
    std::size_t recordBytes = 0, moduleBytes = 0;
    for (const auto& p : list) {
        recordBytes += sizeof(ProcStatusProcess);
        if (withThreads) recordBytes += p.threads.size() * sizeof(ProcStatusThread);
        moduleBytes += p.modules.size() * sizeof(ULONG);
    }
    // One process with two threads and three modules: the header takes 8 bytes and the global
    // record 16, so records start at 24. They take 56 + 2*28 = 112, the end record is at 136, the
    // module list at 192, and the total is 204.
    const std::size_t globalAt = sizeof(ProcStatusHeader);
    const std::size_t firstAt = globalAt + sizeof(ProcStatusGlobal);
    // A zeroed record after the last thread ends the walk, whole-record
    // readers included.
    const std::size_t endAt = firstAt + recordBytes;
    std::size_t total = endAt + sizeof(ProcStatusProcess) + moduleBytes;
    // Offsets are stored in 32 bits, so a larger buffer could not be addressed.
    if (total > 0xFFFFFFF0u) return ERROR_BUFFER_OVERFLOW;
    // The zero fill is also what writes the end record: type 0 is neither a process nor a thread.
    buffer.assign(total, 0);

    put(buffer, 0, ProcStatusHeader{static_cast<ULONG>(globalAt), static_cast<ULONG>(firstAt)});
    // Two cursors advance side by side, one through the records and one through the module lists.
    std::size_t at = firstAt, modulesAt = endAt + sizeof(ProcStatusProcess);
    ULONG threads = 0;
    for (const auto& p : list) {
        ProcStatusProcess r{};
        r.recordType = kProcessRecord;
        r.firstThread = static_cast<ULONG>(at + sizeof r);
        r.pid = p.pid;
        r.parentPid = p.parentPid;
        r.processType = p.type;
        r.status = p.status;
        r.screenGroup = p.session;
        r.moduleHandle = moduleHandleOf(p.executable);
        // Without threads the list is empty and the backend's own count is the only source.
        r.threadCount = withThreads ? static_cast<ULONG>(p.threads.size()) : p.threadCount;
        r.moduleCount = static_cast<ULONG>(p.modules.size());
        r.sharedMemCount = p.sharedMemCount;
        // Has to be set before the loop below moves modulesAt past this process's handles.
        r.moduleList = p.modules.empty() ? 0 : static_cast<ULONG>(modulesAt);
        r.startTime = static_cast<ULONG>(p.startTicks);
        for (const auto& m : p.modules) {
            put(buffer, modulesAt, static_cast<ULONG>(moduleHandleOf(m)));
            modulesAt += sizeof(ULONG);
        }
        put(buffer, at, r);
        at += sizeof r;
        if (withThreads) {
            for (const auto& t : p.threads) {
                ProcStatusThread tr{};
                tr.recordType = kThreadRecord;
                tr.tid = t.tid;
                tr.priority = t.priority;
                tr.systemTime = t.systemMs;
                tr.userTime = t.userMs;
                tr.state = t.state;
                put(buffer, at, tr);
                at += sizeof tr;
            }
        }
        threads += r.threadCount;
    }
    // Written last because the thread total is known only after the loop.
    put(buffer, globalAt, ProcStatusGlobal{threads, static_cast<ULONG>(list.size()), {0, 0}});
    return NO_ERROR;
}

} // namespace

APIRET DosQProcStatus(std::vector<BYTE>& buffer) {
    return DosQProcStatus(buffer, PS_EVERYTHING);
}

APIRET DosQProcStatus(std::vector<BYTE>& buffer, ULONG content) {
    if (content != PS_EVERYTHING && content != PS_PROCESSES) return ERROR_INVALID_PARAMETER;
    std::vector<platform::dos::ProcessFacts> list;
    const APIRET rc = content == PS_PROCESSES ? platform::dos::processes().listProcesses(list)
                                              : platform::dos::processes().list(list);
    // Cleared on a backend error too, so the caller cannot mistake an older snapshot for a new
    // one.
    buffer.clear();
    if (rc != NO_ERROR) return rc;
    return buildSnapshot(list, content == PS_EVERYTHING, buffer);
}

APIRET DosQueryProcessCounts(ULONG* pcProcesses, ULONG* pcThreads) {
    if (!pcProcesses || !pcThreads) return ERROR_INVALID_PARAMETER;
    ULONG p = 0, t = 0;
    APIRET rc = platform::dos::processes().count(p, t);
    *pcProcesses = rc == NO_ERROR ? p : 0;
    *pcThreads = rc == NO_ERROR ? t : 0;
    return rc;
}

APIRET DosQueryModuleName(HMODULE hmod, ULONG cbName, char* pch) {
    if (!pch || cbName == 0) return ERROR_INVALID_PARAMETER;
    pch[0] = '\0';
    std::string path;
    {
        // The path is copied under the lock, since another thread's snapshot may append and move
        // the strings.
        std::lock_guard<std::mutex> hold(moduleLock);
        if (hmod == 0 || hmod > modulePaths.size()) return ERROR_INVALID_HANDLE;
        path = modulePaths[hmod - 1];
    }
    // One byte is kept for the terminator. A path of 10 characters with cbName 8 yields 7
    // characters and ERROR_BAD_LENGTH.
    std::size_t n = std::min<std::size_t>(path.size(), cbName - 1);
    std::memcpy(pch, path.data(), n);
    pch[n] = '\0';
    return n == path.size() ? NO_ERROR : ERROR_BAD_LENGTH;
}

APIRET DosKillProcess(ULONG action, ULONG pid) {
    if (action != DKP_PROCESS) return ERROR_INVALID_PARAMETER;
    return platform::dos::processes().terminate(pid);
}

APIRET DosBeep(ULONG frequency, ULONG duration) {
    // The frequency is checked before the duration, so a bad one fails even when nothing would
    // sound.
    if (frequency < 37 || frequency > 32767) return ERROR_INVALID_FREQUENCY;
    if (duration == 0) return NO_ERROR;
    return platform::dos::sound().tone(frequency, duration);
}
