// Shared memory: what the allocation refuses, that blocks are real memory
// with the access asked for, shared with children, and freed only once and
// only by their own address.
#include "platform/dos/memory.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

// Flags that an allocation accepts, so a case built on them that is refused fails for the one
// thing it changes.
constexpr ULONG kText = PAG_READ | PAG_WRITE | PAG_COMMIT | OBJ_GIVEABLE;

TEST(SharedMemory, AllocationRefusesWhatItCannotGive) {
    const char* named = "\\SHAREMEM\\LOG";
    struct Row {
        const char* what;
        const char* name;
        ULONG cb;
        ULONG flags;
    } rows[] = {
        {"no bytes", nullptr, 0, kText},
        {"a name", named, 16, kText},
        {"no access", nullptr, 16, PAG_COMMIT | OBJ_GIVEABLE},
        {"reserved only", nullptr, 16, PAG_READ | PAG_WRITE | OBJ_GIVEABLE},
        {"an unknown flag", nullptr, 16, kText | 0x0004},
        {"a flag far out", nullptr, 16, kText | 0x80000000},
    };
    for (const Row& r : rows) {
        // Starts as a non-null value, so that the null check below proves the call cleared it.
        void* p = reinterpret_cast<void*>(1);
        EXPECT_EQ(DosAllocSharedMem(&p, r.name, r.cb, r.flags), ERROR_INVALID_PARAMETER) << r.what;
        EXPECT_EQ(p, nullptr) << r.what << ": the address is cleared";
    }
    EXPECT_EQ(DosAllocSharedMem(nullptr, nullptr, 16, kText), ERROR_INVALID_PARAMETER);
}

TEST(SharedMemory, ABlockIsZeroedWritableMemoryOfItsSize) {
    // The sizes straddle a 4096-byte page: one byte, exactly one page, one byte more, and 1 MiB
    // (1,048,576 bytes).
    for (ULONG cb : {1u, 4096u, 4097u, 1u << 20}) {
        void* p = nullptr;
        ASSERT_EQ(DosAllocSharedMem(&p, nullptr, cb, kText), NO_ERROR) << cb;
        ASSERT_NE(p, nullptr);
        auto* bytes = static_cast<unsigned char*>(p);
        EXPECT_EQ(bytes[0], 0);
        // For 4097 bytes this is index 4096, the first byte of a second page, so a block rounded
        // down to one page would fail here.
        EXPECT_EQ(bytes[cb - 1], 0);
        std::memset(p, 0xA5, cb);
        EXPECT_EQ(bytes[cb - 1], 0xA5);
        const auto info = platform::sharedBlockInfo(p);
        ASSERT_TRUE(info);
        // The recorded size is the one asked for, not rounded up to pages: 4097 stays 4097, not
        // 8192.
        EXPECT_EQ(info->size, cb);
        EXPECT_TRUE(info->giveable);
        EXPECT_EQ(DosFreeMem(p), NO_ERROR);
        // After the free, p serves only as a key to look up; its memory must not be touched any
        // more.
        EXPECT_FALSE(platform::sharedBlockInfo(p)) << "gone once freed";
    }
}

TEST(SharedMemory, WriteOnlyAccessCanBeReadAndGiveableIsRemembered) {
    void* p = nullptr;
    ASSERT_EQ(DosAllocSharedMem(&p, nullptr, 8, PAG_WRITE | PAG_COMMIT), NO_ERROR);
    static_cast<char*>(p)[7] = 'x';
    EXPECT_EQ(static_cast<const char*>(p)[7], 'x');
    EXPECT_FALSE(platform::sharedBlockInfo(p)->giveable);
    EXPECT_EQ(DosFreeMem(p), NO_ERROR);
}

TEST(SharedMemoryDeathTest, AReadOnlyBlockTrapsWhenWritten) {
    void* p = nullptr;
    ASSERT_EQ(DosAllocSharedMem(&p, nullptr, 64, PAG_READ | PAG_COMMIT), NO_ERROR);
    EXPECT_EQ(static_cast<volatile char*>(p)[0], 0);
    // The write runs in a child process, so the trap ends that child and this process can still
    // free the block. Volatile keeps the compiler from dropping a store whose value is never read.
    EXPECT_EXIT(static_cast<volatile char*>(p)[0] = 1, ::testing::KilledBySignal(SIGSEGV), "");
    EXPECT_EQ(DosFreeMem(p), NO_ERROR);
}

TEST(SharedMemory, AChildWritesWhatTheParentReads) {
    void* p = nullptr;
    ASSERT_EQ(DosAllocSharedMem(&p, nullptr, 32, kText), NO_ERROR);
    // The block must exist before the fork: the child then inherits the mapping at the same
    // address, and a private mapping would keep its write from the parent.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::strcpy(static_cast<char*>(p), "from the child");
        // Leaves at once, so the child neither runs the remaining tests nor flushes output buffers
        // copied from the parent.
        _exit(0);
    }
    int status = 0;
    // Waiting for the child to end also orders the two sides: its write is complete before the
    // parent reads.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_STREQ(static_cast<const char*>(p), "from the child");
    EXPECT_EQ(DosFreeMem(p), NO_ERROR);
}

// In a child limited to 256 MiB of address space, asks for 1 GiB.
[[noreturn]] void allocateBeyondTheLimit() {
    rlimit limit{};
    // Lowering the hard limit too cannot be undone without privilege, so this must run in a
    // process that ends afterwards.
    limit.rlim_cur = limit.rlim_max = 256u << 20;
    setrlimit(RLIMIT_AS, &limit);
    void* p = reinterpret_cast<void*>(1);
    const APIRET rc = DosAllocSharedMem(&p, nullptr, 1u << 30, kText);
    // The exit status is all the parent sees, so it is 0 only if both the error code and the
    // cleared address are right.
    std::exit(rc == ERROR_NOT_ENOUGH_MEMORY && p == nullptr ? 0 : 1);
}

TEST(SharedMemoryDeathTest, TheSystemRefusingMemoryIsNotEnoughMemory) {
    EXPECT_EXIT(allocateBeyondTheLimit(), ::testing::ExitedWithCode(0), "");
}

TEST(SharedMemory, OnlyABlocksOwnAddressFreesItAndOnlyOnce) {
    void* p = nullptr;
    ASSERT_EQ(DosAllocSharedMem(&p, nullptr, 4096, kText), NO_ERROR);
    int onStack = 0;
    EXPECT_EQ(DosFreeMem(nullptr), ERROR_INVALID_ADDRESS);
    EXPECT_EQ(DosFreeMem(&onStack), ERROR_INVALID_ADDRESS);
    EXPECT_EQ(DosFreeMem(static_cast<char*>(p) + 1), ERROR_INVALID_ADDRESS) << "inside the block";
    EXPECT_TRUE(platform::sharedBlockInfo(p)) << "still there";
    EXPECT_EQ(DosFreeMem(p), NO_ERROR);
    EXPECT_EQ(DosFreeMem(p), ERROR_INVALID_ADDRESS) << "freed twice";
}

TEST(SharedMemory, ABlockTakenOverIsFreedOnlyByItsNewOwner) {
    void* p = nullptr;
    ASSERT_EQ(DosAllocSharedMem(&p, nullptr, 16, kText), NO_ERROR);
    EXPECT_TRUE(platform::takeOverSharedBlock(p));
    EXPECT_TRUE(platform::sharedBlockInfo(p)->takenOver);
    // Once taken over, the block is still known but no longer the caller's to free, hence access
    // denied rather than an invalid address. After the release below, the same call finds no block
    // and reports the address as invalid.
    EXPECT_EQ(DosFreeMem(p), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(platform::sharedBlockInfo(p)) << "refused: still there";
    platform::releaseSharedBlock(p);
    EXPECT_FALSE(platform::sharedBlockInfo(p));
    EXPECT_EQ(DosFreeMem(p), ERROR_INVALID_ADDRESS);
    int other = 0;
    EXPECT_FALSE(platform::takeOverSharedBlock(&other));
}

} // namespace
