// The sound effects' mixer on a buffer of our own (no audio device), the
// WAVE reader, and the one-start-per-frame rule of PlaySound.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "core/Streams.h"
#include "platform/QV_SDL.h"
#include "platform/SoundUnit.h"

namespace {

// Builds a mono sound at the given rate. The default of 44100 matches the mixers in these tests,
// so each sample fills exactly one frame.
TSoundData Sound(std::vector<int16_t> samples, uint32_t rate = 44100) {
    TSoundData s;
    s.Samples = std::move(samples);
    s.Rate = rate;
    return s;
}

// Mixes Frames frames; checks that both channels agree and returns the left.
std::vector<int32_t> MixFrames(TMixer& mixer, int32_t frames) {
    // The buffer is prefilled with 12345 so any frame the mixer leaves unwritten shows up as 12345
    // instead of looking like silence. The buffer holds frames left/right pairs, 2 * frames values
    // in all.
    std::vector<int16_t> out(static_cast<size_t>(2 * frames), 12345);
    mixer.Mix(out.data(), frames);
    std::vector<int32_t> left;
    for (int32_t i = 0; i < frames; ++i) {
        // A mono sound must reach both channels equally, and a mismatch names the frame.
        EXPECT_EQ(out[2 * i], out[2 * i + 1]) << "frame " << i;
        left.push_back(out[2 * i]);
    }
    return left;
}

}  // namespace

// Scaling comes before clipping. At 50 the sum 30000 + 10000 = 40000 becomes 20000 rather than
// clipping first to 32767 and then halving to 16383.
TEST(Mixer, SumsVoicesScalesByVolumeAndClips) {
    const TSoundData a = Sound({10000, 20000, 30000, -30000});
    const TSoundData b = Sound({10000, 20000, 10000, -10000});
    struct TCase {
        int32_t Volume;
        bool WithB;
        std::vector<int32_t> Out;  // five frames: the sounds' four, then silence
    } cases[] = {
        {100, false, {10000, 20000, 30000, -30000, 0}},
        {100, true, {20000, 32767, 32767, -32768, 0}},  // 40000 and -40000 clip
        {50, true, {10000, 20000, 20000, -20000, 0}},
        {0, true, {0, 0, 0, 0, 0}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE("volume " + std::to_string(c.Volume) + (c.WithB ? " two voices" : " one voice"));
        // Each case gets a fresh mixer, so no voice or volume from the case before can add in.
        TMixer mixer(44100);
        mixer.SetVolume(c.Volume);
        ASSERT_TRUE(mixer.Start(&a));
        if (c.WithB) {
            ASSERT_TRUE(mixer.Start(&b));
        }
        EXPECT_EQ(MixFrames(mixer, 5), c.Out);
        // After five frames the four-sample sounds have ended and no voice is left.
        EXPECT_EQ(mixer.ActiveVoices(), 0);
    }
}

TEST(Mixer, ResamplesLinearlyAndStartsBetweenBuffers) {
    TMixer mixer(44100);
    const TSoundData half = Sound({0, 1000}, 22050);
    mixer.Start(&half);
    // At 22050 Hz each source sample spans two output frames. The halfway frames are interpolated:
    // 500 between 0 and 1000, then 500 again from 1000 toward zero past the end, after which only
    // silence follows.
    EXPECT_EQ(MixFrames(mixer, 6), (std::vector<int32_t>{0, 500, 1000, 500, 0, 0}));
    // A start between two buffers plays from the next buffer's first frame.
    const TSoundData one = Sound({7000}, 44100);
    // With nothing playing these two frames are silent, and the next start falls on the boundary
    // between buffers.
    EXPECT_EQ(MixFrames(mixer, 2), (std::vector<int32_t>{0, 0}));
    mixer.Start(&one);
    EXPECT_EQ(MixFrames(mixer, 2), (std::vector<int32_t>{7000, 0}));
}

TEST(Mixer, FullVoicesGiveWayOldestFirstAndAFullRingDropsStarts) {
    TMixer mixer(44100);
    const TSoundData longSound = Sound(std::vector<int16_t>(100, 100));
    const TSoundData marker = Sound({-5000, -5000});
    // Each pass starts one long voice and then mixes one frame, so voices started earlier have
    // advanced further through their sound.
    for (int32_t i = 0; i < TMixer::VoiceCount; ++i) {
        mixer.Start(&longSound);
        MixFrames(mixer, 1);  // each voice one frame further than the next
    }
    EXPECT_EQ(mixer.ActiveVoices(), TMixer::VoiceCount);
    // The ninth start replaces the first voice: 7 long voices + the marker.
    mixer.Start(&marker);
    // Seven long voices give 100 each, and the marker's first sample adds -5000, so 700 - 5000 =
    // -4300.
    EXPECT_EQ(MixFrames(mixer, 1), std::vector<int32_t>{7 * 100 - 5000});
    EXPECT_EQ(mixer.ActiveVoices(), TMixer::VoiceCount);

    TMixer idle(44100);
    // Without any Mix call the starts only queue up, so QueueSize starts are accepted and the next
    // one is refused. A null sound and a sound with no samples are refused as well.
    for (uint32_t i = 0; i < TMixer::QueueSize; ++i) EXPECT_TRUE(idle.Start(&marker));
    EXPECT_FALSE(idle.Start(&marker));
    EXPECT_FALSE(idle.Start(nullptr));
    const TSoundData empty;
    EXPECT_FALSE(idle.Start(&empty));
}

namespace {

// Le16 writes the low byte first, the little-endian order RIFF uses, and Le32 does the same from
// two Le16 halves. For example, 0x1234 becomes the bytes 0x34 then 0x12.
std::string Le16(uint16_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
std::string Le32(uint32_t v) { return Le16(static_cast<uint16_t>(v & 0xFFFF)) + Le16(static_cast<uint16_t>(v >> 16)); }

// The byte rate is rate * channels * bits / 8 and the block size is channels * bits / 8. For 11025
// Hz stereo 8-bit these are 22050 and 2.
std::string Format(uint16_t kind, uint16_t channels, uint32_t rate, uint16_t bits) {
    std::string f = Le16(kind) + Le16(channels) + Le32(rate) + Le32(rate * channels * bits / 8) +
                    Le16(static_cast<uint16_t>(channels * bits / 8)) + Le16(bits);
    return "fmt " + Le32(static_cast<uint32_t>(f.size())) + f;
}
std::string Data(const std::string& bytes) { return "data" + Le32(static_cast<uint32_t>(bytes.size())) + bytes; }
std::string Riff(const std::string& type, const std::string& body) {
    // The RIFF size counts the four bytes of the form type as well as the body.
    return "RIFF" + Le32(static_cast<uint32_t>(body.size() + 4)) + type + body;
}

}  // namespace

TEST(DecodeWave, ReadsPcmAndRefusesOtherFiles) {
    TSoundData s;
    std::string error;
    // 8-bit stereo: (255, 1) is +127*256 and -127*256, mixed to 0; (200, 200) to 72*256.
    TMemoryStream stereo8(Riff("WAVE", Format(1, 2, 11025, 8) + Data(std::string("\xFF\x01\xC8\xC8", 4))));
    ASSERT_TRUE(DecodeWave(stereo8, s, error)) << error;
    EXPECT_EQ(s.Rate, 11025u);
    EXPECT_EQ(s.Samples, (std::vector<int16_t>{0, 72 * 256}));

    struct TCase {
        const char* Name;
        std::string Bytes;
        const char* Error;
    } bad[] = {
        {"empty", "", "not a RIFF WAVE file"},
        {"other form", Riff("AVI ", Format(1, 1, 22050, 16) + Data("ab")), "not a RIFF WAVE file"},
        {"no format", Riff("WAVE", Data("ab")), "no format chunk"},
        {"no data", Riff("WAVE", Format(1, 1, 22050, 16)), "no data chunk"},
        {"float samples", Riff("WAVE", Format(3, 1, 22050, 32) + Data("abcd")), "not 8- or 16-bit PCM in one or two channels"},
        {"six channels", Riff("WAVE", Format(1, 6, 22050, 16) + Data("")), "not 8- or 16-bit PCM in one or two channels"},
        {"rate", Riff("WAVE", Format(1, 1, 1000, 16) + Data("ab")), "sample rate 1000 Hz out of range"},
    };
    // Every case must fail with exactly this message and leave s.Samples empty. Since s still
    // holds the stereo result at this point, a failed decode must clear it.
    for (const TCase& c : bad) {
        TMemoryStream m(c.Bytes);
        EXPECT_FALSE(DecodeWave(m, s, error)) << c.Name;
        EXPECT_EQ(error, c.Error) << c.Name;
        EXPECT_TRUE(s.Samples.empty()) << c.Name;
    }
}

TEST(PlaySound, StartsEachEffectOncePerFrameWithoutADevice) {
    std::vector<std::string> played;
    // The hook records only the effects that actually start. Forgetting the played sounds first
    // clears the per-frame memory left by earlier code.
    OnSoundPlayed = [&](TSoundEffect e) { played.push_back(SoundEffectName(e)); };
    ForgetPlayedSounds();
    EXPECT_FALSE(SoundRunning());
    // No audio device is open, yet PlaySound below still reports each start through the hook.
    EXPECT_FALSE(StartSound(100));  // no audio device is open
    PlaySound(sfxExplosion);
    PlaySound(sfxExplosion);
    PlaySound(sfxEnemyDestroyed);
    // A value one past the last effect is ignored, and no name is recorded for it.
    PlaySound(static_cast<TSoundEffect>(SoundEffectCount));
    // A new frame lets Explosion start again.
    ++FrameCount;
    PlaySound(sfxExplosion);
    // The hook is cleared because it captures played, which goes out of scope at the end of the
    // test.
    OnSoundPlayed = nullptr;
    EXPECT_EQ(played, (std::vector<std::string>{"Explosion", "EnemyDestroyed", "Explosion"}));
}
