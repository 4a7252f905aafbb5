#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/Object.h"
#include "game/KVLReplayUnit.h"
#include "progress/KVLVMUUnit.h"

class TScreen;
class TXMap;
class TXMapPack;

// The game flow: the title, the instructions, the two star maps and the
// levels, one screen at a time. The flow owns the current screen, steps it
// once a frame, and when it answers frees it and opens the next one by the
// answer:
//   title        play: star map on the progress; instructions; controls; level editor;
//                quit: the end
//   instructions the title
//   controls     the title
//   level editor the title (title item "Level editor", or "-editor [N]")
//   star map     a level 0-29: that level; 256 + n: the other star map on
//                level n; -1: the title
//   level        won: the star map on the next level (the progress was raised
//                the moment the level was won); the last level won: the
//                ending, then the solar map on the last level; left: the star
//                map on the same level; try again: the same level at once
// The star map opens on the galaxy for levels below FirstSolarLevel, else on
// the solar system. Every screen opens with the key table cleared: a key
// held across a change of screen acts on the next only once pressed anew.
class TGameFlow : public TObject {
public:
    // Reads the progress and opens the title, or the level editor on
    // editorLevel (0-based) when it is one. With a record name, the keys
    // of every level played are saved as replays (see RecordFileName).
    TGameFlow(const std::string& version, const std::string& recordName, int32_t editorLevel = -1);
    ~TGameFlow() override;

    TGameFlow(const TGameFlow&) = delete;
    TGameFlow& operator=(const TGameFlow&) = delete;

    // One frame of the current screen, then the next screen when it
    // answered. False once the player has quit from the title.
    bool Step();

    static constexpr uint32_t LevelCount = 30;
    // Levels below this one are on the galaxy map, the rest on the solar map.
    static constexpr int32_t FirstSolarLevel = 17;

    // The file the replay of a level is recorded in: the record name with
    // "-NN" (the level, from 01) before its extension.
    static std::string RecordFileName(const std::string& recordName, int32_t level);

private:
    enum class TState { Title, Instructions, Controls, StarMap, Level, Ending, Editor, Over };

    void Open(std::unique_ptr<TScreen> screen, TState state);
    void OpenTitle();
    void OpenEditor(int32_t level);
    void OpenStarMap();
    // Starts level target from the pack; false (logged) when the pack lacks it.
    bool StartLevel(int32_t target);
    void TitleAnswered(int32_t choice);
    void StarMapAnswered(int32_t target);
    void LevelAnswered(int32_t result);
    // After a star map or a level: the star map on Current, or the title.
    void Continue();

    std::string Version;
    std::string RecordName;
    TVMU Progress;
    TState State = TState::Title;
    std::unique_ptr<TScreen> Screen;
    std::unique_ptr<TXMapPack> Pack;  // while the star maps and levels run
    int32_t Current = 0;              // the level the star map opens on
    int32_t Target = 0;               // the level being played
    std::unique_ptr<TXMap> LevelMap;  // its map
    TReplay Recording;                // its keys, when recording
};
