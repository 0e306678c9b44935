#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {
struct AudioClip;
}

namespace engine::gl {

// Mixes clips into interleaved stereo float frames. Voices resample their clip to the output rate
// (times the pitch) with linear interpolation; mono clips feed both sides. The sum is clamped to
// [-1, 1]. Safe to drive from the game thread while the audio thread calls Mix.
class AudioMixer {
public:
    explicit AudioMixer(int outputRate = 48000) : rate_(outputRate) {}

    int outputRate() const { return rate_; }

    // A voice id (never 0); 0 when the clip has nothing to play.
    int Start(std::shared_ptr<const AudioClip> clip, float volume, float pitch = 1.0f, bool loop = false);
    void Stop(int voice);
    void StopAll();
    void SetVolume(int voice, float volume);
    bool IsPlaying(int voice) const;
    size_t voiceCount() const;

    void SetPaused(bool paused);
    float masterVolume() const;
    void SetMasterVolume(float v);

    // Writes `frames` stereo frames (2 floats each); silence when idle or paused.
    void Mix(float* out, int frames);

private:
    struct Voice {
        int id;
        std::shared_ptr<const AudioClip> clip;
        double position = 0.0;  // in clip frames
        double step = 1.0;      // clip frames per output frame
        float volume = 1.0f;
        bool loop = false;
    };
    mutable std::mutex mutex_;
    std::vector<Voice> voices_;
    int rate_;
    int nextId_ = 1;
    bool paused_ = false;
    float master_ = 1.0f;
};

// The sound card. Opening fails quietly (no sound) when there is no audio device, as on CI.
class AudioDevice {
public:
    static std::unique_ptr<AudioDevice> Open(AudioMixer& mixer, std::string* whyNot = nullptr);
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;
    void SetPaused(bool paused);

private:
    AudioDevice() = default;
    uint32_t device_ = 0;
    bool ownsSubsystem_ = false;
};

}  // namespace engine::gl
