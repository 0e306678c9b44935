/*
 * Tracks playback by clock arithmetic alone: nothing here advances per frame. Play notes the start
 * time, and isPlaying and time work out the rest from the clock when asked. The main clip has its
 * own state in playing_, paused_, startedAt_ and pausedElapsed_, while one-shots share the single
 * end time oneShotsUntil_.
 */
#include "engine/fx/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/fx/internal/AudioPlayLog.h"

namespace engine {

double AudioSource::Now() const { return Runtime::current().clock().unscaledTime; }

// Only the size of pitch counts: a 3 second clip at pitch -1.5 lasts 2 seconds. At pitch 0 it
// never reaches its end, hence infinity.
double AudioSource::PlayLength() const {
    if (!clip) return 0.0;
    const double speed = std::fabs(pitch);
    return speed > 0.0 ? clip->length() / speed : std::numeric_limits<double>::infinity();
}

double AudioSource::Elapsed() const {
    if (!playing_) return 0.0;
    return paused_ ? pausedElapsed_ : Now() - startedAt_;
}

// True means the call must be dropped, so callers return at once.
bool AudioSource::Refuse(const char* what) const {
    if (isActiveAndEnabled() && !destroyed()) return false;
    Debug::LogWarning(std::string("AudioSource.") + what + " on '" + name() + "': the source is not active and enabled");
    return true;
}

void AudioSource::Record(const AudioClip& c, float vol, bool oneShot) {
    AudioPlayLog* log = AudioPlayLog::Find();
    if (!log) return;
    const Clock& clock = Runtime::current().clock();
    // A one-shot is logged as not looping whatever the field says, because loop applies to the
    // main clip only.
    log->Record({clock.frameCount, clock.time, gameObject()->name, c.path, vol, pitch, oneShot, oneShot ? false : loop, mute,
                 Ref<AudioSource>(this)});
}

void AudioSource::Play() {
    // Refuse runs first, so an inactive source warns even when it has no clip. Calling Play during
    // playback starts over and clears a pause.
    if (Refuse("Play") || !clip) return;
    playing_ = true;
    paused_ = false;
    startedAt_ = Now();
    Record(*clip, volume, false);
}

void AudioSource::Stop() {
    playing_ = false;
    paused_ = false;
    // One-shots end here as well, whereas Pause leaves them running.
    oneShotsUntil_ = 0.0;
}

void AudioSource::Pause() {
    if (!playing_ || paused_) return;
    pausedElapsed_ = Now() - startedAt_;
    paused_ = true;
}

void AudioSource::UnPause() {
    if (!paused_) return;
    // Moves the start forward by the time spent paused: paused 2 seconds in and resumed at clock
    // 10, the start becomes 8.
    startedAt_ = Now() - pausedElapsed_;
    paused_ = false;
}

void AudioSource::PlayOneShot(const std::string& clipPath, float volumeScale) {
    // Checked before loading, so a refused call does not read the file.
    if (Refuse("PlayOneShot")) return;
    std::string why;
    auto c = AudioClip::Load(clipPath, &why);
    if (!c) {
        Debug::LogError("AudioSource.PlayOneShot on '" + name() + "': the audio clip \"" + clipPath + "\" cannot be used: " + why);
        return;
    }
    PlayOneShot(std::move(c), volumeScale);
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale) {
    if (Refuse("PlayOneShot")) return;
    if (!oneShot) {
        Debug::LogWarning("AudioSource.PlayOneShot on '" + name() + "': no clip given");
        return;
    }
    const double speed = std::fabs(pitch);
    // Uses the pitch of this moment; later pitch changes do not move the end of a one-shot.
    const double length = speed > 0.0 ? oneShot->length() / speed : std::numeric_limits<double>::infinity();
    // One end time serves all one-shots, so a short one started during a long one must not pull it
    // earlier.
    oneShotsUntil_ = std::max(oneShotsUntil_, Now() + length);
    Record(*oneShot, volume * volumeScale, true);
}

bool AudioSource::isPlaying() const {
    // playing_ stays true after the clip runs out, so its end is found by comparing times here.
    if (playing_ && !paused_ && (loop || Elapsed() < PlayLength())) return true;
    return oneShotsUntil_ > Now();
}

float AudioSource::time() const {
    if (!playing_ || !clip) return 0.0f;
    const double position = Elapsed() * std::fabs(pitch);
    const double length = clip->length();
    if (length <= 0.0) return 0.0f;
    // After 2 seconds at pitch 2, a 3 second clip has covered 4: looping gives 1, otherwise it
    // stays at 3.
    return static_cast<float>(loop ? std::fmod(position, length) : std::min(position, length));
}

void AudioSource::set_time(float seconds) {
    if (!playing_ || !clip) return;
    const double speed = std::fabs(pitch);
    // The inverse of time(): position 2 at pitch 2 means 1 second elapsed. Pitch 0 has no inverse
    // and falls back to 0.
    const double elapsed = speed > 0.0 ? std::clamp<double>(seconds, 0.0, clip->length()) / speed : 0.0;
    if (paused_) {
        pausedElapsed_ = elapsed;
    } else {
        startedAt_ = Now() - elapsed;
    }
}

void AudioSource::OnEnable() {
    // OnDisable has stopped everything, so enabling again plays from the start.
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

// PlayOneShot is registered through PlayOneShotNamed, which has no overloads to choose between and
// fixes the volume scale at 1.
void AudioSource::Register() {
    RegisterType<AudioSource, Behaviour>("AudioSource", [](TypeBuilder<AudioSource>& t) {
        t.field("clip", &AudioSource::clip)
            .field("volume", &AudioSource::volume)
            .field("pitch", &AudioSource::pitch)
            .field("loop", &AudioSource::loop)
            .field("playOnAwake", &AudioSource::playOnAwake)
            .field("mute", &AudioSource::mute)
            .op("Play", &AudioSource::Play)
            .op("Stop", &AudioSource::Stop)
            .op("Pause", &AudioSource::Pause)
            .op("UnPause", &AudioSource::UnPause)
            .op("PlayOneShot", &AudioSource::PlayOneShotNamed);
    });
}

}  // namespace engine
