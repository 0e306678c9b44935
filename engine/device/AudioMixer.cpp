/*
 * Keeps a list of playing voices and sums them into stereo output, and connects that sum to an SDL
 * audio device. The game thread starts, stops and adjusts voices while SDL's audio thread calls
 * Mix through Callback; one mutex guards the shared state. A voice that does not loop leaves the
 * list at the end of the Mix call in which it finishes, which is how IsPlaying learns of it.
 */
#include "engine/device/AudioMixer.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/fx/AudioClip.h"

namespace engine::gl {

int AudioMixer::Start(std::shared_ptr<const AudioClip> clip, float volume, float pitch, bool loop) {
    if (!clip || clip->samples <= 0 || clip->frequency <= 0 || clip->channels <= 0) return 0;
    std::lock_guard lock(mutex_);
    Voice v;
    v.id = nextId_++;
    // Negative pitch would play backwards; the headless clock treats it by magnitude, so do we.
    v.step = std::fabs(pitch) * static_cast<double>(clip->frequency) / rate_;
    // Turns away pitch 0, whose voice would never reach its end, and NaN, which fails every
    // comparison.
    if (!(v.step > 0.0)) return 0;
    v.clip = std::move(clip);
    v.volume = std::max(0.0f, volume);
    v.loop = loop;
    voices_.push_back(std::move(v));
    return voices_.back().id;
}

void AudioMixer::Stop(int voice) {
    std::lock_guard lock(mutex_);
    std::erase_if(voices_, [&](const Voice& v) { return v.id == voice; });
}

void AudioMixer::StopAll() {
    std::lock_guard lock(mutex_);
    voices_.clear();
}

void AudioMixer::SetVolume(int voice, float volume) {
    std::lock_guard lock(mutex_);
    for (auto& v : voices_)
        if (v.id == voice) v.volume = std::max(0.0f, volume);
}

// Stays true while paused, because Mix then neither advances nor removes voices.
bool AudioMixer::IsPlaying(int voice) const {
    std::lock_guard lock(mutex_);
    return std::any_of(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.id == voice; });
}

size_t AudioMixer::voiceCount() const {
    std::lock_guard lock(mutex_);
    return voices_.size();
}

void AudioMixer::SetPaused(bool paused) {
    std::lock_guard lock(mutex_);
    paused_ = paused;
}

float AudioMixer::masterVolume() const {
    std::lock_guard lock(mutex_);
    return master_;
}

void AudioMixer::SetMasterVolume(float v) {
    std::lock_guard lock(mutex_);
    master_ = std::max(0.0f, v);
}

void AudioMixer::Mix(float* out, int frames) {
    std::fill(out, out + static_cast<size_t>(frames) * 2, 0.0f);
    std::lock_guard lock(mutex_);
    // The buffer is already silent here, and the positions stay put, so playback resumes where it
    // stopped.
    if (paused_) return;
    for (auto& v : voices_) {
        const AudioClip& c = *v.clip;
        const double length = static_cast<double>(c.samples);
        const bool stereo = c.channels >= 2;
        for (int i = 0; i < frames; ++i) {
            if (v.position >= length) {
                if (!v.loop) break;
                // fmod rather than one subtraction, as a large step can pass the end several times
                // over: position 9.5 in a 4-frame clip becomes 1.5.
                v.position = std::fmod(v.position, length);
            }
            const int f0 = static_cast<int>(v.position);
            const float t = static_cast<float>(v.position - f0);
            int f1 = f0 + 1;
            // The last frame has no successor. At position 3.25 of a 4-frame clip, a loop blends
            // 0.75 of frame 3 with 0.25 of frame 0, while a single play holds frame 3.
            if (f1 >= c.samples) f1 = v.loop ? 0 : f0;
            const float l = c.Sample(f0, 0) * (1.0f - t) + c.Sample(f1, 0) * t;
            const float r = stereo ? c.Sample(f0, 1) * (1.0f - t) + c.Sample(f1, 1) * t : l;
            out[i * 2] += l * v.volume;
            out[i * 2 + 1] += r * v.volume;
            v.position += v.step;
        }
    }
    std::erase_if(voices_, [](const Voice& v) { return !v.loop && v.position >= static_cast<double>(v.clip->samples); });
    // Clamped only after all voices are summed and scaled, so a low master volume can bring a loud
    // sum back into range.
    for (int i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i] * master_, -1.0f, 1.0f);
}

// ---- the sound card ----

namespace {
void Callback(void* user, Uint8* stream, int bytes) {
    // A stereo float frame takes 8 bytes, so 8192 bytes ask for 1024 frames.
    static_cast<AudioMixer*>(user)->Mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
}
}  // namespace

std::unique_ptr<AudioDevice> AudioDevice::Open(AudioMixer& mixer, std::string* whyNot) {
    std::unique_ptr<AudioDevice> d(new AudioDevice());
    // The subsystem is shut down later only if it was started here, so audio that was already
    // running elsewhere is left alone.
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            if (whyNot) *whyNot = SDL_GetError();
            return nullptr;
        }
        d->ownsSubsystem_ = true;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = mixer.outputRate();
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = Callback;
    // SDL keeps this raw pointer, so the mixer has to outlive the device.
    want.userdata = &mixer;
    // The final 0 allows no format changes: SDL converts for the hardware, and Callback can rely
    // on stereo floats at the mixer's rate.
    d->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (d->device_ == 0) {
        if (whyNot) *whyNot = SDL_GetError();
        return nullptr;  // the destructor gives the subsystem back
    }
    // SDL opens devices paused; this starts the callbacks.
    SDL_PauseAudioDevice(d->device_, 0);
    return d;
}

AudioDevice::~AudioDevice() {
    // Closed before the subsystem goes, which also ends the callbacks into the mixer.
    if (device_) SDL_CloseAudioDevice(device_);
    if (ownsSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioDevice::SetPaused(bool paused) {
    if (device_) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

}  // namespace engine::gl
