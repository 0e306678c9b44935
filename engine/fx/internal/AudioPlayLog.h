#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/RuntimeModule.h"

namespace engine {

class AudioSource;

struct AudioPlay {
    uint64_t frame = 0;
    double time = 0.0;  // game time at the start of that frame
    std::string objectName;
    std::string clip;   // path inside the assets folder
    float volume = 1.0f;  // the source's volume, times the one-shot's scale
    float pitch = 1.0f;
    bool oneShot = false;
    bool loop = false;
    bool muted = false;
    Ref<AudioSource> source;  // follow it for stops, mutes and volume changes
};

// Every sound started in this runtime, in order. Tests read it; a mixer plays what is new since
// it last looked.
class AudioPlayLog final : public RuntimeModule {
public:
    static AudioPlayLog* Find();

    void Record(AudioPlay play) { plays_.push_back(std::move(play)); }
    const std::vector<AudioPlay>& plays() const { return plays_; }
    size_t CountOf(const std::string& clip) const;
    void Clear() { plays_.clear(); }

private:
    std::vector<AudioPlay> plays_;
};

}  // namespace engine
