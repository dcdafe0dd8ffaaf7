// Puts some memory of its own into swap for the real swap script: fills a
// private mapping with data that is not all zeros, asks the kernel to page
// it out at once (MADV_PAGEOUT, no memory pressure needed), says so, and
// holds it until it is ended.
//
//   page_out_probe <MiB>    prints "PAGED OUT <bytes>" once it has asked
#include <sys/mman.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

int main(int argc, char** argv) {
    const long mib = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 0;
    if (mib <= 0 || mib > 1024) {
        std::fprintf(stderr, "usage: page_out_probe <MiB, 1 to 1024>\n");
        return 2;
    }
    const std::size_t bytes = static_cast<std::size_t>(mib) << 20;
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) {
        std::perror("mmap");
        return 1;
    }
    // Pages of one repeated value may be kept compressed to nothing; these
    // differ from page to page.
    auto* words = static_cast<std::uint64_t*>(block);
    for (std::size_t i = 0; i < bytes / sizeof *words; ++i)
        words[i] = (i + 1) * 0x9E3779B97F4A7C15ull;
    if (madvise(block, bytes, MADV_PAGEOUT) != 0) {
        std::perror("madvise(MADV_PAGEOUT)");
        return 1;
    }
    std::printf("PAGED OUT %zu\n", bytes);
    std::fflush(stdout);
    for (;;)
        pause();
}
