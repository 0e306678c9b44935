/*
 * Reads WAV files into AudioClip objects and hands out their samples as floats. Load first asks
 * the FxSystem, when there is one, for a cached clip or an earlier failure of the path; otherwise
 * it resolves the path through the AssetDatabase, reads the whole file, lets ParseWav check and
 * copy it, and stores the result. The bytes stay in their file format, and Sample decodes them on
 * demand. The field traits write a clip as its path and go back through Load when reading.
 */
#include "engine/fx/AudioClip.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "engine/core/Runtime.h"
#include "engine/fx/internal/FxSystem.h"
#include "engine/scene/AssetDatabase.h"

namespace engine {

namespace {

// Assembles little-endian values byte by byte, so the pointer needs no alignment and the host's
// byte order does not matter.
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

constexpr uint16_t kPcm = 1;
constexpr uint16_t kFloat = 3;
constexpr uint16_t kExtensible = 0xFFFE;

bool Fail(std::string* whyNot, std::string reason) {
    if (whyNot) *whyNot = std::move(reason);
    return false;
}

}  // namespace

// Walks the chunks first and judges the format afterwards, so the format and data chunks may come
// in either order and unknown chunks are skipped. If one of the two occurs twice, the last one
// wins.
std::optional<AudioClip> ParseWav(const std::vector<uint8_t>& bytes, std::string* whyNot) {
    const size_t n = bytes.size();
    const uint8_t* b = bytes.data();
    if (n < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0) {
        Fail(whyNot, "not a RIFF/WAVE file");
        return std::nullopt;
    }
    bool haveFmt = false;
    uint16_t format = 0, channels = 0, bits = 0, blockAlign = 0;
    uint32_t rate = 0;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    size_t pos = 12;
    // Needs a full 8-byte chunk header; fewer bytes left over at the end are ignored.
    while (pos + 8 <= n) {
        const uint8_t* chunk = b + pos;
        const uint32_t size = U32(chunk + 4);
        const size_t body = pos + 8;
        // The subtraction cannot wrap because the loop guarantees body <= n, whereas body + size
        // could overflow where size_t is 32 bits.
        if (size > n - body) {
            // A data chunk cut short is unreadable audio, not a clip of another length.
            Fail(whyNot, std::string("the \"") + std::string(reinterpret_cast<const char*>(chunk), 4) +
                             "\" chunk runs past the end of the file");
            return std::nullopt;
        }
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16) {
                Fail(whyNot, "the format chunk is too short");
                return std::nullopt;
            }
            const uint8_t* f = b + body;
            format = U16(f);
            channels = U16(f + 2);
            rate = U32(f + 4);
            blockAlign = U16(f + 12);
            bits = U16(f + 14);
            if (format == kExtensible) {
                if (size < 40) {
                    Fail(whyNot, "the extensible format chunk is too short");
                    return std::nullopt;
                }
                // In the extensible layout the real format code is the first two bytes of the
                // sub-format GUID, 24 bytes into the chunk body.
                format = U16(f + 24);
            }
            haveFmt = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = b + body;
            dataSize = size;
        }
        // Chunks are padded to an even length and the pad byte is not counted in size: a size of 5
        // moves on by 6.
        pos = body + size + (size & 1u);
    }
    if (!haveFmt) {
        Fail(whyNot, "no format chunk");
        return std::nullopt;
    }
    if (!data) {
        Fail(whyNot, "no data chunk");
        return std::nullopt;
    }
    if (format != kPcm && format != kFloat) {
        Fail(whyNot, "unsupported sample format " + std::to_string(format) + " (PCM or float only)");
        return std::nullopt;
    }
    const bool okBits = format == kFloat ? bits == 32 : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    if (!okBits) {
        Fail(whyNot, "unsupported sample size of " + std::to_string(bits) + " bits");
        return std::nullopt;
    }
    if (channels == 0 || rate == 0) {
        Fail(whyNot, "zero channels or sample rate");
        return std::nullopt;
    }
    // Cannot be zero, since channels and bits have been checked, so it can be divided by below.
    // Stereo at 16 bits gives 2 * 2 = 4.
    const size_t frameBytes = size_t(channels) * (bits / 8);
    if (blockAlign != frameBytes) {
        Fail(whyNot, "block alignment " + std::to_string(blockAlign) + " does not match " + std::to_string(channels) +
                         " channels of " + std::to_string(bits) + " bits");
        return std::nullopt;
    }
    AudioClip clip;
    clip.channels = channels;
    clip.frequency = static_cast<int>(rate);
    clip.bitsPerSample = bits;
    clip.isFloat = format == kFloat;
    // Whole frames only: 10 data bytes at 4 per frame give 2 frames, and the copy takes 8 bytes.
    clip.samples = static_cast<int>(dataSize / frameBytes);
    clip.data.assign(data, data + size_t(clip.samples) * frameBytes);
    return clip;
}

float AudioClip::Sample(int frame, int channel) const {
    if (frame < 0 || frame >= samples || channel < 0 || channel >= channels) return 0.0f;
    const size_t bytes = size_t(bitsPerSample / 8);
    // Frames are interleaved: in 16-bit stereo, frame 3 of channel 1 starts at byte (3 * 2 + 1) *
    // 2 = 14.
    const uint8_t* p = data.data() + (size_t(frame) * size_t(channels) + size_t(channel)) * bytes;
    if (isFloat) {
        float f;
        // Copied out because p need not be aligned for a float; float samples are returned as
        // stored, without scaling.
        std::memcpy(&f, p, 4);
        return f;
    }
    switch (bitsPerSample) {
        // 8-bit WAV is unsigned with silence at 128, so 0 gives -1 and 192 gives 0.5; the wider
        // integer sizes are signed.
        case 8: return (static_cast<float>(p[0]) - 128.0f) / 128.0f;
        case 16: return static_cast<float>(static_cast<int16_t>(U16(p))) / 32768.0f;
        case 24: {
            int32_t v = int32_t(p[0]) | int32_t(p[1]) << 8 | int32_t(p[2]) << 16;
            // Extends the sign of the 24-bit value: 0xFFFFFF is 16777215, and taking off 16777216
            // gives -1.
            if (v & 0x800000) v -= 0x1000000;
            return static_cast<float>(v) / 8388608.0f;
        }
        default: return static_cast<float>(static_cast<int32_t>(U32(p))) / 2147483648.0f;
    }
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& path, std::string* whyNot) {
    FxSystem* fx = FxSystem::Find();
    if (fx) {
        if (auto cached = fx->CachedClip(path)) return cached;
        if (const std::string* reason = fx->ClipFailure(path)) {
            Fail(whyNot, *reason);
            return nullptr;
        }
    }
    // Records a failure so that a later Load of this path can answer without touching the disk.
    // The FxSystem gets the reason before the move empties it.
    auto remember = [&](std::string reason) {
        if (fx) fx->RememberClipFailure(path, reason);
        Fail(whyNot, std::move(reason));
    };
    Runtime* rt = Runtime::currentOrNull();
    AssetDatabase* assets = rt ? rt->module<AssetDatabase>() : nullptr;
    // Not remembered, since the cause is the absent database and not this path; a later call tries
    // again.
    if (!assets) {
        Fail(whyNot, "there is no assets folder");
        return nullptr;
    }
    std::string why;
    auto full = assets->Resolve(path, &why);
    if (!full) {
        remember("expected " + why);
        return nullptr;
    }
    if (!assets->Exists(path)) {
        remember("the file was not found");
        return nullptr;
    }
    std::ifstream in(*full, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A failed open sets failbit without eofbit and is caught here, before the empty buffer
    // reaches ParseWav.
    if (!in.good() && !in.eof()) {
        remember("the file could not be read");
        return nullptr;
    }
    std::string reason;
    auto parsed = ParseWav(bytes, &reason);
    if (!parsed) {
        remember(reason);
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>(std::move(*parsed));
    // ParseWav sees only bytes, so name and path are filled in here; the field's Write depends on
    // path.
    clip->name = std::filesystem::path(path).stem().string();
    clip->path = path;
    if (fx) fx->CacheClip(path, clip);
    return clip;
}

// A bad value reports an error and leaves v as it was; only null or a clip that loaded replaces
// it.
void FieldTraits<std::shared_ptr<AudioClip>>::Read(std::shared_ptr<AudioClip>& v, const nlohmann::json& j, ReadContext& c) {
    if (j.is_null()) {
        v.reset();
        return;
    }
    if (!j.is_string()) return c.Error(TypeName(), j);
    const std::string path = j.get<std::string>();
    std::string why;
    auto clip = AudioClip::Load(path, &why);
    if (!clip) return c.Fail("the audio clip \"" + path + "\" cannot be used: " + why);
    v = std::move(clip);
}

nlohmann::json FieldTraits<std::shared_ptr<AudioClip>>::Write(const std::shared_ptr<AudioClip>& v, WriteContext&) {
    if (!v) return nullptr;
    return v->path;
}

}  // namespace engine
