/*
 * Loads the game's sound effects from WAVE files, decodes them to 16-bit mono and plays them
 * through a mixer fed by the device's stream callback. StartSound decodes every table entry into
 * Loaded, sets the mixer to the device's rate and installs MixIntoDevice as the stream source.
 * StopSound removes the source before it resets the mixer and frees the recordings. PlaySound
 * passes a per-frame filter and then queues a pointer into Loaded on the mixer's ring, and Mix on
 * the audio thread turns the queued starts into voices.
 */
#include "platform/SoundUnit.h"

#include <algorithm>
#include <memory>

#include "core/Exceptions.h"
#include "core/Logger.h"
#include "core/Streams.h"
#include "platform/Bass.h"
#include "platform/QV_SDL.h"
#include "storage/QVStream.h"
#include "storage/RiffReaderUnit.h"

std::function<void(TSoundEffect)> OnSoundPlayed;

namespace {

struct TEffectEntry {
    const char* File;
    const char* Name;
};

// Indexed by TSoundEffect, so the order must follow the enum.
const TEffectEntry Effects[SoundEffectCount] = {
    {"sfxbomb.wav", "BombDropped"},    {"sfxboom.wav", "Explosion"},     {"sfxrock.wav", "RockLands"},
    {"sfxenergy.wav", "PickupEnergy"}, {"sfxbombs.wav", "PickupBombs"},  {"sfxlife.wav", "PickupLife"},
    {"sfxdot.wav", "PickupDot"},       {"sfxenemy.wav", "EnemyDestroyed"}, {"sfxplayer.wav", "PlayerDestroyed"},
    {"sfxwon.wav", "LevelWon"},        {"sfxmove.wav", "MenuMove"},      {"sfxselect.wav", "MenuSelect"},
    {"sfxmapmove.wav", "MapMove"},     {"sfxmapgo.wav", "MapConfirm"},
};

// Guards the table against values outside the enum's range.
bool ValidEffect(TSoundEffect effect) { return effect >= 0 && effect < SoundEffectCount; }

// Little-endian; the caller keeps at + 1 within b, which holds for the format fields because the
// chunk is checked to be at least 16 bytes.
uint16_t U16(const std::string& b, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8));
}
uint32_t U32(const std::string& b, size_t at) { return U16(b, at) | (static_cast<uint32_t>(U16(b, at + 2)) << 16); }

const char* const StartTag = "SoundUnit, StartSound";

// The running game's sound: the mixer on the device and the effects it plays.
TMixer Mixer;
TSoundData Loaded[SoundEffectCount];
bool Running = false;
// FrameCount + 1 of the frame each effect last started in (0: not yet).
uint64_t StartedInFrame[SoundEffectCount] = {};

// The device's callback; frames counts stereo frames, so out holds twice as many samples.
void MixIntoDevice(int16_t* samples, int32_t frames) { Mixer.Mix(samples, frames); }

}  // namespace

// Out-of-range effects give an empty file name and "?" as name.
const char* SoundEffectFile(TSoundEffect effect) { return ValidEffect(effect) ? Effects[effect].File : ""; }
const char* SoundEffectName(TSoundEffect effect) { return ValidEffect(effect) ? Effects[effect].Name : "?"; }

// ---------------------------------------------------------------- WAVE files

bool DecodeWave(TStream& stream, TSoundData& sound, std::string& error) {
    // Cleared first, so a failed decode leaves an empty recording that the mixer's Start refuses.
    sound = TSoundData();
    stream.SetPosition(0);
    uint8_t head[12] = {};
    // The first 12 bytes must be the RIFF header with form type WAVE.
    if (stream.Read(head, 12) != 12 || std::string(reinterpret_cast<char*>(head), 4) != "RIFF" ||
        std::string(reinterpret_cast<char*>(head) + 8, 4) != "WAVE") {
        error = "not a RIFF WAVE file";
        return false;
    }
    TRiffReader riff(&stream);
    std::unique_ptr<TMemoryStream> format = riff.FindChunk("/WAVE/fmt ", 1);
    std::unique_ptr<TMemoryStream> data = riff.FindChunk("/WAVE/data", 1);
    // The fields read below reach byte 15, the bits per sample at offset 14.
    if (!format || format->Size() < 16) {
        error = "no format chunk";
        return false;
    }
    if (!data) {
        error = "no data chunk";
        return false;
    }
    const std::string f = format->AsString();
    // A format tag of 1 means uncompressed PCM.
    const uint16_t kind = U16(f, 0), channels = U16(f, 2), bits = U16(f, 14);
    const uint32_t rate = U32(f, 4);
    if (kind != 1 || (channels != 1 && channels != 2) || (bits != 8 && bits != 16)) {
        error = "not 8- or 16-bit PCM in one or two channels";
        return false;
    }
    if (rate < 4000 || rate > 96000) {
        error = "sample rate " + std::to_string(rate) + " Hz out of range";
        return false;
    }
    const std::string d = data->AsString();
    const size_t frameBytes = static_cast<size_t>(channels) * (bits / 8);
    // For example, 16-bit stereo is 4 bytes per frame, and a trailing partial frame is dropped by
    // the division.
    const size_t frames = d.size() / frameBytes;
    sound.Rate = rate;
    sound.Samples.resize(frames);
    for (size_t i = 0; i < frames; ++i) {
        int32_t sum = 0;
        for (size_t c = 0; c < channels; ++c) {
            const size_t at = i * frameBytes + c * (bits / 8);
            // 8-bit samples are unsigned around 128, so 0 becomes -32768 and 255 becomes 32512.
            sum += bits == 8 ? (static_cast<int32_t>(static_cast<uint8_t>(d[at])) - 128) * 256
                             : static_cast<int16_t>(U16(d, at));
        }
        // Stereo is averaged: left 1000 and right -200 give 400.
        sound.Samples[i] = static_cast<int16_t>(sum / channels);
    }
    return true;
}

// ---------------------------------------------------------------- mixer

TMixer::TMixer(uint32_t outputRate) : OutputRate(outputRate ? outputRate : 44100) {}

void TMixer::SetOutputRate(uint32_t rate) {
    // Voices are dropped first because their steps were worked out for the old rate; a rate of 0
    // falls back to 44100.
    Reset();
    OutputRate = rate ? rate : 44100;
}

void TMixer::SetVolume(int32_t percent) { VolumePercent.store(std::clamp(percent, 0, 100), std::memory_order_relaxed); }

bool TMixer::Start(const TSoundData* sound) {
    // Empty recordings, such as effects that failed to load, are refused, so they never take a
    // voice.
    if (!sound || sound->Samples.empty() || sound->Rate == 0) return false;
    const uint32_t head = Head.load(std::memory_order_relaxed);
    // Head and Tail are free-running counters, and their unsigned difference counts the queued
    // starts across wrap-around: head 3 and tail 4294967295 give 4. With 32 queued, the start is
    // dropped.
    if (head - Tail.load(std::memory_order_acquire) >= QueueSize) return false;
    // The pointer is stored before the release store of Head, so Mix's acquire load sees it.
    Queue[head % QueueSize] = sound;
    Head.store(head + 1, std::memory_order_release);
    return true;
}

void TMixer::Begin(const TSoundData* sound) {
    TVoice* slot = nullptr;
    for (TVoice& v : Voices)
        if (!v.Samples) {
            slot = &v;
            break;
        }
    if (!slot) {
        // Every voice busy: the one that has played longest gives way.
        slot = &Voices[0];
        for (TVoice& v : Voices)
            if (v.Position > slot->Position) slot = &v;
    }
    slot->Samples = sound->Samples.data();
    slot->Length = static_cast<uint32_t>(sound->Samples.size());
    slot->Position = 0;
    // The source rate over the output rate in 16.16: 22050 Hz on 44100 Hz gives 0x8000, and 48000
    // Hz on 44100 Hz gives 71331.
    slot->Step = static_cast<uint32_t>((static_cast<uint64_t>(sound->Rate) << 16) / OutputRate);
    if (slot->Step == 0) slot->Step = 1;
}

void TMixer::Mix(int16_t* out, int32_t frames) {
    const uint32_t head = Head.load(std::memory_order_acquire);
    uint32_t tail = Tail.load(std::memory_order_relaxed);
    // Drains every queued start; the release store of Tail hands the slots back to Start.
    for (; tail != head; ++tail) Begin(Queue[tail % QueueSize]);
    Tail.store(tail, std::memory_order_release);

    // 100 percent gives 256 and 50 percent gives 128.
    const int32_t gain = VolumePercent.load(std::memory_order_relaxed) * 256 / 100;  // 8.8 fixed point
    for (int32_t i = 0; i < frames; ++i) {
        int64_t sum = 0;
        for (TVoice& v : Voices) {
            if (!v.Samples) continue;
            const uint32_t at = static_cast<uint32_t>(v.Position >> 16);
            const int32_t frac = static_cast<int32_t>(v.Position & 0xFFFF);
            const int32_t a = v.Samples[at];
            // Past the last sample, interpolation runs toward 0.
            const int32_t b = at + 1 < v.Length ? v.Samples[at + 1] : 0;
            // For example, a = 100, b = 300 and frac = 0x8000 give 200.
            sum += a + ((static_cast<int64_t>(b - a) * frac) >> 16);
            v.Position += v.Step;
            // A voice is freed as soon as its position passes the end.
            if ((v.Position >> 16) >= v.Length) v.Samples = nullptr;
        }
        // Scaled, clipped, and written identically to both channels.
        const int64_t s = std::clamp<int64_t>((sum * gain) >> 8, -32768, 32767);
        out[2 * i] = out[2 * i + 1] = static_cast<int16_t>(s);
    }
}

int32_t TMixer::ActiveVoices() const {
    int32_t n = 0;
    for (const TVoice& v : Voices) n += v.Samples != nullptr;
    return n;
}

void TMixer::Reset() {
    for (TVoice& v : Voices) v = TVoice();
    // Setting Tail to Head drops every start still queued.
    Tail.store(Head.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

// ---------------------------------------------------------------- the game's sound

bool StartSound(int32_t volumePercent) {
    // A restart first releases what the previous start loaded.
    StopSound();
    const uint32_t rate = BassDeviceFrequency();
    // A rate of 0 means no device is open, and nothing is loaded.
    if (rate == 0) return false;
    for (int32_t e = 0; e < SoundEffectCount; ++e) {
        const char* file = Effects[e].File;
        std::string error;
        try {
            // A missing opener, a missing stream, a failed decode or an exception each leave the
            // effect empty with one warning.
            std::unique_ptr<TStream> stream = StreamOpener ? StreamOpener->OpenStream(file) : nullptr;
            if (!stream) error = "no stream opener";
            if (!stream || !DecodeWave(*stream, Loaded[e], error))
                LogWarning("Sound effect \"" + std::string(file) + "\": " + error, StartTag);
        } catch (const Exception& x) {
            // An exception may come partway through a decode, so the recording is cleared again.
            Loaded[e] = TSoundData();
            LogWarning("Sound effect \"" + std::string(file) + "\" is missing: " + x.what(), StartTag);
        }
    }
    // Rate and volume are set before the source is installed, since SetOutputRate must not run
    // while Mix can.
    Mixer.SetOutputRate(rate);
    Mixer.SetVolume(volumePercent);
    BassSetStreamSource(MixIntoDevice);
    Running = true;
    return true;
}

void StopSound() {
    if (!Running) return;
    // The source is removed first because Reset and freeing Loaded must not run while Mix can.
    BassSetStreamSource(nullptr);
    Mixer.Reset();
    for (TSoundData& s : Loaded) s = TSoundData();
    Running = false;
}

bool SoundRunning() { return Running; }

void PlaySound(TSoundEffect effect) {
    if (!ValidEffect(effect)) return;
    // FrameCount + 1, so 0 can mean never started; the 64-bit type keeps the + 1 from wrapping.
    const uint64_t frame = static_cast<uint64_t>(FrameCount) + 1;
    // A second request in the same frame is neither played nor reported to OnSoundPlayed.
    if (StartedInFrame[effect] == frame) return;
    StartedInFrame[effect] = frame;
    // Without a running mixer the filter and the hook still apply.
    if (Running) Mixer.Start(&Loaded[effect]);
    if (OnSoundPlayed) OnSoundPlayed(effect);
}

void ForgetPlayedSounds() {
    for (uint64_t& f : StartedInFrame) f = 0;
}

// Runs at the unit's shut-down, where StopSound returns at once if sound never started.
static void DoneSoundUnit() { StopSound(); }

const TUnitInfo SoundUnitInfo = {"SoundUnit", nullptr, nullptr, DoneSoundUnit};
