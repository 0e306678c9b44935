#pragma once
#include <cstddef>
#include <vector>

#include "engine/core/ObjectId.h"

namespace engine {
class AudioPlayLog;
}

namespace engine::gl {

class AudioMixer;

// Plays what the runtime's AudioPlayLog records, once per frame: each new entry starts a voice.
// A source's own clip (not a one-shot) follows its source afterwards: it stops when the source
// stops, is destroyed or plays again, and takes the source's volume and mute. One-shots play out.
class AudioFeed {
public:
    explicit AudioFeed(AudioMixer& mixer) : mixer_(mixer) {}
    void Poll(const AudioPlayLog& log);
    size_t followedCount() const { return followed_.size(); }

private:
    struct Followed {
        int voice;
        ObjectId source;
    };
    AudioMixer& mixer_;
    size_t seen_ = 0;
    std::vector<Followed> followed_;
};

}  // namespace engine::gl
