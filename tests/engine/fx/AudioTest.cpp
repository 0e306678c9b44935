/*
 * Checks the WAV parser on files built in memory, and then the audio sources that play such clips.
 * MakeWav turns a layout into bytes, with settings that can break one part of the header at a
 * time, and the parser tests compare its result or its reason for refusal with that layout. The
 * fixture writes the same kind of files into a temporary assets folder and starts a world on it;
 * its tests then load a scene, run frames and read what was recorded in the play log. Time moves
 * just by the frames a test runs, 1/60 s each, so the expected positions in a clip follow from
 * frame counts.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/fx/AudioClip.h"
#include "engine/fx/internal/AudioPlayLog.h"
#include "engine/fx/AudioSource.h"
#include "engine/scene/SceneManager.h"
#include "tests/support/engine/TestWorld.h"

using namespace engine;
using zorvan::test::TempDir;
using zorvan::test::TestWorld;

namespace {

// WAV numbers are little-endian, so the low byte goes first: 0x1234 is written as 34 12. The
// shifts make this independent of the byte order of the machine.
void Put16(std::string& s, uint16_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
}
// The low half goes first, so 0x12345678 is written as 78 56 34 12.
void Put32(std::string& s, uint32_t v) {
    Put16(s, static_cast<uint16_t>(v & 0xFFFF));
    Put16(s, static_cast<uint16_t>(v >> 16));
}

// The tests fill this by position, as in {1, 2, 8000, 16, 10, 1}, so the order of the fields
// matters. Reordering them or adding one in the middle would silently change the meaning of those
// lists. Fields left out keep the defaults, which describe a valid file.
struct WavLayout {
    uint16_t format = 1;
    uint16_t channels = 1;
    uint32_t rate = 8000;
    uint16_t bits = 16;
    uint32_t frames = 2000;
    // Added to the block alignment in the header alone; the sample data keeps its true frame size.
    int blockAlignDelta = 0;
    bool withData = true;
    uint32_t claimedExtra = 0;  // data chunk size larger than what follows
    std::string extraChunk;      // a chunk placed before "fmt "
};

// A WAV file of silence, except that sample i of channel 0 is i * 100 (16-bit) for checking reads.
std::string MakeWav(const WavLayout& s) {
    // The division drops any remainder, so 12-bit samples take one byte each here. With zero
    // channels a frame has no bytes and the data stays empty.
    const uint32_t frameBytes = s.channels * (s.bits / 8u);
    std::string data;
    for (uint32_t f = 0; f < s.frames; ++f)
        for (uint16_t c = 0; c < s.channels; ++c) {
            if (s.bits == 16) {
                // Just the low 16 bits are kept, so values pass the int16 range from frame 328 on,
                // where f * 100 is 32800. The sample checks read low frames, well before that.
                Put16(data, static_cast<uint16_t>(c == 0 ? static_cast<int16_t>(f * 100) : 0));
            } else {
                // 8-bit samples are unsigned with their middle at 128, so silence is 0x80 there;
                // for the other sizes it is zero bytes.
                for (uint32_t b = 0; b < s.bits / 8u; ++b) data += s.bits == 8 ? '\x80' : '\0';
            }
        }
    std::string body = "WAVE" + s.extraChunk;
    body += "fmt ";
    // The length of the format fields that follow: 2 + 2 + 4 + 4 + 2 + 2 = 16 bytes.
    Put32(body, 16);
    Put16(body, s.format);
    Put16(body, s.channels);
    Put32(body, s.rate);
    // Bytes per second, using the true frame size even when the block alignment below is altered.
    Put32(body, s.rate * frameBytes);
    Put16(body, static_cast<uint16_t>(static_cast<int>(frameBytes) + s.blockAlignDelta));
    Put16(body, s.bits);
    if (s.withData) {
        body += "data";
        // claimedExtra raises the stated size but adds no bytes. Ten mono 16-bit frames with an
        // extra 64 claim 84 bytes where 20 follow.
        Put32(body, static_cast<uint32_t>(data.size()) + s.claimedExtra);
        body += data;
    }
    std::string out = "RIFF";
    // The RIFF size counts what comes after the size field itself, starting with "WAVE".
    Put32(out, static_cast<uint32_t>(body.size()));
    return out + body;
}

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// The length is frames divided by rate, whatever the channels or sample size: 22050 frames at
// 44100 give 0.5 s, and 1200 at 48000 give 0.025 s.
TEST(WavTest, HeaderGivesLengthChannelsAndRate) {
    struct Case {
        const char* what;
        WavLayout layout;
        float length;
    };
    std::string junk = "LIST";
    // The stated size is 3 and leaves out the padding byte. A reader that skipped just 3 bytes
    // would start the next chunk name on the padding and miss "fmt ".
    Put32(junk, 3);
    junk += "abc";
    junk += '\0';  // odd chunks are padded to an even size
    const std::vector<Case> cases = {
        {"mono 16-bit", {1, 1, 8000, 16, 2000}, 0.25f},
        {"stereo 16-bit", {1, 2, 44100, 16, 22050}, 0.5f},
        {"mono 8-bit", {1, 1, 11025, 8, 11025}, 1.0f},
        {"24-bit", {1, 2, 48000, 24, 1200}, 0.025f},
        {"float", {3, 1, 16000, 32, 4000}, 0.25f},
        {"with an odd-sized chunk first", {1, 1, 8000, 16, 800, 0, true, 0, junk}, 0.1f},
    };
    for (const Case& c : cases) {
        std::string why;
        auto clip = ParseWav(Bytes(MakeWav(c.layout)), &why);
        ASSERT_TRUE(clip.has_value()) << c.what << ": " << why;
        EXPECT_EQ(clip->channels, c.layout.channels) << c.what;
        EXPECT_EQ(clip->frequency, static_cast<int>(c.layout.rate)) << c.what;
        EXPECT_EQ(clip->bitsPerSample, c.layout.bits) << c.what;
        EXPECT_EQ(clip->samples, static_cast<int>(c.layout.frames)) << c.what;
        EXPECT_NEAR(clip->length(), c.length, 1e-6f) << c.what;
        EXPECT_EQ(clip->data.size(), size_t(c.layout.frames) * c.layout.channels * (c.layout.bits / 8u)) << c.what;
    }
}

// Sample takes a frame and a channel and scales 16-bit values by 32768, so frame 3 of channel 0,
// stored as 300, reads as 300 / 32768. Indices outside the clip read as silence: with 10 frames
// the last valid one is 9, and with two channels the last is 1.
TEST(WavTest, SamplesAreReadAsStored) {
    std::string why;
    auto clip = ParseWav(Bytes(MakeWav({1, 2, 8000, 16, 10})), &why);
    ASSERT_TRUE(clip) << why;
    EXPECT_FLOAT_EQ(clip->Sample(3, 0), 300.0f / 32768.0f);
    EXPECT_FLOAT_EQ(clip->Sample(3, 1), 0.0f);
    EXPECT_FLOAT_EQ(clip->Sample(10, 0), 0.0f) << "past the end";
    EXPECT_FLOAT_EQ(clip->Sample(0, 2), 0.0f) << "no such channel";
    auto eight = ParseWav(Bytes(MakeWav({1, 1, 8000, 8, 4})), &why);
    ASSERT_TRUE(eight) << why;
    EXPECT_FLOAT_EQ(eight->Sample(2, 0), 0.0f) << "8-bit silence is 128";
}

TEST(WavTest, FaultyFilesAreRefusedWithAReason) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    std::string notWave = MakeWav({});
    // The form type sits at offset 8, after "RIFF" and the 4-byte size. The replacement is also
    // four characters long, so the sizes stay right and just the kind of file is wrong.
    notWave.replace(8, 4, "AVI ");
    // Each reason is a part of the full message. The alignment case is stereo 16-bit, 4 bytes per
    // frame, plus the delta of 1, hence 5. The last case passes its length of 12 because the bytes
    // contain zeros, where a plain C string would end.
    const std::vector<Case> cases = {
        {"empty", "", "not a RIFF/WAVE file"},
        {"another RIFF kind", notWave, "not a RIFF/WAVE file"},
        {"no data", MakeWav({1, 1, 8000, 16, 10, 0, false}), "no data chunk"},
        {"data cut short", MakeWav({1, 1, 8000, 16, 10, 0, true, 64}), "runs past the end"},
        {"compressed", MakeWav({2, 1, 8000, 16, 10}), "unsupported sample format 2"},
        {"12-bit", MakeWav({1, 1, 8000, 12, 10}), "unsupported sample size of 12 bits"},
        {"wrong block alignment", MakeWav({1, 2, 8000, 16, 10, 1}), "block alignment 5"},
        {"no channels", MakeWav({1, 0, 8000, 16, 10}), "zero channels"},
        {"just a header", std::string("RIFF\x04\0\0\0WAVE", 12), "no format chunk"},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(ParseWav(Bytes(c.bytes), &why).has_value()) << c.what;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
    }
}

// Each test gets its own folder and world. The Radio plays Music on wake at volume 0.8, while the
// Bell is silent on wake, muted and at pitch 2, so a test can tell the two apart in the log. The
// scene is written here but not loaded; tests that need its objects load it themselves.
class AudioTest : public ::testing::Test {
protected:
    AudioTest() {
        assets.Write("Audio/Music.wav", MakeWav({1, 1, 8000, 16, 2000}));  // 0.25 s
        assets.Write("Audio/Ping.wav", MakeWav({1, 2, 8000, 16, 800}));    // 0.1 s
        assets.Write("Audio/Noise.wav", "this is not audio");
        assets.Write("Scenes/Room.json", R"({"objects": [
            {"name": "Radio", "components": [{"type": "AudioSource", "clip": "Audio/Music.wav", "volume": 0.8}]},
            {"name": "Bell", "components": [{"type": "AudioSource", "clip": "Audio/Ping.wav", "playOnAwake": false,
                                             "pitch": 2, "mute": true}]}]})");
        w = std::make_unique<TestWorld>(assets.path());
    }
    // The object found is used without a check, so the scene has to be loaded before this is
    // called.
    AudioSource* Source(const char* name) { return GameObject::Find(name)->GetComponent<AudioSource>(); }
    // This refers to the log's own list, so a new call sees later plays. References to single
    // entries should be taken after the last play of a test, since the list may move its entries
    // when it grows.
    const std::vector<AudioPlay>& Plays() { return w->rt().module<AudioPlayLog>()->plays(); }
    TempDir assets;
    // Declared after the folder, so it is destroyed before the folder object whose path it was
    // given.
    std::unique_ptr<TestWorld> w;
};

TEST_F(AudioTest, PlaysAreRecordedWithVolumeAndOneShotFlag) {
    ASSERT_TRUE(w->Load("Scenes/Room.json"));
    ASSERT_EQ(Plays().size(), 1u) << "the radio plays on wake, the bell does not";
    EXPECT_EQ(Plays()[0].objectName, "Radio");
    EXPECT_EQ(Plays()[0].clip, "Audio/Music.wav");
    EXPECT_FLOAT_EQ(Plays()[0].volume, 0.8f);
    EXPECT_FALSE(Plays()[0].oneShot);
    EXPECT_EQ(Plays()[0].source.get(), Source("Radio"));

    w->Frames(3);
    AudioSource* radio = Source("Radio");
    // The logged volume is the source's 0.8 times the scale of 0.5, which gives 0.4.
    radio->PlayOneShot("Audio/Ping.wav", 0.5f);
    AudioSource* bell = Source("Bell");
    bell->Play();
    ASSERT_EQ(Plays().size(), 3u);
    const AudioPlay& shot = Plays()[1];
    EXPECT_EQ(shot.frame, 3u);
    EXPECT_NEAR(shot.time, 3.0 / 60.0, 1e-9);
    EXPECT_EQ(shot.clip, "Audio/Ping.wav");
    EXPECT_FLOAT_EQ(shot.volume, 0.4f) << "the source's volume times the scale";
    EXPECT_TRUE(shot.oneShot);
    const AudioPlay& ring = Plays()[2];
    EXPECT_EQ(ring.objectName, "Bell");
    EXPECT_FALSE(ring.oneShot);
    // Muting does not keep a play out of the log; it is recorded with the flag set.
    EXPECT_TRUE(ring.muted);
    EXPECT_FLOAT_EQ(ring.pitch, 2.0f);
    EXPECT_EQ(w->rt().module<AudioPlayLog>()->CountOf("Audio/Ping.wav"), 2u);
}

// The Radio's clip lasts 0.25 s and has been running since the load; the Bell's lasts 0.05 s at
// its pitch. At frame 2 (0.033 s) both play, at frame 4 (0.067 s) the Bell is done, and between
// frames 14 (0.233 s) and 16 (0.267 s) the Radio ends too. Its time then stays at the clip's
// length of 0.25 instead of running on.
TEST_F(AudioTest, IsPlayingLastsForTheClipAtItsPitch) {
    ASSERT_TRUE(w->Load("Scenes/Room.json"));
    AudioSource* radio = Source("Radio");
    AudioSource* bell = Source("Bell");
    bell->Play();  // 0.1 s at pitch 2: 0.05 s
    struct Check {
        int frame;
        bool radio, bell;
        float radioTime;
    };
    const std::vector<Check> checks = {{2, true, true, 2 / 60.0f}, {4, true, false, 4 / 60.0f},
                                       {14, true, false, 14 / 60.0f}, {16, false, false, 0.25f}};
    int done = 0;
    for (const Check& c : checks) {
        // The frames in the list count from the load, so just the difference to the last check is
        // run.
        w->Frames(c.frame - done);
        done = c.frame;
        EXPECT_EQ(radio->isPlaying(), c.radio) << "radio at frame " << c.frame;
        EXPECT_EQ(bell->isPlaying(), c.bell) << "bell at frame " << c.frame;
        EXPECT_NEAR(radio->time(), c.radioTime, 1e-5f) << "at frame " << c.frame;
    }

    radio->loop = true;
    radio->Play();
    // 33 frames are 0.55 s, which is two full passes of 0.25 s and 0.05 s into the third.
    w->Frames(33);
    EXPECT_TRUE(radio->isPlaying()) << "a looping clip plays until stopped";
    EXPECT_NEAR(radio->time(), 33 / 60.0f - 0.25f * 2, 1e-4f) << "wrapped twice";
    radio->Stop();
    EXPECT_FALSE(radio->isPlaying());

    radio->loop = false;
    // The source was stopped above, so the one-shot alone makes it count as playing. The clip
    // lasts 0.1 s: 5 frames are 0.083 s and 7 are 0.117 s.
    radio->PlayOneShot("Audio/Ping.wav");
    w->Frames(5);
    EXPECT_TRUE(radio->isPlaying()) << "a one-shot counts as playing";
    w->Frames(2);
    EXPECT_FALSE(radio->isPlaying());
}

TEST_F(AudioTest, PauseHoldsThePlace) {
    ASSERT_TRUE(w->Load("Scenes/Room.json"));
    AudioSource* radio = Source("Radio");
    w->Frames(6);
    radio->Pause();
    // The pause lasts 0.5 s, twice the length of the clip. If time ran on while paused, the clip
    // would have ended and could not go on from 0.1 s.
    w->Frames(30);
    EXPECT_FALSE(radio->isPlaying());
    EXPECT_NEAR(radio->time(), 0.1f, 1e-5f);
    radio->UnPause();
    w->Frames(6);
    EXPECT_TRUE(radio->isPlaying());
    EXPECT_NEAR(radio->time(), 0.2f, 1e-5f);
    EXPECT_EQ(Plays().size(), 1u) << "unpausing is not a new play";
}

// Each refusal must leave the play log as it was, so the count stays at the one play from the
// load. A file that is not there and a file that is not audio give different reasons in the log.
TEST_F(AudioTest, InactiveSourcesAndMissingClipsAreRefusedWithoutAPlay) {
    ASSERT_TRUE(w->Load("Scenes/Room.json"));
    AudioSource* bell = Source("Bell");
    bell->gameObject()->SetActive(false);
    bell->Play();
    bell->PlayOneShot("Audio/Ping.wav");
    EXPECT_FALSE(bell->isPlaying());
    EXPECT_TRUE(w->log.Contains("AudioSource.Play on 'Bell': the source is not active and enabled"));

    AudioSource* radio = Source("Radio");
    radio->PlayOneShot("Audio/Gone.wav");
    radio->PlayOneShot("Audio/Noise.wav");
    radio->PlayOneShot(std::shared_ptr<AudioClip>());
    EXPECT_TRUE(w->log.Contains(
        "AudioSource.PlayOneShot on 'Radio': the audio clip \"Audio/Gone.wav\" cannot be used: the file was not found"));
    EXPECT_TRUE(w->log.Contains(
        "AudioSource.PlayOneShot on 'Radio': the audio clip \"Audio/Noise.wav\" cannot be used: not a RIFF/WAVE file"));
    EXPECT_EQ(Plays().size(), 1u) << "only the radio's own play on wake";

    auto* bare = w->Create("Bare")->AddComponent<AudioSource>();
    bare->Play();
    EXPECT_FALSE(bare->isPlaying()) << "no clip, nothing to play";
    EXPECT_EQ(Plays().size(), 1u);
}

TEST_F(AudioTest, ClipFaultsAreContentErrorsAtTheField) {
    struct Case {
        const char* clip;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"\"Audio/Missing.wav\"", "the audio clip \"Audio/Missing.wav\" cannot be used: the file was not found"},
        {"\"Audio/Noise.wav\"", "the audio clip \"Audio/Noise.wav\" cannot be used: not a RIFF/WAVE file"},
        {"\"../Outside.wav\"", "cannot be used: expected a path inside the assets folder"},
        {"12", "expected an audio clip path"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string file = "Scenes/BadAudio" + std::to_string(i) + ".json";
        // The first component is valid and the second carries the bad clip, so the error path must
        // name index 1 and not simply the first AudioSource. The clip text is put in as raw JSON,
        // which is why the path cases bring their own quotes and 12 arrives as a number.
        assets.Write(file, std::string(R"({"objects": [{"name": "Speaker", "components": [
            {"type": "AudioSource", "volume": 1}, {"type": "AudioSource", "clip": )") + cases[i].clip + "}]}]}");
        ContentErrors errors;
        EXPECT_FALSE(w->rt().module<SceneLoader>()->LoadNowByPath(file, &errors)) << cases[i].clip;
        ASSERT_EQ(errors.size(), 1u) << cases[i].clip;
        EXPECT_EQ(errors[0].file, file);
        EXPECT_EQ(errors[0].path, "/objects/0/components/1/clip");
        EXPECT_NE(errors[0].message.find(cases[i].message), std::string::npos) << errors[0].ToString();
    }
    EXPECT_TRUE(Plays().empty()) << "nothing of a faulty scene woke up";
}

TEST_F(AudioTest, ClipsAreLoadedOncePerRuntime) {
    auto a = AudioClip::Load("Audio/Music.wav");
    auto b = AudioClip::Load("Audio/Music.wav");
    ASSERT_NE(a, nullptr);
    // This compares pointers: both loads must share one clip object, not hold equal copies.
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->name, "Music");
    EXPECT_EQ(a->path, "Audio/Music.wav");
}

}  // namespace
