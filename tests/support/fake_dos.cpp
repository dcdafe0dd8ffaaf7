/*
 * Answers the program's file, drive, process and sound requests from tables that a test fills in.
 * Each fake registers itself in its constructor and passes null in its destructor, so destroying
 * an inner fake does not bring back an outer one of the same kind. Paths become map keys through
 * keyOf and drive letters become numbers from 1, which lets the test's setters and the program's
 * queries meet on the same entries. Queries are counted before they can fail, so the counters
 * include unsuccessful ones.
 */
#include "tests/support/fake_dos.h"

#include <cassert>
#include <cctype>
#include <fnmatch.h>

namespace fakes {

namespace {

// Upper case with '\' separators, so any spelling of a path finds its entry.
std::string keyOf(std::string_view path) {
    // Example: "c:/os2//system/" becomes "C:\OS2\SYSTEM". The slashes turn round, the doubled one
    // is dropped, and the trailing one is popped below.
    std::string k;
    for (char c : path) {
        if (c == '/') c = '\\';
        if (c == '\\' && !k.empty() && k.back() == '\\') continue;
        k += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    // Stopping at three characters keeps the root "C:\" whole, because "C:" would be a different
    // key.
    while (k.size() > 3 && k.back() == '\\')
        k.pop_back();
    return k;
}

int driveNumber(char letter) {
    // 'c' and 'C' both give 3, the numbering used for the keys of drives_ and calls_.
    int d = std::toupper(static_cast<unsigned char>(letter)) - 'A' + 1;
    assert(d >= 1 && d <= 26 && "a drive letter is A to Z");
    return d;
}

std::string lastComponent(const std::string& path) {
    auto sep = path.find_last_of("\\/");
    return sep == std::string::npos ? path : path.substr(sep + 1);
}

} // namespace

FakeFileSystem::FakeFileSystem() {
    platform::dos::setFileSystem(this);
}
FakeFileSystem::~FakeFileSystem() {
    platform::dos::setFileSystem(nullptr);
}

FakeDrive& FakeFileSystem::drive(char letter) {
    // The reference stays good while other drives are added, as map nodes do not move; removeDrive
    // ends it.
    return drives_[driveNumber(letter)];
}
void FakeFileSystem::removeDrive(char letter) {
    drives_.erase(driveNumber(letter));
}

void FakeFileSystem::setFile(const std::string& dosPath, std::uint64_t size) {
    // Replaces the whole entry, including an error set earlier by failFile. The name keeps the
    // test's own spelling, while the key is upper case.
    files_[keyOf(dosPath)] = Entry{size, false, NO_ERROR, lastComponent(dosPath)};
}
void FakeFileSystem::setDirectory(const std::string& dosPath) {
    files_[keyOf(dosPath)] = Entry{0, true, NO_ERROR, lastComponent(dosPath)};
}
void FakeFileSystem::removeFile(const std::string& dosPath) {
    files_.erase(keyOf(dosPath));
}
void FakeFileSystem::failFile(const std::string& dosPath, APIRET error) {
    files_[keyOf(dosPath)] = Entry{0, false, error, lastComponent(dosPath)};
}

const DriveCalls& FakeFileSystem::calls(char letter) {
    // Indexing creates a zeroed record for a drive never queried, so there is always something to
    // refer to. resetCalls destroys the records, so a reference must not be kept across it.
    return calls_[driveNumber(letter)];
}
void FakeFileSystem::resetCalls() {
    calls_.clear();
    findCalls_ = 0;
}

FakeDrive* FakeFileSystem::find(int drive) {
    auto it = drives_.find(drive);
    return it == drives_.end() ? nullptr : &it->second;
}

APIRET FakeFileSystem::findFile(std::string_view path, bool wantDirectories,
                                platform::dos::FileFacts& out) {
    ++findCalls_;
    std::string key = keyOf(path);
    // A path without a drive letter skips this check and is simply looked up among the keys.
    if (key.size() >= 2 && key[1] == ':' && !find(key[0] - 'A' + 1)) return ERROR_INVALID_DRIVE;
    bool pattern = lastComponent(key).find_first_of("*?") != std::string::npos;
    for (const auto& [k, e] : files_) {
        // The key is full of '\' separators, which fnmatch would take as escapes without
        // FNM_NOESCAPE. Entries are tried in key order and the first acceptable one is the answer.
        bool hit = pattern ? fnmatch(key.c_str(), k.c_str(), FNM_NOESCAPE) == 0 : k == key;
        if (!hit) continue;
        // Tested before the directory filter, so a failing entry that matches a pattern ends the
        // search with its error.
        if (e.error != NO_ERROR) return e.error;
        // A pattern passes over an unwanted directory and goes on looking; an exact name has no
        // other candidate and is not found.
        if (e.directory && !wantDirectories) {
            if (pattern) continue;
            return ERROR_FILE_NOT_FOUND;
        }
        out = platform::dos::FileFacts{};
        out.name = e.name;
        out.size = e.size;
        // Rounds up to whole 4096-byte blocks: 0 stays 0, 1 gives 4096 and 4097 gives 8192.
        out.allocated = (e.size + 4095) / 4096 * 4096;
        out.directory = e.directory;
        return NO_ERROR;
    }
    return pattern ? ERROR_NO_MORE_FILES : ERROR_FILE_NOT_FOUND;
}

APIRET FakeFileSystem::queryAttach(int drive, platform::dos::AttachFacts& out) {
    ++calls_[drive].attach;
    FakeDrive* d = find(drive);
    if (!d) return ERROR_INVALID_DRIVE;
    // On an error the output is left untouched, here and in the other drive queries.
    if (d->attachError) return d->attachError;
    out.fsType = d->fsType;
    out.remote = d->remote;
    out.source = d->source;
    return NO_ERROR;
}

APIRET FakeFileSystem::querySpace(int drive, platform::dos::SpaceFacts& out) {
    ++calls_[drive].space;
    FakeDrive* d = find(drive);
    if (!d) return ERROR_INVALID_DRIVE;
    if (d->spaceError) return d->spaceError;
    out.unitBytes = d->unitBytes;
    out.totalUnits = d->totalUnits;
    out.freeUnits = d->freeUnits;
    return NO_ERROR;
}

APIRET FakeFileSystem::queryLabel(int drive, platform::dos::LabelFacts& out) {
    ++calls_[drive].label;
    FakeDrive* d = find(drive);
    if (!d) return ERROR_INVALID_DRIVE;
    if (d->labelError) return d->labelError;
    out.label = d->label;
    out.serial = d->serial;
    return NO_ERROR;
}

APIRET FakeFileSystem::queryRemovable(int drive, bool& removable) {
    ++calls_[drive].removable;
    FakeDrive* d = find(drive);
    if (!d) return ERROR_INVALID_DRIVE;
    if (d->removableError) return d->removableError;
    removable = d->removable;
    return NO_ERROR;
}

FakeProcesses::FakeProcesses() {
    platform::dos::setProcesses(this);
}
FakeProcesses::~FakeProcesses() {
    platform::dos::setProcesses(nullptr);
}

platform::dos::ProcessFacts& FakeProcesses::add(ULONG pid, const std::string& executable,
                                                int threads) {
    platform::dos::ProcessFacts p;
    p.pid = pid;
    p.parentPid = 1;
    p.type = 4;
    // A start time of its own, so that a hold that lost it would show.
    p.startTicks = 1000 + pid;
    p.executable = executable;
    for (int i = 0; i < threads; ++i) {
        platform::dos::ThreadFacts t;
        t.tid = pid + static_cast<ULONG>(i);
        t.priority = 20;
        t.state = 2;
        p.threads.push_back(t);
    }
    // The reference returned below points into the vector, so a later add may leave it dangling.
    // Finish adjusting one process before adding the next.
    table.push_back(std::move(p));
    return table.back();
}

APIRET FakeProcesses::count(ULONG& processes, ULONG& threads) {
    ++countCalls;
    if (error) return error;
    if (countOverride) {
        processes = processCount;
        threads = threadCount;
        return NO_ERROR;
    }
    processes = static_cast<ULONG>(table.size());
    threads = 0;
    for (const auto& p : table)
        threads += static_cast<ULONG>(p.threads.size());
    return NO_ERROR;
}

APIRET FakeProcesses::list(std::vector<platform::dos::ProcessFacts>& out) {
    ++listCalls;
    if (error) return error;
    out = table;
    return NO_ERROR;
}

APIRET FakeProcesses::terminate(ULONG pid) {
    // Only the request is recorded; the process stays in the table until the test removes it.
    terminated.push_back(pid);
    for (const auto& p : table)
        if (p.pid == pid) return NO_ERROR;
    return ERROR_INVALID_PROCID;
}

APIRET FakeProcesses::listProcesses(std::vector<platform::dos::ProcessFacts>& out) {
    ++listCalls;
    if (error) return error;
    out = table;
    for (auto& p : out) {
        // The count must be taken before the threads are cleared. Only the copy in out is
        // stripped, so list still gives full details.
        p.threadCount = static_cast<ULONG>(p.threads.size());
        p.threads.clear();
        p.modules.clear();
        p.sharedMemCount = 0;
    }
    return NO_ERROR;
}

bool FakeProcesses::running(ULONG pid, ULONG startTime) const {
    for (const auto& p : table)
        if (p.pid == pid && static_cast<ULONG>(p.startTicks) == startTime) return true;
    return false;
}

APIRET FakeProcesses::holdProcess(ULONG pid, ULONG startTime, int& handle) {
    handle = -1;
    if (!running(pid, startTime)) return ERROR_INVALID_PROCID;
    // Numbers only go up, so a released handle is not handed out again and its late use is
    // noticed.
    handle = nextHandle_++;
    held_[handle] = {pid, startTime};
    ++holdsTaken;
    return NO_ERROR;
}

APIRET FakeProcesses::signalHeld(int handle) {
    auto it = held_.find(handle);
    assert(it != held_.end() && "a hold that was released, or never taken");
    if (it == held_.end()) return ERROR_INVALID_PROCID;
    const auto [pid, startTime] = it->second;
    // An ended process is reported as such even if its pid is also in refused. Only requests that
    // pass both checks reach signalled.
    if (!running(pid, startTime)) return ERROR_INVALID_PROCID;
    if (auto r = refused.find(pid); r != refused.end()) return r->second;
    signalled.push_back(pid);
    return NO_ERROR;
}

void FakeProcesses::releaseHeld(int handle) {
    // Releasing a handle twice, or one never given out, counts nothing.
    if (held_.erase(handle)) ++holdsReleased;
}

RecordingSound::RecordingSound() {
    platform::dos::setSound(this);
}
RecordingSound::~RecordingSound() {
    platform::dos::setSound(nullptr);
}

APIRET RecordingSound::tone(ULONG frequency, ULONG durationMs) {
    // The tone is recorded even when result is set to an error.
    tones.push_back({frequency, durationMs});
    return result;
}

} // namespace fakes
