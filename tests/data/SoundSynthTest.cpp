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
    {sfxBombDropped, 1984, 0xF9BABC8B},
    {sfxExplosion, 12348, 0xB945BE6A},
    {sfxRockLands, 3087, 0x2754F574},
    {sfxPickupEnergy, 4630, 0x0681A3C2},
    {sfxPickupBombs, 3748, 0x5F2812CA},
    {sfxPickupLife, 9702, 0x0A35DC2B},
    {sfxPickupDot, 771, 0x0F5B180C},
    {sfxEnemyDestroyed, 4851, 0x664BC8E4},
    {sfxPlayerDestroyed, 17640, 0x16DB8B83},
    {sfxLevelWon, 15876, 0x4ADF3182},
    {sfxMenuMove, 661, 0xBA996299},
    {sfxMenuSelect, 2866, 0xD7F39124},
    {sfxMapMove, 1323, 0xFCC00144},
    {sfxMapConfirm, 6174, 0x2CA314BF},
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
