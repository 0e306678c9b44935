#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/reflection/FieldTraits.h"
#include "engine/scene/ContentError.h"

namespace engine {

// Decoded WAV audio: integer PCM (8, 16, 24 or 32 bit) or 32-bit float, interleaved frames.
struct AudioClip {
    std::string name;  // file name without folder and extension
    std::string path;  // inside the assets folder
    int channels = 0;
    int frequency = 0;      // frames per second
    int bitsPerSample = 0;
    bool isFloat = false;
    int samples = 0;        // frames (one sample per channel each)
    std::vector<uint8_t> data;  // the PCM bytes as stored in the file

    float length() const { return frequency > 0 ? static_cast<float>(samples) / static_cast<float>(frequency) : 0.0f; }
    // One sample in [-1, 1]; 0 outside the clip.
    float Sample(int frame, int channel) const;

    // A WAV file of the assets folder, cached for the runtime's life. Null (with the reason) when
    // it is missing or not a WAV file we can read.
    static std::shared_ptr<AudioClip> Load(const std::string& path, std::string* whyNot = nullptr);
};

// Parses a whole WAV file in memory; the reason on failure.
std::optional<AudioClip> ParseWav(const std::vector<uint8_t>& bytes, std::string* whyNot);

// A clip path inside the assets folder ("Audio/Click.wav") or null; a missing or unreadable file is
// a content error.
template <>
struct FieldTraits<std::shared_ptr<AudioClip>> {
    static std::string TypeName() { return "an audio clip path (a WAV file under the assets folder) or null"; }
    static nlohmann::json Schema() { return {{"type", {"string", "null"}}}; }
    static void Read(std::shared_ptr<AudioClip>& v, const nlohmann::json& j, ReadContext& c);
    static nlohmann::json Write(const std::shared_ptr<AudioClip>& v, WriteContext&);
    static void Copy(std::shared_ptr<AudioClip>& d, const std::shared_ptr<AudioClip>& s, const CloneContext&) { d = s; }
};

}  // namespace engine
