// A FUSE file system whose server stops answering after the handshake, as a
// dead network share does: every call on the mount (statfs, lookup, ...) is
// taken by the server and never answered, so the caller waits in the kernel,
// beyond the reach of signals. Ending this program (SIGTERM) ends the
// connection and frees every caller with an error.
//
//   hung_fuse <mount point>      prints "ready" once mounted, then waits.
//
// Needs the right to mount (root); exits 77 without it.
#include <linux/fuse.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mount.h>
#include <unistd.h>
#include <vector>

namespace {

volatile std::sig_atomic_t stopping = 0;

void replyInit(int fd, const fuse_in_header& in, const fuse_init_in& init) {
    struct {
        fuse_out_header head;
        fuse_init_out body;
    } reply{};
    reply.body.major = FUSE_KERNEL_VERSION;
    reply.body.minor =
        init.minor < FUSE_KERNEL_MINOR_VERSION ? init.minor : FUSE_KERNEL_MINOR_VERSION;
    reply.body.max_readahead = init.max_readahead;
    reply.body.max_write = 4096;
    reply.body.max_background = 16;
    reply.body.congestion_threshold = 12;
    reply.body.time_gran = 1;
    reply.head.unique = in.unique;
    reply.head.len = sizeof reply;
    if (write(fd, &reply, sizeof reply) != static_cast<ssize_t>(sizeof reply))
        std::perror("hung_fuse: init reply");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: hung_fuse <mount point>\n");
        return 2;
    }
    const int fd = open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        std::perror("hung_fuse: /dev/fuse");
        return 77;
    }
    const std::string options = "fd=" + std::to_string(fd) +
                                ",rootmode=40000,user_id=" + std::to_string(getuid()) +
                                ",group_id=" + std::to_string(getgid()) + ",allow_other";
    if (mount("hungfs", argv[1], "fuse.hungfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
        std::perror("hung_fuse: mount");
        return 77;
    }
    struct sigaction sa {};
    sa.sa_handler = [](int) { stopping = 1; };
    sigaction(SIGTERM, &sa, nullptr); // no SA_RESTART: the read below returns
    sigaction(SIGINT, &sa, nullptr);

    std::printf("ready\n");
    std::fflush(stdout);
    std::vector<char> buffer(FUSE_MIN_READ_BUFFER + 65536);
    unsigned long taken = 0;
    while (!stopping) {
        const ssize_t n = read(fd, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == ENODEV) break; // unmounted
            std::perror("hung_fuse: read");
            break;
        }
        if (n < static_cast<ssize_t>(sizeof(fuse_in_header))) continue;
        fuse_in_header in;
        std::memcpy(&in, buffer.data(), sizeof in);
        if (in.opcode == FUSE_INIT) {
            fuse_init_in init{};
            std::memcpy(&init, buffer.data() + sizeof in,
                        std::min(sizeof init, static_cast<std::size_t>(n) - sizeof in));
            replyInit(fd, in, init);
        } else if (in.opcode == FUSE_DESTROY) {
            break;
        } else {
            // Taken and never answered.
            std::fprintf(stderr, "hung_fuse: holding request %lu (opcode %u)\n", ++taken,
                         in.opcode);
        }
    }
    // Closing the device ends the connection: every waiting caller gets an
    // error. The mount point is left for the caller to unmount.
    close(fd);
    umount2(argv[1], MNT_DETACH);
    return 0;
}
