// Tones on the default ALSA device. Written non-blocking against a
// deadline, and run on a worker: a blocking write, or an open that waits
// for a sound server, was seen to hang for ever.
#include "platform/dos/alsa_sound.h"

#include "platform/dos/deadline.h"
#include "platform/dos/dos.h"
#include "platform/dos/linux_backends.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <thread>
#include <vector>

namespace platform::dos {

namespace {

using Clock = std::chrono::steady_clock; // real time: a device drains in real time

constexpr unsigned kRate = 48000;
// How long past the tone's length we wait for a device before giving up.
constexpr std::chrono::milliseconds kGrace{300};

// ALSA reports a missing card on stderr; a missing card is normal here.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

std::vector<std::int16_t> toneSamples(ULONG frequency, ULONG ms) {
    std::size_t frames = static_cast<std::size_t>(kRate) * ms / 1000;
    std::vector<std::int16_t> samples(frames, 0);
    if (frequency * 2 >= kRate) return samples; // above what the device can play
    const std::size_t ramp = std::min<std::size_t>(frames / 2, kRate / 200); // 5 ms, no clicks
    for (std::size_t i = 0; i < frames; ++i) {
        double gain = 0.3;
        if (i < ramp) gain *= static_cast<double>(i) / ramp;
        if (frames - i < ramp) gain *= static_cast<double>(frames - i) / ramp;
        samples[i] = static_cast<std::int16_t>(
            32767.0 * gain * std::sin(2 * std::numbers::pi * frequency * i / kRate));
    }
    return samples;
}

int msUntil(Clock::time_point t) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(t - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 50));
}

APIRET play(const std::string& device, ULONG frequency, ULONG ms) {
    const auto start = Clock::now();
    const auto toneEnd = start + std::chrono::milliseconds(ms);
    const auto deadline = toneEnd + kGrace;
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, device.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0)
        return ERROR_NOT_READY;
    if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kRate, 1,
                           100'000) < 0) {
        snd_pcm_close(pcm);
        return ERROR_NOT_READY;
    }
    auto samples = toneSamples(frequency, ms);
    std::size_t written = 0;
    APIRET rc = NO_ERROR;
    while (written < samples.size()) {
        if (Clock::now() >= deadline) {
            rc = ERROR_TIMEOUT;
            break;
        }
        snd_pcm_sframes_t n =
            snd_pcm_writei(pcm, samples.data() + written, samples.size() - written);
        if (n == -EAGAIN) {
            snd_pcm_wait(pcm, msUntil(deadline));
            continue;
        }
        if (n < 0 && snd_pcm_recover(pcm, static_cast<int>(n), 1) < 0) {
            rc = ERROR_NOT_READY;
            break;
        }
        if (n > 0) written += static_cast<std::size_t>(n);
    }
    // A tone shorter than the start threshold has not started yet.
    if (rc == NO_ERROR && snd_pcm_state(pcm) == SND_PCM_STATE_PREPARED) snd_pcm_start(pcm);
    // Wait for the device to play what it holds, but only until the deadline.
    while (rc == NO_ERROR && snd_pcm_state(pcm) == SND_PCM_STATE_RUNNING) {
        snd_pcm_sframes_t delay = 0;
        if (snd_pcm_delay(pcm, &delay) < 0 || delay <= 0) break;
        if (Clock::now() >= deadline) {
            rc = ERROR_TIMEOUT;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(std::max(1, msUntil(deadline) / 5)));
    }
    snd_pcm_drop(pcm);
    snd_pcm_close(pcm);
    // A device that swallows samples faster than it plays them (a null sink)
    // must still give a tone of the asked length.
    if (rc == NO_ERROR) std::this_thread::sleep_until(toneEnd);
    return rc;
}

} // namespace

AlsaSound::AlsaSound(std::string device) : device_(std::move(device)) {
    static const bool quiet = [] {
        snd_lib_error_set_handler(quietAlsa);
        return true;
    }();
    (void)quiet;
}

APIRET AlsaSound::tone(ULONG frequency, ULONG durationMs) {
    auto rc = std::make_shared<APIRET>(ERROR_TIMEOUT);
    std::string device = device_;
    auto limit = std::chrono::milliseconds(durationMs) + kGrace + std::chrono::milliseconds(200);
    if (!runWithDeadline(
            "sound:" + device, [=] { *rc = play(device, frequency, durationMs); }, limit))
        return ERROR_TIMEOUT;
    return *rc;
}

Sound& alsaSound() {
    static AlsaSound* s = new AlsaSound("default");
    return *s;
}

} // namespace platform::dos
