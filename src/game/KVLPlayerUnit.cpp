#include "game/KVLPlayerUnit.h"

#include <SDL.h>

#include <memory>

#include "game/KVLBombUnit.h"
#include "game/KVLMapUnit.h"
#include "game/KVLScoreboardUnit.h"
#include "platform/QV_SDL.h"
#include "platform/SoundUnit.h"

namespace {

const int32_t Steps[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};  // up, right, down, left

}  // namespace

TPlayer::TPlayer(int32_t column, int32_t row) : TKVLSprite(column, row, PictureImage(PictureIndex("S"))) {
    PictureDown = PictureIndex("S");
    PictureLeft = PictureIndex("S2");
    PictureUp = PictureIndex("S3");
    PictureRight = PictureIndex("S4");
    if (Map) Map->SetTile(Column, Row, 'S');
}

TPlayer::~TPlayer() {
    if (Watcher && *Watcher == this) *Watcher = nullptr;
}

bool TPlayer::Stops(int32_t character) {
    switch (character) {
        case -1:
        case '3':
        case '@':
        case 'B':
        case 'X':
        case 'x':
            return true;
        default:
            return false;
    }
}

int32_t TPlayer::Step(int32_t direction) {
    const int32_t found = Map->GetTile(Column + Steps[direction][0], Row + Steps[direction][1]);
    Map->MoveObject(*this, Steps[direction][0], Steps[direction][1], 'S');
    const int32_t pictures[4] = {PictureUp, PictureRight, PictureDown, PictureLeft};
    SetPicture(PictureImage(pictures[direction]));
    Facing = direction;
    return found;
}

bool TPlayer::Push(int32_t dc) {
    const int32_t c = Column + dc, far = Column + 2 * dc;
    const int32_t pushed = Map->GetTile(c, Row);
    if ((pushed != '@' && pushed != 'B') || Map->GetTile(far, Row) != ' ' || Map->GetTile(c, Row + 1) == ' ')
        return false;
    Map->SetTile(far, Row, pushed);
    if (std::unique_ptr<TKVLSprite> object = Map->ClearObject(c, Row)) {
        object->MoveBy(dc, 0);
        object->Manual = true;
        Map->SetObject(far, Row, std::move(object));
    }
    return true;
}

void TPlayer::Update() {
    const int32_t up = 0, right = 1, down = 2, left = 3;
    auto free = [this](int32_t d) { return !Stops(Map->GetTile(Column + Steps[d][0], Row + Steps[d][1])); };
    int32_t found = -1;
    if (KeyDown[SDLK_UP] && free(up)) {
        found = Step(up);
        Scoreboard->SetEnergy(Scoreboard->Energy - 1);
    } else if (KeyDown[SDLK_DOWN] && free(down)) {
        found = Step(down);
        Scoreboard->SetEnergy(Scoreboard->Energy - 1);
    } else if (KeyDown[SDLK_LEFT] && free(left)) {
        found = Step(left);
        Scoreboard->SetEnergy(Scoreboard->Energy - 1);
    } else if (KeyDown[SDLK_LEFT] && Push(-1)) {
        Step(left);  // nothing is collected behind a push
        Scoreboard->SetEnergy(Scoreboard->Energy - 1);
    } else if (KeyDown[SDLK_RIGHT] && free(right)) {
        found = Step(right);
        Scoreboard->SetEnergy(Scoreboard->Energy - 1);
    } else if (KeyDown[SDLK_RIGHT] && Push(1)) {
        Step(right);
        Scoreboard->DecEnergy();  // a push to the right stops lowering energy at 0
    } else if (KeyDown[SDLK_SPACE]) {
        const int32_t c = Column + Steps[Facing][0], r = Row + Steps[Facing][1];
        const int32_t target = Map->GetTile(c, r);
        if ((target == ' ' || target == '.') && Scoreboard->Bombs > 0) {
            auto bomb = std::make_unique<TBomb>(c, r);
            bomb->Manual = true;
            Map->SetObject(c, r, std::move(bomb));
            Scoreboard->DecBombs();
            PlaySound(sfxBombDropped);
        }
    }
    Collect(found);
}

void TPlayer::Collect(int32_t character) {
    switch (character) {
        case '=':
            Scoreboard->SetEnergy(Scoreboard->Energy + 500);
            Scoreboard->SetScore(Scoreboard->Score + 200);
            PlaySound(sfxPickupEnergy);
            break;
        case 'b':
            Scoreboard->SetBombs(Scoreboard->Bombs + 8);
            Scoreboard->SetScore(Scoreboard->Score + 200);
            PlaySound(sfxPickupBombs);
            break;
        case '+':
            Scoreboard->SetLives(Scoreboard->Lives + 1);
            Scoreboard->SetScore(Scoreboard->Score + 200);
            PlaySound(sfxPickupLife);
            break;
        case '.':
            Scoreboard->SetScore(Scoreboard->Score + 1);
            PlaySound(sfxPickupDot);
            break;
        default:
            break;
    }
}
