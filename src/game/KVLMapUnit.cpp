/*
 * Holds a level as two 26 x 26 grids, characters for collision and owned objects, and advances it
 * a tick at a time. Update lets each unmarked object act; objects move through MoveObject, which
 * keeps tile, cell and pixel position in step and marks the mover. A second pass removes hidden
 * objects, clears the marks and empties vacated cells. Draw shows each cell's object, or else the
 * picture of its character.
 */
#include "game/KVLMapUnit.h"

#include <string>

#include "core/Logger.h"
#include "core/SysUtils.h"
#include "graphics/ImageCollectionUnit.h"
#include "graphics/ImageUnit.h"
#include "graphics/NormalFontUnit.h"
#include "maps/TileMapUnit.h"
#include "platform/QV_SDL.h"

// Because Map is thread_local, each thread has its own level, and the objects' rules reach the
// right one through Map.
thread_local std::unique_ptr<TMap> Map;

TMap::TMap(const TTileMap& tileMap) {
    NormalFont = LoadNormalFont(255, 255, 255);
    NormalFont->SetColorKey(1, 1, 1);

    if (tileMap.Width < MapSize || tileMap.Height < MapSize)
        LogWarning("Map \"" + tileMap.MapName + "\" is " + IntToStr(tileMap.Width) + " x " + IntToStr(tileMap.Height) +
                       " cells; the cells it lacks of 26 x 26 are walls",
                   "KVLMapUnit, TMap.Create");
    // Cells outside the tile map become "X", so a 20 x 20 map gets a wall six cells wide on its
    // right and bottom.
    for (int32_t r = 0; r < MapSize; ++r)
        for (int32_t c = 0; c < MapSize; ++c)
            Tiles[c][r] = c < tileMap.Width && r < tileMap.Height ? tileMap.GetTile(c, r) : 'X';

    if (Images)
        for (int32_t i = 0; i < Images->Count(); ++i) {
            const std::string& name = Images->Strings(i);
            // Only one-character picture names serve as tiles, indexed by their character code;
            // when a name repeats, the later picture wins.
            if (name.size() == 1) TileImages[static_cast<unsigned char>(name[0])] = Images->GetImage(i);
        }
}

TMap::~TMap() {
    NormalFont.reset();
    for (auto& column : Objects)
        for (auto& object : column) object.reset();
}

int32_t TMap::GetTile(int32_t c, int32_t r) const { return Inside(c, r) ? Tiles[c][r] : -1; }

void TMap::SetTile(int32_t c, int32_t r, int32_t character) {
    if (Inside(c, r)) Tiles[c][r] = character;
}

TKVLSprite* TMap::GetObject(int32_t c, int32_t r) const { return Inside(c, r) ? Objects[c][r].get() : nullptr; }

void TMap::SetObject(int32_t c, int32_t r, std::unique_ptr<TKVLSprite> object) {
    if (!Inside(c, r)) return;  // the object goes with the argument
    Objects[c][r].reset();
    Objects[c][r] = std::move(object);
}

std::unique_ptr<TKVLSprite> TMap::ClearObject(int32_t c, int32_t r) {
    if (!Inside(c, r)) return nullptr;
    return std::move(Objects[c][r]);
}

void TMap::MoveObject(TKVLSprite& object, int32_t dc, int32_t dr, int32_t character, int32_t left) {
    std::unique_ptr<TKVLSprite> self = ClearObject(object.Column, object.Row);
    // The cell held a different object or none, so the object stays where it is and no tile
    // changes.
    if (self.get() != &object) {
        // Not standing where it says: put back whatever was there.
        SetObject(object.Column, object.Row, std::move(self));
        LogError("Object moved from a cell it does not occupy", "KVLMapUnit, TMap.MoveObject");
        return;
    }
    SetTile(object.Column, object.Row, left);
    object.Column += dc;
    object.Row += dr;
    object.X += CellSize * dc;
    object.Y += CellSize * dr;
    SetTile(object.Column, object.Row, character);
    object.Manual = true;
    SetObject(object.Column, object.Row, std::move(self));
}

void TMap::Update() {
    for (int32_t c = 0; c < MapSize; ++c)
        for (int32_t r = 0; r < MapSize; ++r) {
            TKVLSprite* object = Objects[c][r].get();
            // MoveObject marks movers, so an object that steps into a cell still ahead in this
            // loop is not updated twice: a circsaw going from column 3 to column 4 is skipped when
            // the loop reaches column 4. An Update may destroy its own object, so nothing is read
            // from it afterwards.
            if (object && !object->Manual) object->Update();
        }
    for (int32_t c = 0; c < MapSize; ++c)
        for (int32_t r = 0; r < MapSize; ++r) {
            if (std::unique_ptr<TKVLSprite>& object = Objects[c][r]) {
                // Hidden objects, such as finished explosions, are dropped only here, after every
                // object has acted.
                if (object->Hidden)
                    object.reset();
                else
                    object->Manual = false;
            }
            if (Tiles[c][r] == TileVacated) Tiles[c][r] = ' ';
        }
}

void TMap::Draw(int32_t vx, int32_t vy) {
    for (int32_t c = 0; c < MapSize; ++c)
        for (int32_t r = 0; r < MapSize; ++r) {
            if (TKVLSprite* object = Objects[c][r].get()) {
                object->DrawInView(vx, vy);
                continue;
            }
            const int32_t tile = Tiles[c][r];
            // Codes outside 0..255, and characters without a picture, draw nothing.
            TImage* image = tile >= 0 && tile < 256 ? TileImages[tile] : nullptr;
            TViewClip clip;
            if (image && ClipCellToView(c * CellSize, r * CellSize, vx, vy, clip))
                QV_SDL::DrawImagePart(static_cast<int16_t>(clip.DestX), static_cast<int16_t>(clip.DestY), clip.SrcX, clip.SrcY,
                              clip.Width, clip.Height, image);
        }
}
