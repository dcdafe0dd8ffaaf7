// The control program's services by concern, each an interface with a real
// Linux backend (the default) and fakes that a test installs by name
// (tests/support). The Dos* functions do the platform's bookkeeping
// (handles, records, limits) and ask these for the facts.
#pragma once

#include "platform/base_types.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace platform::dos {

// --- Files and drives ------------------------------------------------------

struct FileFacts {
    std::string name; // the name as stored on disk
    std::uint64_t size = 0;
    std::uint64_t allocated = 0;
    std::time_t modified = 0;
    bool directory = false;
    bool readOnly = false;
    bool hidden = false;
};

struct AttachFacts {
    bool remote = false;
    std::string fsType; // kernel type ("ext4", "iso9660", "nfs4", "fuse.sshfs")
    std::string source; // device or share
};

struct SpaceFacts {
    std::uint64_t unitBytes = 0; // statvfs f_frsize
    std::uint64_t totalUnits = 0;
    std::uint64_t freeUnits = 0; // free for an ordinary user (f_bavail)
};

struct LabelFacts {
    std::string label; // as the file system has it, maybe longer than 11
    ULONG serial = 0;
};

// Drive numbers are 1 (A) .. 26 (Z). Every call answers within a bounded
// time; NO_ERROR or one of the ERROR_* codes of dos.h.
class FileSystem {
  public:
    virtual ~FileSystem() = default;
    // Whether the letter names a drive at all (opening it for device
    // control succeeds).
    virtual bool hasDrive(int drive) = 0;
    // The first entry a drive path or Linux path names; '*' and '?' may
    // stand in the last component. Directories count only when
    // wantDirectories.
    virtual APIRET findFile(std::string_view path, bool wantDirectories, FileFacts& out) = 0;
    virtual APIRET queryAttach(int drive, AttachFacts& out) = 0;
    virtual APIRET querySpace(int drive, SpaceFacts& out) = 0;
    virtual APIRET queryLabel(int drive, LabelFacts& out) = 0;
    virtual APIRET queryRemovable(int drive, bool& removable) = 0;
};

// --- Processes -------------------------------------------------------------

struct ThreadFacts {
    ULONG tid = 0;
    ULONG priority = 0;
    ULONG systemMs = 0;
    ULONG userMs = 0;
    UCHAR state = 0; // as ProcStatusThread::state
};

struct ProcessFacts {
    ULONG pid = 0;
    ULONG parentPid = 0;
    ULONG type = 0;   // as ProcStatusProcess::processType
    ULONG status = 0; // as ProcStatusProcess::status
    ULONG session = 0;
    ULONG sharedMemCount = 0;
    // When it started, in clock ticks since boot: with the pid it names the
    // process itself, where a pid alone may be given to another later.
    std::uint64_t startTicks = 0;
    // Its threads; listProcesses counts them without listing them.
    ULONG threadCount = 0;
    std::string executable;           // empty when unknown
    std::vector<std::string> modules; // shared objects mapped, first use order
    std::vector<ThreadFacts> threads;
};

class Processes {
  public:
    virtual ~Processes() = default;
    // Cheap: called every second.
    virtual APIRET count(ULONG& processes, ULONG& threads) = 0;
    // Every process with its threads; one that ends while it is read is
    // left out or listed as far as it was read.
    virtual APIRET list(std::vector<ProcessFacts>& out) = 0;
    // Every process as list() gives it, but without its threads, modules
    // and shared memory (threadCount still counts its threads): what a look
    // at who runs needs, at a small file and a link per process.
    virtual APIRET listProcesses(std::vector<ProcessFacts>& out) = 0;
    // Asks the process to end (SIGTERM).
    virtual APIRET terminate(ULONG pid) = 0;

    // A handle on the process with that id that started at that time (the
    // low 32 bits of startTicks), as long as it runs; ERROR_INVALID_PROCID
    // when no such process runs now (it ended, and its id may be another's).
    virtual APIRET holdProcess(ULONG pid, ULONG startTime, int& handle) = 0;
    // Asks the process of a handle to end (SIGTERM), never another that
    // took its id: ERROR_INVALID_PROCID when it has ended meanwhile,
    // ERROR_ACCESS_DENIED when it is not ours to end.
    virtual APIRET signalHeld(int handle) = 0;
    virtual void releaseHeld(int handle) = 0;
};

// --- Sound -----------------------------------------------------------------

class Sound {
  public:
    virtual ~Sound() = default;
    // Sounds the tone and returns when it is over (or could not be played).
    virtual APIRET tone(ULONG frequency, ULONG durationMs) = 0;
};

// The services in use, and their replacement by tests (nullptr restores
// the real backend). Replacements are not owned.
FileSystem& fileSystem();
void setFileSystem(FileSystem* replacement);
Processes& processes();
void setProcesses(Processes* replacement);
Sound& sound();
void setSound(Sound* replacement);

} // namespace platform::dos
