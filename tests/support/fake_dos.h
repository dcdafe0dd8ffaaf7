// Fakes of the control program's services for tests of the program above
// it (sampler, drive scan, process list, reports). Constructing a fake
// installs it; destroying it puts the real Linux backend back.
#pragma once

#include "platform/dos/dos.h"
#include "platform/dos/services.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace fakes {

// One drive as the fake file system answers for it. Sizes are in units of
// unitBytes, as statvfs gives them.
struct FakeDrive {
    std::string fsType = "ext4"; // "iso9660" answers as "cdfs"; "nfs4" ... as you like
    bool remote = false;
    std::string source = "/dev/fake";
    bool removable = false;
    std::uint64_t unitBytes = 4096;
    std::uint64_t totalUnits = 0;
    std::uint64_t freeUnits = 0;
    std::string label;
    ULONG serial = 0;
    // Errors to answer instead (ERROR_NOT_READY, ERROR_DISK_CHANGE, ...).
    APIRET attachError = NO_ERROR;
    APIRET spaceError = NO_ERROR;
    APIRET labelError = NO_ERROR;
    APIRET removableError = NO_ERROR;
};

// How often each query reached a drive.
struct DriveCalls {
    int attach = 0;
    int space = 0;
    int label = 0;
    int removable = 0;
};

class FakeFileSystem final : public platform::dos::FileSystem {
  public:
    FakeFileSystem();
    ~FakeFileSystem() override;
    FakeFileSystem(const FakeFileSystem&) = delete;
    FakeFileSystem& operator=(const FakeFileSystem&) = delete;

    // The drive of that letter, created (with defaults) when missing.
    FakeDrive& drive(char letter);
    void removeDrive(char letter);
    // Files by drive path, matched ignoring case ("C:\OS2\SYSTEM\SWAPPER.DAT").
    void setFile(const std::string& dosPath, std::uint64_t size);
    void setDirectory(const std::string& dosPath);
    void removeFile(const std::string& dosPath);
    // An error for every look-up of that path (ERROR_NOT_READY, ...).
    void failFile(const std::string& dosPath, APIRET error);

    const DriveCalls& calls(char letter);
    int findCalls() const { return findCalls_; }
    void resetCalls();

    bool hasDrive(int drive) override { return find(drive) != nullptr; }
    APIRET findFile(std::string_view path, bool wantDirectories,
                    platform::dos::FileFacts& out) override;
    APIRET queryAttach(int drive, platform::dos::AttachFacts& out) override;
    APIRET querySpace(int drive, platform::dos::SpaceFacts& out) override;
    APIRET queryLabel(int drive, platform::dos::LabelFacts& out) override;
    APIRET queryRemovable(int drive, bool& removable) override;

  private:
    struct Entry {
        std::uint64_t size = 0;
        bool directory = false;
        APIRET error = NO_ERROR;
        std::string name;
    };
    FakeDrive* find(int drive);
    std::map<int, FakeDrive> drives_;
    std::map<int, DriveCalls> calls_;
    std::map<std::string, Entry> files_; // upper-cased, '\' separated
    int findCalls_ = 0;
};

// A process table given by the test. count() answers the number of entries
// and their threads unless countOverride is set.
class FakeProcesses final : public platform::dos::Processes {
  public:
    FakeProcesses();
    ~FakeProcesses() override;
    FakeProcesses(const FakeProcesses&) = delete;
    FakeProcesses& operator=(const FakeProcesses&) = delete;

    // Adds a process with that many threads (tids pid, pid+1, ...).
    platform::dos::ProcessFacts& add(ULONG pid, const std::string& executable, int threads = 1);

    std::vector<platform::dos::ProcessFacts> table;
    bool countOverride = false;
    ULONG processCount = 0;
    ULONG threadCount = 0;
    APIRET error = NO_ERROR;
    int countCalls = 0;
    int listCalls = 0;
    std::vector<ULONG> terminated; // pids asked to end, in order
    // Holds: a hold names a process by pid and start time (startTicks, low
    // 32 bits), as the real one does. A process taken out of the table, or
    // replaced by one with another start time, has ended for its holds.
    std::map<ULONG, APIRET> refused; // pids whose end is refused, and how
    std::vector<ULONG> signalled;    // held processes asked to end, in order
    int holdsTaken = 0;
    int holdsReleased = 0;
    // Holds taken and not released.
    int holdsOpen() const { return static_cast<int>(held_.size()); }

    APIRET count(ULONG& processes, ULONG& threads) override;
    APIRET list(std::vector<platform::dos::ProcessFacts>& out) override;
    APIRET listProcesses(std::vector<platform::dos::ProcessFacts>& out) override;
    // Records the pid; one not in the table answers ERROR_INVALID_PROCID.
    APIRET terminate(ULONG pid) override;
    APIRET holdProcess(ULONG pid, ULONG startTime, int& handle) override;
    APIRET signalHeld(int handle) override;
    void releaseHeld(int handle) override;

  private:
    bool running(ULONG pid, ULONG startTime) const;
    std::map<int, std::pair<ULONG, ULONG>> held_; // handle -> pid, start time
    int nextHandle_ = 100;
};

// Records tones instead of sounding them.
class RecordingSound final : public platform::dos::Sound {
  public:
    struct Tone {
        ULONG frequency;
        ULONG durationMs;
        bool operator==(const Tone&) const = default;
    };
    RecordingSound();
    ~RecordingSound() override;
    RecordingSound(const RecordingSound&) = delete;
    RecordingSound& operator=(const RecordingSound&) = delete;

    std::vector<Tone> tones;
    APIRET result = NO_ERROR;

    APIRET tone(ULONG frequency, ULONG durationMs) override;
};

} // namespace fakes
