#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/SoundUnit.h"

// The game's sound effects, synthesised from short recipes the way old
// sound chips made them: square, triangle and noise tones with linear pitch
// sweeps, vibrato and envelopes. Everything is integer arithmetic, so the
// samples are the same on every machine and build.

enum class TWave { Square, Triangle, Noise };

// One tone of a recipe. Tones of a recipe are summed.
struct TTone {
    TWave Wave = TWave::Square;
    int32_t StartMs = 0;
    int32_t LengthMs = 100;
    // Pitch, swept linearly from FromHz to ToHz over the tone. For noise
    // this is the rate at which the noise generator steps (higher: hissier).
    int32_t FromHz = 440;
    int32_t ToHz = 440;
    int32_t Duty = 50;         // square: percent of the period spent high
    int32_t Level = 100;       // relative to the recipe's other tones, 0..100
    int32_t AttackMs = 1;      // linear rise from silence
    bool Fade = true;          // after the attack, a quadratic fall to silence; else held with a 5 ms release
    int32_t VibratoHz = 0;     // triangle vibrato rate
    int32_t VibratoDepth = 0;  // in Hz
    int32_t Smooth = 0;        // noise: one-pole low-pass, 0 (none) .. 8 (dull)
};

struct TSoundRecipe {
    TSoundEffect Effect;
    int32_t PeakPercent;  // the loudest sample, in percent of full scale
    uint16_t Seed;        // noise generator start (not 0)
    std::vector<TTone> Tones;
};

constexpr uint32_t SynthRate = 22050;

// The recipe of every effect, in effect order.
const std::vector<TSoundRecipe>& SoundRecipes();

// The recipe's samples at SynthRate: as long as its latest-ending tone,
// scaled so that the loudest sample is PeakPercent of full scale.
std::vector<int16_t> Synthesise(const TSoundRecipe& recipe);

// A RIFF WAVE file: 16-bit mono PCM.
std::string MakeWave(const std::vector<int16_t>& samples, uint32_t rate);

// The length in samples Synthesise gives the recipe.
uint32_t RecipeSamples(const TSoundRecipe& recipe);
