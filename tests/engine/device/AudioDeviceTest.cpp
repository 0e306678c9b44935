// The mixer and its feed from the play log. No sound card is involved.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/fx/AudioClip.h"
#include "engine/fx/internal/AudioPlayLog.h"
#include "engine/fx/AudioSource.h"
#include "engine/device/AudioFeed.h"
#include "engine/device/AudioMixer.h"
#include "tests/support/engine/TestWorld.h"

namespace zorvan::test::render {
namespace {

using namespace engine;
using engine::gl::AudioFeed;
using engine::gl::AudioMixer;

// A clip holding one constant 16-bit level.
std::shared_ptr<AudioClip> Constant(float level, int frames, int rate = 8000, int channels = 1) {
    // Samples are interleaved 16-bit values, so the buffer takes frames * channels * 2 bytes.
    auto c = std::make_shared<AudioClip>();
    c->channels = channels;
    c->frequency = rate;
    c->bitsPerSample = 16;
    c->samples = frames;
    c->data.resize(static_cast<size_t>(frames) * channels * 2);
    // The level must lie within -1..1 to fit 16 bits; 0.5 becomes 16383.5, which rounds to 16384.
    // That rounding is one reason the tests compare mixed output with a tolerance.
    const int16_t v = static_cast<int16_t>(std::lround(level * 32767));
    for (size_t i = 0; i < c->data.size(); i += 2) std::memcpy(&c->data[i], &v, 2);
    return c;
}

// Output is interleaved stereo: frame f has its left sample at 2*f and its right one at 2*f + 1.
// Each call carries on where the previous one stopped, so voices advance between calls.
std::vector<float> Mix(AudioMixer& m, int frames) {
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    m.Mix(out.data(), frames);
    return out;
}

TEST(AudioMixerTest, VoicesAddUpScaleAndClamp) {
    struct Case {
        const char* what;
        std::vector<std::pair<float, float>> voices;  // level, volume
        float expected;
    };
    const std::vector<Case> cases = {
        {"silence", {}, 0.0f},
        {"one voice", {{0.25f, 1.0f}}, 0.25f},
        {"volume", {{0.5f, 0.5f}}, 0.25f},
        {"two one-shots over each other", {{0.25f, 1.0f}, {0.125f, 1.0f}}, 0.375f},
        {"clamped", {{0.8f, 1.0f}, {0.8f, 1.0f}}, 1.0f},
        {"opposites cancel", {{0.5f, 1.0f}, {-0.5f, 1.0f}}, 0.0f},
    };
    for (const Case& c : cases) {
        // The mixer runs at the clips' own rate here, which keeps resampling out of the sums.
        AudioMixer m(8000);
        for (auto [level, volume] : c.voices) EXPECT_NE(m.Start(Constant(level, 100), volume), 0) << c.what;
        const auto out = Mix(m, 10);
        // Indexes 4 and 5 are the two channels of frame 2, well inside the 100-frame clips. In the
        // clamped case 0.8 + 0.8 would be 1.6 and has to stop at 1.
        EXPECT_NEAR(out[4], c.expected, 2e-4f) << c.what << " (left)";
        EXPECT_NEAR(out[5], c.expected, 2e-4f) << c.what << " (right: a mono clip feeds both)";
    }
}

TEST(AudioMixerTest, ClipsLastTheirLengthAtTheOutputRateAndLoopsDoNot) {
    AudioMixer m(16000);
    // 100 frames at 8 kHz last 200 output frames at 16 kHz; at pitch 2 they last 100.
    const int plain = m.Start(Constant(0.5f, 100, 8000), 1.0f);
    const int fast = m.Start(Constant(0.25f, 100, 8000), 1.0f, 2.0f);
    const int looped = m.Start(Constant(0.125f, 100, 8000), 1.0f, 1.0f, true);
    auto out = Mix(m, 150);
    // Frame 99 is the last one with all three voices: 0.5 + 0.25 + 0.125 = 0.875. By frame 149 the
    // fast one has dropped out, leaving 0.625.
    EXPECT_NEAR(out[2 * 99], 0.875f, 1e-3f);
    EXPECT_NEAR(out[2 * 149], 0.625f, 1e-3f) << "the fast voice should be over";
    EXPECT_FALSE(m.IsPlaying(fast));
    out = Mix(m, 100);
    // This buffer starts at overall frame 150, so index 20 is frame 170, before the plain voice
    // ends at 200, and index 99 is frame 249, after it.
    EXPECT_NEAR(out[2 * 20], 0.625f, 1e-3f);
    EXPECT_NEAR(out[2 * 99], 0.125f, 1e-3f) << "the plain voice should be over";
    EXPECT_FALSE(m.IsPlaying(plain));
    EXPECT_TRUE(m.IsPlaying(looped));
    // Pausing silences the output but keeps the looped voice, which has to be stopped explicitly
    // before the count falls to zero.
    m.SetPaused(true);
    EXPECT_EQ(Mix(m, 4)[0], 0.0f);
    m.SetPaused(false);
    m.Stop(looped);
    EXPECT_EQ(m.voiceCount(), 0u);
    // Start returns 0 when there is nothing to play, so 0 is never a valid voice id.
    EXPECT_EQ(m.Start(nullptr, 1.0f), 0);
    EXPECT_EQ(m.Start(Constant(0.5f, 0), 1.0f), 0) << "an empty clip has nothing to play";
}

// A 16-bit mono WAV file of a constant level.
std::string Wav(float level, int frames, int rate) {
    auto clip = Constant(level, frames, rate);
    std::string s = "RIFF";
    // Numbers are appended in the host's byte order, which matches the format on little-endian
    // machines.
    auto u32 = [&](uint32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { s.append(reinterpret_cast<const char*>(&v), 2); };
    // The size field leaves out the 8 bytes of the RIFF tag and of itself: 44 header bytes less 8
    // is 36, plus the samples. For 48000 frames that is 36 + 96000.
    u32(36 + static_cast<uint32_t>(clip->data.size()));
    s += "WAVEfmt ";
    u32(16);
    // PCM format, then one channel. The byte rate and block size below follow from that: 2 bytes
    // per frame, rate * 2 per second.
    u16(1);
    u16(1);
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate * 2));
    u16(2);
    u16(16);
    s += "data";
    u32(static_cast<uint32_t>(clip->data.size()));
    s.append(reinterpret_cast<const char*>(clip->data.data()), clip->data.size());
    return s;
}

// Playing a source only leaves entries in the log; the mixer hears of them when the feed polls.
// That is why a Poll comes before each check of the voices.
TEST(AudioFeedTest, PlaysWhatTheLogRecordsAndFollowsTheSource) {
    TestWorld w;
    std::filesystem::create_directories(w.assetsDir() + "/Audio");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the clip is loaded. One second of sound outlasts the few frames mixed here, so no
    // voice ends by itself.
    std::ofstream(w.assetsDir() + "/Audio/Beep.wav", std::ios::binary) << Wav(0.5f, 48000, 48000);
    AudioMixer mixer(48000);
    AudioFeed feed(mixer);
    auto* log = w.rt().module<AudioPlayLog>();
    ASSERT_NE(log, nullptr);

    GameObject* go = w.Create("Speaker");
    auto* source = go->AddComponent<AudioSource>();
    // Keeps the source from starting by itself, which would add a voice to the counts below.
    source->playOnAwake = false;
    source->clip = AudioClip::Load("Audio/Beep.wav");
    ASSERT_NE(source->clip, nullptr);
    w.Frames(1);

    source->Play();
    source->PlayOneShot("Audio/Beep.wav", 0.5f);
    feed.Poll(*log);
    EXPECT_EQ(mixer.voiceCount(), 2u);
    EXPECT_EQ(feed.followedCount(), 1u) << "only the source's own clip follows it";
    // The source gives 0.5 at full volume and the one-shot 0.5 * 0.5, so 0.75 together.
    EXPECT_NEAR(Mix(mixer, 1)[0], 0.5f * 1.0f + 0.5f * 0.5f, 1e-3f);

    source->mute = true;
    feed.Poll(*log);
    EXPECT_NEAR(Mix(mixer, 1)[0], 0.25f, 1e-3f) << "muting silences the source, not its one-shots";

    source->Stop();
    feed.Poll(*log);
    EXPECT_EQ(feed.followedCount(), 0u);
    EXPECT_EQ(mixer.voiceCount(), 1u) << "the one-shot plays out";

    // Playing again restarts rather than piling up; destroying the source ends its sound.
    source->mute = false;
    source->Play();
    feed.Poll(*log);
    source->Play();
    feed.Poll(*log);
    // Two plays leave one followed voice, as the second replaces the first.
    EXPECT_EQ(feed.followedCount(), 1u);
    Object::Destroy(go);
    w.Frames(1);
    feed.Poll(*log);
    EXPECT_EQ(feed.followedCount(), 0u);
    // The voice left over is the one-shot from the start, which outlives even the destroyed
    // source.
    EXPECT_EQ(mixer.voiceCount(), 1u);
}

}  // namespace
}  // namespace zorvan::test::render

namespace zorvan::test::render {
namespace {

// The clips scripts/make_audio.py makes for the game: each must load, be short and be audible.
TEST(ShippedClipsTest, EveryEffectLoadsAndIsAudible) {
    struct Case {
        const char* file;
        float minSeconds, maxSeconds;
    };
    const std::vector<Case> cases = {{"PortalWhoosh", 0.3f, 1.0f}, {"Shot", 0.1f, 0.5f},      {"HitImpact", 0.1f, 0.5f},
                                     {"Cheer", 1.0f, 2.5f},        {"Click", 0.02f, 0.15f},   {"WinJingle", 0.8f, 2.0f},
                                     {"FailSting", 0.6f, 1.6f}};
    for (const Case& c : cases) {
        const std::string path = std::string(ZORVAN_SOURCE_DIR) + "/Assets/Audio/" + c.file + ".wav";
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in.good()) << path;
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string why;
        // The bytes go straight to the parser, with no world or asset lookup, so a failure here
        // concerns the file itself and the reason lands in why.
        const auto clip = ParseWav(bytes, &why);
        ASSERT_TRUE(clip.has_value()) << c.file << ": " << why;
        EXPECT_GE(clip->length(), c.minSeconds) << c.file;
        EXPECT_LE(clip->length(), c.maxSeconds) << c.file;
        float peak = 0.0f;
        // Only channel 0 is scanned. Its peak has to fall between 0.5 and 0.99: loud enough to
        // hear, yet short of full scale, where a waveform would be cut off.
        for (int i = 0; i < clip->samples; ++i) peak = std::max(peak, std::fabs(clip->Sample(i, 0)));
        EXPECT_GT(peak, 0.5f) << c.file << " is nearly silent";
        EXPECT_LT(peak, 0.99f) << c.file << " clips";
    }
}

}  // namespace
}  // namespace zorvan::test::render
