// A memory reader that answers from a script of processes and counters and
// writes down every file it was asked for, per process and in order.
#pragma once

#include "platform/dos/memory_reader.h"

#include <map>
#include <string>
#include <vector>

namespace theseus0_test {

namespace mem = platform::memory;
using mem::ReadStatus;

constexpr std::uint64_t KiB = 1024;
constexpr std::uint64_t MiB = 1024 * KiB;
constexpr std::uint64_t kPage = 4096;

// What the reader answers for one process, with a separate status for each kind of request so that
// a test can let one fail alone. rollupStatus also answers for the mappings.
struct ScriptedProcess {
    mem::ProcStat stat;
    ReadStatus statStatus = ReadStatus::ok;
    mem::MappingCounts rollup;
    ReadStatus rollupStatus = ReadStatus::ok;
    mem::MappingSplit split;
    ReadStatus clearStatus = ReadStatus::ok;
};

// Counters with every field present; pss defaults to rss (nothing shared).
inline mem::MappingCounts counts(std::uint64_t rss, std::uint64_t referenced,
                                 std::uint64_t privateBytes = 0, std::uint64_t shared = 0,
                                 std::uint64_t pss = ~0ull) {
    mem::MappingCounts c;
    c.rss = rss;
    c.referenced = referenced;
    // All ones stands for "not given", so that a test can still ask for a pss of 0.
    c.pss = pss == ~0ull ? rss : pss;
    // A quarter is clean and the rest dirty. The second part is found by subtraction so that
    // rounding loses nothing: 10 private bytes become 2 and 8, and 5 shared bytes below become 2
    // and 3.
    c.privateClean = privateBytes / 4;
    c.privateDirty = privateBytes - privateBytes / 4;
    c.sharedClean = shared / 2;
    c.sharedDirty = shared - shared / 2;
    c.present = 0x7F;
    return c;
}

class ScriptedReader final : public mem::MemoryReader {
  public:
    // These three decide what the offers functions answer; a false one makes the component's
    // initialisation fail.
    bool hasMemInfo = true;
    bool hasRollup = true;
    bool hasClearRefs = true;
    ReadStatus memInfoStatus = ReadStatus::ok;
    mem::MemInfo memInfo;
    ReadStatus swapsStatus = ReadStatus::ok;
    std::vector<mem::SwapArea> swaps;
    // Ordered by pid, so listProcesses answers in ascending order and the call log can be
    // predicted.
    std::map<ULONG, ScriptedProcess> processes;

    // What was asked, per process: reads of any of its files and clears.
    std::map<ULONG, int> reads;
    std::map<ULONG, int> clears;
    std::vector<std::string> calls; // "rollup 30", "clear 30", "smaps 30", "stat 30"

    // Creates the process on first use and keeps stat.pid equal to the map's key. The reference
    // stays valid while other processes are added.
    ScriptedProcess& process(ULONG pid) {
        ScriptedProcess& p = processes[pid];
        p.stat.pid = pid;
        return p;
    }
    // Clears the log but leaves the script, so a test can look at one step by itself.
    void forget() {
        reads.clear();
        clears.clear();
        calls.clear();
    }

    bool offersMemInfo() override { return hasMemInfo; }
    bool offersRollup() override { return hasRollup; }
    bool offersClearRefs() override { return hasClearRefs; }
    // A fixed answer that isn't logged, since it concerns no scripted process.
    ReadStatus readOwnRollup(mem::MappingCounts& out) override {
        out = counts(100 * KiB, 50 * KiB);
        return ReadStatus::ok;
    }
    ReadStatus readMemInfo(mem::MemInfo& out) override {
        // The values are handed over even when the status is a failure, here and in the other
        // reads, so code that ignores the status shows up by using them.
        out = memInfo;
        return memInfoStatus;
    }
    ReadStatus readSwaps(std::vector<mem::SwapArea>& out) override {
        out = swaps;
        return swapsStatus;
    }
    ReadStatus listProcesses(std::vector<ULONG>& out) override {
        out.clear();
        for (const auto& [pid, p] : processes)
            out.push_back(pid);
        return ReadStatus::ok;
    }
    ReadStatus readStat(ULONG pid, mem::ProcStat& out) override {
        // Noted before the lookup, so that requests for unknown pids are logged as well.
        note("stat", pid);
        auto* p = find(pid);
        if (!p) return ReadStatus::gone;
        out = p->stat;
        return p->statStatus;
    }
    ReadStatus readRollup(ULONG pid, mem::MappingCounts& out) override {
        note("rollup", pid);
        auto* p = find(pid);
        if (!p) return ReadStatus::gone;
        out = p->rollup;
        return p->rollupStatus;
    }
    ReadStatus readMappings(ULONG pid, mem::MappingSplit& out) override {
        note("smaps", pid);
        auto* p = find(pid);
        if (!p) return ReadStatus::gone;
        out = p->split;
        // Shares its status with the rollup: a process is readable through both or through
        // neither.
        return p->rollupStatus;
    }
    ReadStatus clearReferenced(ULONG pid) override {
        // Logged apart from the reads. The scripted referenced count doesn't change, so a test
        // sets the next interval's value itself.
        calls.push_back("clear " + std::to_string(pid));
        ++clears[pid];
        auto* p = find(pid);
        if (!p) return ReadStatus::gone;
        return p->clearStatus;
    }

  private:
    void note(const char* what, ULONG pid) {
        calls.push_back(std::string(what) + " " + std::to_string(pid));
        ++reads[pid];
    }
    ScriptedProcess* find(ULONG pid) {
        auto it = processes.find(pid);
        return it == processes.end() ? nullptr : &it->second;
    }
};

} // namespace theseus0_test
