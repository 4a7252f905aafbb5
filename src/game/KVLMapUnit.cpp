#include "game/KVLMapUnit.h"

#include <string>

#include "core/Logger.h"
#include "core/SysUtils.h"
#include "graphics/ImageCollectionUnit.h"
#include "graphics/ImageUnit.h"
#include "graphics/NormalFontUnit.h"
#include "maps/TileMapUnit.h"
#include "platform/QV_SDL.h"

std::unique_ptr<TMap> Map;

TMap::TMap(const TTileMap& TileMap) {
    NormalFont = LoadNormalFont(255, 255, 255);
    NormalFont->SetColorKey(1, 1, 1);

    if (TileMap.Width < MapSize || TileMap.Height < MapSize)
        LogWarning("Map \"" + TileMap.MapName + "\" is " + IntToStr(TileMap.Width) + " x " + IntToStr(TileMap.Height) +
                       " cells; the cells it lacks of 26 x 26 are walls",
                   "KVLMapUnit, TMap.Create");
    for (int32_t r = 0; r < MapSize; ++r)
        for (int32_t c = 0; c < MapSize; ++c)
            Tiles[c][r] = c < TileMap.Width && r < TileMap.Height ? TileMap.GetTile(c, r) : 'X';

    if (Images)
        for (int32_t i = 0; i < Images->Count(); ++i) {
            const std::string& name = Images->Strings(i);
            if (name.size() == 1) TileImages[static_cast<unsigned char>(name[0])] = Images->GetImage(i);
        }
}

TMap::~TMap() {
    NormalFont.reset();
    for (auto& column : Objects)
        for (auto& object : column) object.reset();
}

int32_t TMap::GetTile(int32_t C, int32_t R) const { return Inside(C, R) ? Tiles[C][R] : -1; }

void TMap::SetTile(int32_t C, int32_t R, int32_t Character) {
    if (Inside(C, R)) Tiles[C][R] = Character;
}

TKVLSprite* TMap::GetObject(int32_t C, int32_t R) const { return Inside(C, R) ? Objects[C][R].get() : nullptr; }

void TMap::SetObject(int32_t C, int32_t R, std::unique_ptr<TKVLSprite> Object) {
    if (!Inside(C, R)) return;  // the object goes with the argument
    Objects[C][R].reset();
    Objects[C][R] = std::move(Object);
}

std::unique_ptr<TKVLSprite> TMap::ClearObject(int32_t C, int32_t R) {
    if (!Inside(C, R)) return nullptr;
    return std::move(Objects[C][R]);
}

void TMap::MoveObject(TKVLSprite& Object, int32_t DC, int32_t DR, int32_t Character, int32_t Left) {
    std::unique_ptr<TKVLSprite> self = ClearObject(Object.Column, Object.Row);
    if (self.get() != &Object) {
        // Not standing where it says: put back whatever was there.
        SetObject(Object.Column, Object.Row, std::move(self));
        LogError("Object moved from a cell it does not occupy", "KVLMapUnit, TMap.MoveObject");
        return;
    }
    SetTile(Object.Column, Object.Row, Left);
    Object.Column += DC;
    Object.Row += DR;
    Object.X += CellSize * DC;
    Object.Y += CellSize * DR;
    SetTile(Object.Column, Object.Row, Character);
    Object.Manual = true;
    SetObject(Object.Column, Object.Row, std::move(self));
}

void TMap::Update() {
    for (int32_t c = 0; c < MapSize; ++c)
        for (int32_t r = 0; r < MapSize; ++r) {
            TKVLSprite* object = Objects[c][r].get();
            if (object && !object->Manual) object->Update();
        }
    for (int32_t c = 0; c < MapSize; ++c)
        for (int32_t r = 0; r < MapSize; ++r) {
            if (std::unique_ptr<TKVLSprite>& object = Objects[c][r]) {
                if (object->Hidden)
                    object.reset();
                else
                    object->Manual = false;
            }
            if (Tiles[c][r] == TileVacated) Tiles[c][r] = ' ';
        }
}

void TMap::Draw(int32_t VX, int32_t VY) {
    for (int32_t c = 0; c < MapSize; ++c)
        for (int32_t r = 0; r < MapSize; ++r) {
            if (TKVLSprite* object = Objects[c][r].get()) {
                object->DrawInView(VX, VY);
                continue;
            }
            const int32_t tile = Tiles[c][r];
            TImage* image = tile >= 0 && tile < 256 ? TileImages[tile] : nullptr;
            TViewClip clip;
            if (image && ClipCellToView(c * CellSize, r * CellSize, VX, VY, clip))
                QV_SDL::DrawImagePart(static_cast<int16_t>(clip.DestX), static_cast<int16_t>(clip.DestY), clip.SrcX, clip.SrcY,
                              clip.Width, clip.Height, image);
        }
}
