#include "game/KVLPlay1MapUnit.h"

#include <SDL.h>

#include <algorithm>

#include "core/Logger.h"
#include "core/SysUtils.h"
#include "game/KVLBombUnit.h"
#include "game/KVLCircsawUnit.h"
#include "game/KVLConenabUnit.h"
#include "game/KVLExplosionUnit.h"
#include "game/KVLMapUnit.h"
#include "game/KVLPlayerUnit.h"
#include "game/KVLReplayUnit.h"
#include "game/KVLRockUnit.h"
#include "game/KVLScoreboardUnit.h"
#include "game/KVLTrigonUnit.h"
#include "graphics/ImageCollectionUnit.h"
#include "graphics/ImageUnit.h"
#include "maps/TileMapUnit.h"
#include "platform/QV_SDL.h"

namespace {

const char* const CreateTag = "KVLPlay1MapUnit, TPlay1Map.Create";
constexpr int32_t ViewCentre = (ViewSize - CellSize) / 2;  // 224: a figure in the middle of the window
constexpr int32_t ScrollLimit = LevelPixels - ViewSize;    // 352

int32_t ViewFor(int32_t Position) { return std::clamp(Position - ViewCentre, 0, ScrollLimit); }

// The characters of the tile map's 26 x 26 cells, row outer.
template <typename F>
void ForEachCell(const TTileMap& TileMap, F&& Visit) {
    for (int32_t r = 0; r < MapSize && r < TileMap.Height; ++r)
        for (int32_t c = 0; c < MapSize && c < TileMap.Width; ++c) Visit(c, r, TileMap.GetTile(c, r));
}

}  // namespace

bool TPlay1Map::ReadTime(const TTileMap& TileMap, int32_t& Time) {
    const int32_t i = TileMap.ExtraLines ? TileMap.ExtraLines->IndexOfName("Time") : -1;
    return i >= 0 && TryStrToInt(TileMap.ExtraLines->ValueFromIndex(i), Time);
}

TPlayer* TPlay1Map::PlaceObjects(const TTileMap& TileMap) {
    TPlayer* player = nullptr;
    ForEachCell(TileMap, [&](int32_t c, int32_t r, int32_t tile) {
        std::unique_ptr<TKVLSprite> object;
        switch (tile) {
            case '%': object = std::make_unique<TExplosion>(c, r, false); break;
            case '1': object = std::make_unique<TTrigon>(c, r); break;
            case '2': object = std::make_unique<TCircsaw>(c, r); break;
            case '3': object = std::make_unique<TConenab>(c, r); break;
            case '@': object = std::make_unique<TRock>(c, r); break;
            case 'B': object = std::make_unique<TBomb>(c, r); break;
            case 'S': {
                auto figure = std::make_unique<TPlayer>(c, r);
                player = figure.get();
                object = std::move(figure);
                break;
            }
            default: return;
        }
        Map->SetObject(c, r, std::move(object));
    });
    return player;
}

void TPlay1Map::CountEnemies(const TTileMap& TileMap) {
    Scoreboard->SetTrigons(0);
    Scoreboard->SetCircsaws(0);
    ForEachCell(TileMap, [](int32_t, int32_t, int32_t tile) {
        if (tile == '1') Scoreboard->SetTrigons(Scoreboard->Trigons + 1);
        if (tile == '2') Scoreboard->SetCircsaws(Scoreboard->Circsaws + 1);
    });
}

TPlay1Map::TPlay1Map(const TTileMap& TileMap) {
    int32_t time = 0;
    if (!ReadTime(TileMap, time)) {
        LogError("Map \"" + TileMap.MapName + "\" is not a level: its \"Time\" line is missing or not a number",
                 CreateTag);
        return;
    }
    Valid = true;
    Background = std::make_unique<TImage>(LevelPixels, LevelPixels);

    Images->Clear();
    Images->LoadFromIniFile("Quillmoor.ini", "GFXList");
    auto blank = std::make_unique<TImage>(CellSize, CellSize);
    SDL_SetColorKey(blank->Surface, SDL_SRCCOLORKEY | SDL_RLEACCEL, 0);
    Images->AddImage(" ", std::move(blank));

    Map = std::make_unique<TMap>(TileMap);
    Player = PlaceObjects(TileMap);
    if (Player) Player->Watcher = &Player;

    if (Player) {
        ScrollX = ViewFor(Player->X);
        ScrollY = ViewFor(Player->Y);
    }
    TargetX = ScrollX;
    TargetY = ScrollY;

    DrawPanel();

    Scoreboard = std::make_unique<TScoreboard>();
    Scoreboard->SetTime(time);
    CountEnemies(TileMap);
}

TPlay1Map::~TPlay1Map() {
    if (Valid) {
        Scoreboard.reset();
        Images->Clear();
        Background.reset();
        Map.reset();  // frees the player too, which clears Player
    }
    ClearScreen(0, 0, 0);
}

void TPlay1Map::DrawPanel() {
    DrawImageFile(ViewSize, 0, "logosml.tga");
    for (int16_t i = 0; i < 4; ++i) {
        const uint8_t grey = static_cast<uint8_t>(255 - 64 * i);
        VLine(static_cast<int16_t>(480 + i), 0, 479, grey, grey, grey);
        VLine(static_cast<int16_t>(639 - i), 0, 479, grey, grey, grey);
    }
}

void TPlay1Map::TargetPlayer() {
    if (!Player) return;
    TargetX = ViewFor(Player->X);
    TargetY = ViewFor(Player->Y);
}

void TPlay1Map::Frame() {
    if (--Counter == 0) {
        if (Recording) Recording->push_back(HeldReplayKeys());
        Map->Update();
        TargetPlayer();
        Scoreboard->SetTime(Scoreboard->Time - 1);
        Counter = TickFrames;
    }
    if (ScrollX < TargetX) ScrollX += 2;
    if (ScrollX > TargetX) ScrollX -= 2;
    if (ScrollY < TargetY) ScrollY += 2;
    if (ScrollY > TargetY) ScrollY -= 2;

    DrawImageRect(0, 0, static_cast<int16_t>(ScrollX), static_cast<int16_t>(ScrollY),
                  static_cast<int16_t>(ScrollX + ViewSize - 1), static_cast<int16_t>(ScrollY + ViewSize - 1),
                  Background.get());
    Map->Draw(ScrollX, ScrollY);
    Scoreboard->Draw();
}

int32_t TPlay1Map::Run() {
    if (!Valid) return -1;
    Counter = TickFrames;
    for (;;) {
        Frame();
        Flip();
        PollEvents();
        if (KeyDown[SDLK_ESCAPE] || (Scoreboard->Trigons == 0 && Scoreboard->Circsaws == 0)) break;
    }
    const int32_t result = KeyDown[SDLK_ESCAPE] || Scoreboard->Lives == 0 ? -1 : 0;
    KeyDown[SDLK_ESCAPE] = false;
    return result;
}
