// The process status snapshot that DosQProcStatus fills.
//
// One byte buffer holding, in this order: the header, the global record,
// every process record each followed directly by its thread records, a
// zero-filled end record, then the module handle lists. Links inside the
// buffer are byte offsets from its start (a 64-bit address would not fit
// the 32-bit fields). Process, thread and module ids are carried 32 bits
// wide: Linux ids exceed 16 bits, and a cut id names another process.
//
// Traversal: start at header.firstProcess. A process record's threads start
// at firstThread, one every sizeof(ProcStatusThread) bytes while recordType
// is kThreadRecord; the record after them is the next process when its
// recordType is kProcessRecord, anything else ends the list. A process
// without threads is followed directly, at firstThread, by the next record.
#pragma once

#include "platform/base_types.h"

#include <cstddef>
#include <vector>

constexpr ULONG kProcessRecord = 1;
constexpr ULONG kThreadRecord = 0x100;

struct ProcStatusHeader {
    ULONG globalRecord; // offset of the ProcStatusGlobal record
    ULONG firstProcess; // offset of the first ProcStatusProcess record
};

struct ProcStatusGlobal {
    ULONG threadCount;  // threads in the system (= thread records, unless PS_PROCESSES left them out)
    ULONG processCount; // process records in the buffer
    ULONG reserved[2];
};

struct ProcStatusProcess {
    ULONG recordType;  // kProcessRecord
    ULONG firstThread; // offset of this process's first thread record
    ULONG pid;
    ULONG parentPid;
    ULONG processType;    // 2 with a controlling terminal, 4 detached
    ULONG status;         // 0x40 | 0x04 while the process is dying (zombie)
    ULONG screenGroup;    // session id
    ULONG moduleHandle;   // the executable; 0 when it cannot be read (kernel threads)
    ULONG threadCount;    // its threads (the thread records that follow, unless left out)
    ULONG sem16Count;     // always 0: Linux has no such semaphores
    ULONG moduleCount;    // entries of moduleList
    ULONG sharedMemCount; // shared memory mappings
    ULONG moduleList;     // offset of moduleCount ULONG module handles
    // When it started (clock ticks since boot, the low 32 bits): with pid
    // it names the process itself (platform/dos/process_hold.h).
    ULONG startTime;
};

struct ProcStatusThread {
    ULONG recordType; // kThreadRecord
    ULONG tid;
    ULONG reserved;
    // The kernel's priority as a signed number: 20 + nice (0..39) for
    // ordinary threads, -2..-100 for real-time ones; lower runs first.
    ULONG priority;
    ULONG systemTime; // milliseconds in the kernel
    ULONG userTime;   // milliseconds in user code
    UCHAR state;      // 1 ready to run, 2 blocked, 5 running, 9 frozen (stopped), 0 other
    UCHAR reserved2[3];
};

static_assert(sizeof(ProcStatusThread) == 28, "thread records are 28 bytes apart");
static_assert(sizeof(ProcStatusProcess) == 56);

// The record of type T at offset, or nullptr when it would not lie wholly
// inside the buffer (or is misaligned): a reader can never run off the end.
template <typename T>
const T* procStatusAt(const std::vector<BYTE>& buffer, ULONG offset) {
    if (offset % alignof(T) != 0 || buffer.size() < sizeof(T) || offset > buffer.size() - sizeof(T))
        return nullptr;
    return reinterpret_cast<const T*>(buffer.data() + offset);
}
