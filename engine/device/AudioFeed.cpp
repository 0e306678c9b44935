/*
 * Carries new play log entries to the mixer, then brings the followed voices in line with their
 * sources. seen_ marks how far the log has been consumed, so an entry is handled once.
 */
#include "engine/device/AudioFeed.h"

#include <algorithm>

#include "engine/fx/AudioClip.h"
#include "engine/fx/internal/AudioPlayLog.h"
#include "engine/fx/AudioSource.h"
#include "engine/device/AudioMixer.h"

namespace engine::gl {

void AudioFeed::Poll(const AudioPlayLog& log) {
    const auto& plays = log.plays();
    if (plays.size() < seen_) seen_ = 0;  // the log was cleared
    for (; seen_ < plays.size(); ++seen_) {
        const AudioPlay& p = plays[seen_];
        std::shared_ptr<AudioClip> clip = AudioClip::Load(p.clip);
        if (!clip) continue;  // the source already reported the bad clip
        const ObjectId source = p.source.id();
        // A source has one followed voice at a time, so its previous one is stopped before the new
        // one starts.
        if (!p.oneShot && source) {
            for (auto& f : followed_)
                if (f.source == source) mixer_.Stop(f.voice);
            std::erase_if(followed_, [&](const Followed& f) { return f.source == source; });
        }
        // A muted play still starts, at volume 0, so that unmuting can make it audible midway.
        // One-shots never loop, since nothing here follows them to stop them.
        const int voice = mixer_.Start(clip, p.muted ? 0.0f : p.volume, p.pitch, p.loop && !p.oneShot);
        if (voice && !p.oneShot && source) followed_.push_back({voice, source});
    }
    // Runs after the new entries, so a voice started above is checked in the same poll.
    std::erase_if(followed_, [&](const Followed& f) {
        AudioSource* s = dynamic_cast<AudioSource*>(detail::FindObject(f.source));
        if (!s || !s->isPlaying() || !mixer_.IsPlaying(f.voice)) {
            mixer_.Stop(f.voice);
            return true;
        }
        mixer_.SetVolume(f.voice, s->mute ? 0.0f : s->volume);
        return false;
    });
}

}  // namespace engine::gl
