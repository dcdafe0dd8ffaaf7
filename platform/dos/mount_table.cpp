/*
 * Keeps one snapshot of the mount table and replaces it when a poll on the open descriptor reports
 * a change. Callers share the snapshot by pointer, so one they still hold stays intact after a
 * newer one takes its place. A single lock covers the descriptor, the snapshot, the turn and the
 * counter.
 */
#include "platform/dos/mount_table.h"

#include "platform/turn.h"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <unistd.h>

namespace platform::drives {

namespace {

std::mutex tableLock;
int tableFd = -1;
std::shared_ptr<const MountSnapshot> table;
std::uint64_t checkedInTurn = 0;
unsigned long checks = 0;

std::string readWhole(int fd) {
    std::string text;
    // The descriptor stays open between reads, so without rewinding a second read would start
    // where the last one ended.
    if (lseek(fd, 0, SEEK_SET) < 0) return text;
    char chunk[16384];
    for (;;) {
        ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(chunk, static_cast<std::size_t>(n));
    }
    return text;
}

bool kernelReportsChange(int fd) {
    // The zero timeout at the poll makes this a question, never a wait.
    pollfd p{fd, POLLPRI, 0};
    int n;
    do
        n = poll(&p, 1, 0);
    while (n < 0 && errno == EINTR);
    return n > 0 && (p.revents & (POLLPRI | POLLERR));
}

} // namespace

std::shared_ptr<const MountSnapshot> currentMounts() {
    std::lock_guard<std::mutex> hold(tableLock);
    if (tableFd < 0) tableFd = open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    const std::uint64_t turn = platform::currentTurn();
    // Turn 0 never counts as already checked, so each call made then asks the kernel again.
    if (table && turn != 0 && turn == checkedInTurn) return table;
    checkedInTurn = turn;
    ++checks;
    if (table && (tableFd < 0 || !kernelReportsChange(tableFd))) return table;
    auto next = std::make_shared<MountSnapshot>();
    next->generation = table ? table->generation + 1 : 1;
    if (tableFd >= 0) next->mounts = parseMountInfo(readWhole(tableFd));
    table = std::move(next);
    return table;
}

unsigned long mountTableChecks() {
    std::lock_guard<std::mutex> hold(tableLock);
    return checks;
}

} // namespace platform::drives
