// The synthesised sound effects: each recipe gives the same bytes on every
// build, a WAVE file the game decodes, of the recipe's length and peak.
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "SoundSynth.h"
#include "core/Streams.h"
#include "platform/SoundUnit.h"

namespace {

struct TExpectedSound {
    TSoundEffect Effect;
    uint32_t Samples;  // at 22050 Hz
    uint32_t Crc;      // of the whole WAVE file
};

// Changing a recipe changes its checksum here: listen to the new sound
// (mkdata's dump folder has the WAVE files) before updating the table.
const TExpectedSound Expected[] = {
    {sfxBombDropped, 1984, 0xE2C41C52},
    {sfxExplosion, 12348, 0x320211E4},
    {sfxRockLands, 3087, 0x541FD4C1},
    {sfxPickupEnergy, 4630, 0x875400FE},
    {sfxPickupBombs, 3748, 0xFA2A94CA},
    {sfxPickupLife, 9702, 0xAAA4DE26},
    {sfxPickupDot, 771, 0x1C535573},
    {sfxEnemyDestroyed, 4851, 0x3F7FC218},
    {sfxPlayerDestroyed, 17640, 0xD4753D5F},
    {sfxLevelWon, 15876, 0xD17D920A},
    {sfxMenuMove, 661, 0xA52EB347},
    {sfxMenuSelect, 2866, 0x6C91B7B8},
    {sfxMapMove, 1323, 0x1B957F13},
    {sfxMapConfirm, 6174, 0x6B9E3EF5},
};

uint32_t Crc(const std::string& bytes) {
    return static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

}  // namespace

TEST(SoundSynth, EveryEffectIsReproducibleDecodesAndHasItsLengthAndPeak) {
    const std::vector<TSoundRecipe>& recipes = SoundRecipes();
    ASSERT_EQ(recipes.size(), static_cast<size_t>(SoundEffectCount));
    std::set<std::string> files;
    for (size_t i = 0; i < recipes.size(); ++i) {
        const TSoundRecipe& r = recipes[i];
        SCOPED_TRACE(SoundEffectName(r.Effect));
        EXPECT_EQ(r.Effect, static_cast<TSoundEffect>(i));
        files.insert(SoundEffectFile(r.Effect));

        const std::vector<int16_t> samples = Synthesise(r);
        const std::string wave = MakeWave(samples, SynthRate);
        EXPECT_EQ(MakeWave(Synthesise(r), SynthRate), wave);
        EXPECT_EQ(samples.size(), Expected[i].Samples);
        EXPECT_EQ(RecipeSamples(r), Expected[i].Samples);
        EXPECT_EQ(Crc(wave), Expected[i].Crc) << std::hex << Crc(wave);

        int32_t peak = 0;
        for (int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int32_t>(s)));
        EXPECT_EQ(peak, 32767 * r.PeakPercent / 100);
        // Ends in silence (every tone fades or releases), so no click.
        EXPECT_LE(std::abs(static_cast<int32_t>(samples.back())), 200);

        TMemoryStream stream(wave);
        TSoundData decoded;
        std::string error;
        ASSERT_TRUE(DecodeWave(stream, decoded, error)) << error;
        EXPECT_EQ(decoded.Rate, SynthRate);
        EXPECT_EQ(decoded.Samples, samples);
    }
    EXPECT_EQ(files.size(), recipes.size());
}
