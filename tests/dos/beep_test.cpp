// DosBeep: tones recorded by the fake, and the real ALSA backend's bounds
// with no device, a device that swallows samples and one that blocks.
#include "platform/dos/alsa_sound.h"
#include "platform/dos/dos.h"
#include "tests/support/fake_dos.h"
#include "tests/support/temp_dir.h"
#include "tests/support/timed.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;
using test_support::timed;

namespace {

TEST(Beep, TonesGoToTheSoundServiceAndBadOnesAreRefused) {
    fakes::RecordingSound sound;
    EXPECT_EQ(DosBeep(1760, 100), NO_ERROR);
    EXPECT_EQ(DosBeep(3520, 100), NO_ERROR);
    EXPECT_EQ(DosBeep(36, 100), ERROR_INVALID_FREQUENCY);
    EXPECT_EQ(DosBeep(32768, 100), ERROR_INVALID_FREQUENCY);
    EXPECT_EQ(DosBeep(440, 0), NO_ERROR);
    using Tone = fakes::RecordingSound::Tone;
    EXPECT_EQ(sound.tones, (std::vector<Tone>{{1760, 100}, {3520, 100}}));
}

TEST(Beep, NoDeviceReturnsAtOnce) {
    platform::dos::AlsaSound alsa("hw:97,0");
    APIRET rc = NO_ERROR;
    auto spent = timed([&] { rc = alsa.tone(1760, 300); });
    EXPECT_EQ(rc, ERROR_NOT_READY);
    EXPECT_LT(spent, 150ms);
}

TEST(Beep, ToneLastsItsLengthOnADeviceThatSwallowsSamples) {
    platform::dos::AlsaSound alsa("null");
    APIRET rc = ERROR_NOT_READY;
    auto spent = timed([&] { rc = alsa.tone(1760, 100); });
    if (rc == ERROR_NOT_READY) GTEST_SKIP() << "no ALSA null device here";
    EXPECT_EQ(rc, NO_ERROR);
    EXPECT_GE(spent, 95ms);
    EXPECT_LT(spent, 400ms);
}

// A device whose writes block (a pipe nobody reads) stands for a sound
// server that never drains: the tone gives up shortly after its length.
TEST(Beep, BlockedDeviceGivesUpShortlyAfterTheToneLength) {
    signal(SIGPIPE, SIG_IGN);
    test_support::TempDir dir;
    std::string fifo = dir.file("sink");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    platform::dos::AlsaSound alsa("file:FILE=" + fifo + ",FORMAT=raw");
    APIRET rc = NO_ERROR;
    auto spent = timed([&] { rc = alsa.tone(1760, 100); });
    EXPECT_NE(rc, NO_ERROR);
    EXPECT_LT(spent, 100ms + 600ms);
    // Free the worker: let it open and fill the pipe, then let it go.
    int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    char sink[65536];
    for (int i = 0; i < 100; ++i) {
        while (read(reader, sink, sizeof sink) > 0) {
        }
        std::this_thread::sleep_for(10ms);
    }
    close(reader);
}

} // namespace
