#pragma once
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/fx/AudioClip.h"

namespace engine {

// Plays clips. Headless, playback is measured on the runtime's unscaled clock (sound does not
// slow down with the time scale): a clip plays for its length divided by |pitch|. Every start is
// recorded in the AudioPlayLog.
class AudioSource final : public Behaviour {
public:
    std::shared_ptr<AudioClip> clip;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool playOnAwake = true;
    bool mute = false;

    // From the start; refused (with a warning) on an inactive or disabled source.
    void Play();
    void Stop();
    void Pause();
    void UnPause();
    // Plays alongside whatever is playing; the clip path is inside the assets folder.
    void PlayOneShot(const std::string& clipPath, float volumeScale = 1.0f);
    void PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale = 1.0f);

    bool isPlaying() const;
    float time() const;  // seconds into the clip
    void set_time(float seconds);

    void OnEnable() override;
    void OnDisable() override;
    static void Register();

private:
    void PlayOneShotNamed(std::string clipPath) { PlayOneShot(clipPath, 1.0f); }
    bool Refuse(const char* what) const;
    void Record(const AudioClip& c, float vol, bool oneShot);
    double Now() const;
    double Elapsed() const;
    double PlayLength() const;  // seconds of game time the clip lasts at this pitch

    bool playing_ = false;
    bool paused_ = false;
    double startedAt_ = 0.0;
    double pausedElapsed_ = 0.0;
    double oneShotsUntil_ = 0.0;
};

}  // namespace engine
