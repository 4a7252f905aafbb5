#include "SoundSynth.h"

#include <algorithm>
#include <cstdlib>

#include "core/Streams.h"
#include "storage/RiffWriterUnit.h"

namespace {

// Notes in Hz.
constexpr int32_t C4 = 262, C5 = 523, E5 = 659, G5 = 784, A5 = 880, C6 = 1047, E6 = 1319, G6 = 1568, C7 = 2093;

TTone Square(int32_t start, int32_t length, int32_t from, int32_t to, int32_t duty, int32_t level) {
    TTone t;
    t.StartMs = start;
    t.LengthMs = length;
    t.FromHz = from;
    t.ToHz = to;
    t.Duty = duty;
    t.Level = level;
    return t;
}

TTone Triangle(int32_t start, int32_t length, int32_t from, int32_t to, int32_t level) {
    TTone t = Square(start, length, from, to, 50, level);
    t.Wave = TWave::Triangle;
    return t;
}

TTone Noise(int32_t start, int32_t length, int32_t from, int32_t to, int32_t smooth, int32_t level) {
    TTone t = Square(start, length, from, to, 50, level);
    t.Wave = TWave::Noise;
    t.Smooth = smooth;
    return t;
}

TTone Held(TTone t) {
    t.Fade = false;
    return t;
}

TTone Vibrato(TTone t, int32_t hz, int32_t depth) {
    t.VibratoHz = hz;
    t.VibratoDepth = depth;
    return t;
}

TTone Attack(TTone t, int32_t ms) {
    t.AttackMs = ms;
    return t;
}

// Tones are made at four times the output rate and each four samples
// averaged into one, which keeps most of a square wave's partials above
// the output's Nyquist frequency from folding back as audible whistles.
constexpr uint32_t Oversampling = 4;
constexpr uint32_t WorkRate = SynthRate * Oversampling;

// Output samples in ms.
uint32_t Samples(int32_t ms) { return static_cast<uint32_t>(static_cast<int64_t>(std::max(ms, 0)) * SynthRate / 1000); }

// Phase step of a 32-bit accumulator for Hz at the working rate.
uint32_t PhaseStep(int64_t hz) { return static_cast<uint32_t>((std::max<int64_t>(hz, 0) << 32) / WorkRate); }

// Adds one tone into Mix at the working rate (unscaled, about +-30000 at
// level 100).
void AddTone(const TTone& t, uint16_t seed, std::vector<int32_t>& mix) {
    const uint32_t begin = Samples(t.StartMs) * Oversampling, n = Samples(t.LengthMs) * Oversampling;
    const uint32_t attack = std::min(Samples(t.AttackMs) * Oversampling, n);
    const uint32_t release = std::min(Samples(5) * Oversampling, n - attack);
    const int32_t amplitude = std::clamp(t.Level, 0, 100) * 300;
    const uint32_t duty = static_cast<uint32_t>((static_cast<uint64_t>(std::clamp(t.Duty, 1, 99)) << 32) / 100);
    uint32_t phase = 0, vibratoPhase = 0;
    uint16_t lfsr = seed ? seed : 1;
    int32_t noise = 30000, smoothed = 0;
    for (uint32_t i = 0; i < n; ++i) {
        int64_t hz = t.FromHz + static_cast<int64_t>(t.ToHz - t.FromHz) * i / n;
        if (t.VibratoHz > 0 && t.VibratoDepth != 0) {
            // Triangle from -depth to +depth.
            const int64_t v = vibratoPhase >> 16;  // 0..65535
            const int64_t tri = v < 32768 ? v * 2 - 32768 : (65535 - v) * 2 - 32768;
            hz += t.VibratoDepth * tri / 32768;
            vibratoPhase += PhaseStep(t.VibratoHz);
        }
        const uint32_t before = phase;
        phase += PhaseStep(hz);
        int32_t wave = 0;  // -30000 .. 30000
        switch (t.Wave) {
            case TWave::Square: wave = phase < duty ? 30000 : -30000; break;
            case TWave::Triangle: {
                const int64_t p = phase >> 16;
                wave = static_cast<int32_t>((p < 32768 ? p * 2 - 32768 : (65535 - p) * 2 - 32768) * 30000 / 32768);
                break;
            }
            case TWave::Noise:
                if (phase < before) {  // the generator steps once per period
                    const uint16_t bit = static_cast<uint16_t>((lfsr ^ (lfsr >> 1)) & 1);
                    lfsr = static_cast<uint16_t>((lfsr >> 1) | (bit << 14));
                    noise = (lfsr & 1) ? 30000 : -30000;
                }
                // Two more bits at the working rate: the same time constant.
                smoothed += (noise - smoothed) >> (std::clamp(t.Smooth, 0, 8) + 2);
                wave = smoothed;
                break;
        }
        // Envelope, 0 .. 32768.
        int64_t env;
        if (i < attack) {
            env = static_cast<int64_t>(i) * 32768 / attack;
        } else if (t.Fade) {
            const int64_t left = n - i, span = n - attack;
            env = left * left * 32768 / (span * span);
        } else if (i >= n - release) {
            env = static_cast<int64_t>(n - i) * 32768 / release;
        } else {
            env = 32768;
        }
        mix[begin + i] += static_cast<int32_t>(static_cast<int64_t>(wave) * amplitude / 30000 * env / 32768);
    }
}

}  // namespace

const std::vector<TSoundRecipe>& SoundRecipes() {
    static const std::vector<TSoundRecipe> recipes = {
        // A soft falling blip with a click: the bomb set down.
        {sfxBombDropped, 40, 0x2A1, {Square(0, 90, 330, 140, 50, 100), Noise(0, 25, 4000, 4000, 2, 40)}},
        // A rumbling burst: noise falling in pitch over a low square drop.
        {sfxExplosion,
         70,
         0x1D3,
         {Attack(Noise(0, 560, 6000, 1200, 2, 100), 2), Square(0, 360, 90, 40, 50, 55)}},
        // A short dull thud.
        {sfxRockLands, 55, 0x3C7, {Noise(0, 140, 2500, 1200, 4, 100), Square(0, 120, 70, 45, 50, 70)}},
        // Rising three notes, thin square.
        {sfxPickupEnergy,
         28,
         0x11,
         {Held(Square(0, 50, E6, E6, 25, 100)), Held(Square(50, 50, G6, G6, 25, 100)), Square(100, 110, C7, C7, 25, 100)}},
        // Two notes, a fourth up.
        {sfxPickupBombs, 28, 0x12, {Held(Square(0, 60, G5, G5, 50, 100)), Square(60, 110, C6, C6, 50, 100)}},
        // A major arpeggio ending on a held, wavering octave, with a soft
        // triangle an octave below.
        {sfxPickupLife,
         30,
         0x13,
         {Held(Square(0, 70, C5, C5, 25, 100)), Held(Square(70, 70, E5, E5, 25, 100)),
          Held(Square(140, 70, G5, G5, 25, 100)), Vibrato(Square(210, 230, C6, C6, 25, 100), 7, 10),
          Triangle(0, 440, C4, C4, 45)}},
        // A tiny high tick: dots are many.
        {sfxPickupDot, 20, 0x14, {Square(0, 35, 1760, C7, 50, 100)}},
        // A fast falling zap with a hiss.
        {sfxEnemyDestroyed, 50, 0x2B5, {Square(0, 220, 1200, 200, 25, 100), Noise(0, 90, 8000, 3000, 1, 50)}},
        // A long wavering fall into noise.
        {sfxPlayerDestroyed,
         60,
         0x35B,
         {Vibrato(Square(0, 800, 700, 60, 50, 100), 10, 30), Noise(100, 600, 3000, 800, 3, 60)}},
        // A little fanfare: up the chord to a held top note over a bass.
        {sfxLevelWon,
         40,
         0x15,
         {Held(Square(0, 100, G5, G5, 50, 90)), Held(Square(100, 100, C6, C6, 50, 90)),
          Held(Square(200, 100, E6, E6, 50, 90)), Vibrato(Square(300, 420, G6, G6, 50, 100), 6, 12),
          Triangle(300, 420, C4, C4, 70)}},
        {sfxMenuMove, 25, 0x16, {Square(0, 30, A5, A5, 50, 100)}},
        {sfxMenuSelect, 28, 0x17, {Held(Square(0, 45, A5, A5, 25, 100)), Square(45, 85, E6, E6, 25, 100)}},
        {sfxMapMove, 35, 0x18, {Triangle(0, 60, 600, 900, 100)}},
        // A rising whoosh with an echo.
        {sfxMapConfirm, 35, 0x19, {Square(0, 250, 300, 1200, 12, 100), Square(60, 220, 450, 1800, 12, 50)}},
    };
    return recipes;
}

uint32_t RecipeSamples(const TSoundRecipe& recipe) {
    uint32_t n = 0;
    for (const TTone& t : recipe.Tones) n = std::max(n, Samples(t.StartMs) + Samples(t.LengthMs));
    return n;
}

std::vector<int16_t> Synthesise(const TSoundRecipe& recipe) {
    std::vector<int32_t> work(static_cast<size_t>(RecipeSamples(recipe)) * Oversampling, 0);
    for (const TTone& t : recipe.Tones) AddTone(t, recipe.Seed, work);
    std::vector<int32_t> mix(RecipeSamples(recipe), 0);
    for (size_t i = 0; i < mix.size(); ++i) {
        int32_t sum = 0;
        for (uint32_t k = 0; k < Oversampling; ++k) sum += work[i * Oversampling + k];
        mix[i] = sum / static_cast<int32_t>(Oversampling);
    }
    int64_t peak = 0;
    for (int32_t s : mix) peak = std::max<int64_t>(peak, std::abs(s));
    const int64_t target = 32767LL * std::clamp(recipe.PeakPercent, 0, 100) / 100;
    std::vector<int16_t> out(mix.size());
    for (size_t i = 0; i < mix.size(); ++i)
        out[i] = static_cast<int16_t>(peak == 0 ? 0 : (mix[i] * target + (mix[i] < 0 ? -peak / 2 : peak / 2)) / peak);
    return out;
}

std::string MakeWave(const std::vector<int16_t>& samples, uint32_t rate) {
    TMemoryStream out;
    TRiffWriter w(out);
    w.BeginForm("WAVE");
    TMemoryStream format;
    format.WriteU16(1);         // PCM
    format.WriteU16(1);         // mono
    format.WriteU32(rate);
    format.WriteU32(rate * 2);  // bytes per second
    format.WriteU16(2);         // bytes per frame
    format.WriteU16(16);        // bits per sample
    w.WriteChunk("fmt ", format);
    TMemoryStream data;
    for (int16_t s : samples) data.WriteU16(static_cast<uint16_t>(s));
    w.WriteChunk("data", data);
    w.EndChunk();
    return out.AsString();
}
