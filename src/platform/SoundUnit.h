#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/Units.h"

class TStream;

// The game's sound effects: short mono recordings in the data archive,
// played by a small mixer on the audio device the platform opens.
//
// Game code calls PlaySound; an effect asked for several times within one
// frame starts once (explosions set off in the same tick share one sound).
// Without a running mixer (no device, -nosound) PlaySound still reports to
// OnSoundPlayed and plays nothing.

enum TSoundEffect : int32_t {
    sfxBombDropped,
    sfxExplosion,
    sfxRockLands,
    sfxPickupEnergy,
    sfxPickupBombs,
    sfxPickupLife,
    sfxPickupDot,
    sfxEnemyDestroyed,
    sfxPlayerDestroyed,
    sfxLevelWon,
    sfxMenuMove,
    sfxMenuSelect,
    sfxMapMove,
    sfxMapConfirm,
    SoundEffectCount
};

// The effect's file in the data archive ("sfxboom.wav").
const char* SoundEffectFile(TSoundEffect effect);
// A short name for logs and test records ("Explosion").
const char* SoundEffectName(TSoundEffect effect);

// One recording: 16-bit mono samples at rate Hz.
struct TSoundData {
    std::vector<int16_t> Samples;
    uint32_t Rate = 0;
};

// Reads a RIFF WAVE file of uncompressed PCM (8 or 16 bits, mono or stereo,
// 4000..96000 Hz); stereo is mixed down to mono. False with a reason in
// error when the stream is not such a file.
bool DecodeWave(TStream& stream, TSoundData& sound, std::string& error);

// Mixes up to VoiceCount recordings into a 16-bit stereo stream. Start is
// called by the game's thread, Mix by the audio thread: starts travel
// through a fixed ring of pointers, so neither side allocates or waits.
// Recordings must stay unchanged while a voice may play them.
class TMixer {
public:
    static constexpr int32_t VoiceCount = 8;
    static constexpr uint32_t QueueSize = 32;

    explicit TMixer(uint32_t outputRate = 44100);

    // Game thread, only while no audio thread mixes: the device's rate
    // (drops every voice).
    void SetOutputRate(uint32_t rate);
    // Game thread. 0..100 percent of each recording's level.
    void SetVolume(int32_t percent);
    int32_t Volume() const { return VolumePercent.load(std::memory_order_relaxed); }
    // Game thread. False when the ring is full (the start is dropped).
    bool Start(const TSoundData* sound);
    // Audio thread. Takes the queued starts (a new voice takes a free slot,
    // else the one that has played longest), then writes the frames asked for, of
    // left/right samples: the sum of the voices scaled by the volume,
    // clipped to the 16-bit range. Recordings are resampled to the output
    // rate by linear interpolation.
    void Mix(int16_t* out, int32_t frames);
    // Audio thread (or a test after Mix): voices still playing.
    int32_t ActiveVoices() const;
    // Game thread, only while no audio thread mixes: drops every voice
    // and queued start.
    void Reset();

private:
    struct TVoice {
        const int16_t* Samples = nullptr;  // nullptr: free
        uint32_t Length = 0;
        uint64_t Position = 0;  // in samples, 16.16 fixed point
        uint32_t Step = 0;      // 16.16 fixed point per output frame
    };
    void Begin(const TSoundData* sound);

    uint32_t OutputRate;
    TVoice Voices[VoiceCount];
    const TSoundData* Queue[QueueSize] = {};
    std::atomic<uint32_t> Head{0};  // written by Start
    std::atomic<uint32_t> Tail{0};  // written by Mix
    std::atomic<int32_t> VolumePercent{100};
};

// Loads every effect from the data archive and lets the device play them
// at the volume (0..100). False, with nothing started, when no audio
// device is open; effects that cannot be read stay silent (one warning
// each).
bool StartSound(int32_t volumePercent);
// Stops the mixer and frees the effects. Safe to call when not started.
void StopSound();
// True between StartSound and StopSound.
bool SoundRunning();
// Starts the effect unless it already started in this frame.
void PlaySound(TSoundEffect effect);
// The sounds the frame dedup forgets (tests start each case from here).
void ForgetPlayedSounds();

// Test hook: called for every effect PlaySound starts, mixer or not.
extern std::function<void(TSoundEffect)> OnSoundPlayed;

// No "uses" line: shut-down only (stops the mixer before the platform
// closes the device).
extern const TUnitInfo SoundUnitInfo;
