#pragma once

// A small level built from text for the rule tests: the grid's top-left
// cells come from the rows (the cells beyond are "X" walls), started as a
// level session, and ticks run the session's tick with the keys as bits.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/KVLLevelSessionUnit.h"
#include "core/Random.h"
#include "game/KVLMapUnit.h"
#include "screens/KVLPlay1MapUnit.h"
#include "game/KVLScoreboardUnit.h"
#include "graphics/ImageCollectionUnit.h"
#include "graphics/ImageUnit.h"
#include "common/TestSupport.h"
#include "graphics/QVFonts.h"
#include "maps/XMapUnit.h"
#include "platform/QV_SDL.h"
#include "storage/MAD4HighLevelUnit.h"

// The game's picture names, each a 32 x 32 image of its own colour (red =
// index + 1), so that drawings can be told apart.
inline void FillTestPictures() {
    static const char* const names[] = {"Explosion", "3",  "@",  "B",  "S",  "S2", "S3", "S4", "1", "12", "13",
                                        "14",        "2",  "22", "23", "24", "b",  "+",  "=",  ".", "X",  "x"};
    Images->Clear();
    int red = 1;
    for (const char* name : names) {
        auto image = std::make_unique<TImage>(32, 32);
        image->FillRect(0, 0, 32, 32, red++, 100, 100);
        Images->AddImage(name, std::move(image));
    }
}

inline std::unique_ptr<TXMap> TileMapFromRows(const std::vector<std::string>& rows, const std::string& time = "1800") {
    auto map = std::make_unique<TXMap>();
    const int32_t w = rows.empty() ? 0 : static_cast<int32_t>(rows[0].size());
    map->SetSize(w, static_cast<int32_t>(rows.size()));
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size() && static_cast<int32_t>(c) < w; ++c)
            map->PhysicalTiles[r * w + c] = static_cast<unsigned char>(rows[r][c]);
    map->ApplyLogicalWraps();
    map->MapName = "Test";
    if (!time.empty()) map->ExtraLines->Add("Time=" + time);
    return map;
}

// Keys as letters: U D L R and " " (space, fire).
inline uint8_t KeyBits(const std::string& keys) {
    uint8_t bits = 0;
    for (char k : keys) {
        switch (k) {
            case 'U': bits |= rkUp; break;
            case 'D': bits |= rkDown; break;
            case 'L': bits |= rkLeft; break;
            case 'R': bits |= rkRight; break;
            case ' ': bits |= rkFire; break;
            default: ADD_FAILURE() << "no key " << k; break;
        }
    }
    return bits;
}

class TTestLevel {
public:
    int32_t Width, Height;
    TLevelSession Session;

    // The rules' stream goes on from where it stands unless a seed is given.
    explicit TTestLevel(const std::vector<std::string>& rows, uint32_t seed = RulesRandom.Seed)
        : Width(rows.empty() ? 0 : static_cast<int32_t>(rows[0].size())), Height(static_cast<int32_t>(rows.size())) {
        std::unique_ptr<TXMap> tiles = TileMapFromRows(rows);
        std::string error;
        EXPECT_TRUE(Session.Start(*tiles, seed, error)) << error;
    }

    // Keys: U D L R and " " (space). Returns the tick's events.
    const std::vector<TLevelEvent>& Tick(const std::string& keys = "") { return Session.Tick(KeyBits(keys)); }

    // The tile characters of the level's rows; code 31 shows as "~".
    std::vector<std::string> Grid() const {
        std::vector<std::string> rows;
        for (int32_t r = 0; r < Height; ++r) {
            std::string row;
            for (int32_t c = 0; c < Width; ++c) {
                const int32_t t = Map->GetTile(c, r);
                row += t == TileVacated ? '~' : static_cast<char>(t);
            }
            rows.push_back(row);
        }
        return rows;
    }
};

// The built game data beside the test programs.
inline const std::string GameArchiveName = std::string(QM_BINARY_DIR) + "/Quillmoor.data";

// Suites that play the game's levels: an open window at 640 x 480 with
// frames that never wait, the game data mounted and the game's fonts loaded.
class GameWindowSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!GameDataBuilt) return;
        VolumeManager->Mount(GameArchiveName, 100, true);
        QV_SDL::Initialize(640, 480, 32, 0);
        QV_SDL::SetFrameRate(60);
        LoadFontsFromFile("Quillmoor.ini", "Game.Fonts");
    }
    static void TearDownTestSuite() {
        if (!GameDataBuilt) return;
        FreeAllFonts();
        QV_SDL::Finalize();
        VolumeManager->Unmount(GameArchiveName);
    }
};
