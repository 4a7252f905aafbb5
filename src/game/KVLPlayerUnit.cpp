/*
 * Moves the player figure once per tick. Update reads the tick's keys from the map, tries up,
 * down, left and right in that order, pushing sideways only when the plain move is blocked, and
 * falls back to dropping a bomb. Step moves the figure through the map, which writes "S" into the
 * new cell, and returns what was there. Collect then scores that character.
 */
#include "game/KVLPlayerUnit.h"

#include <memory>

#include "game/KVLBombUnit.h"
#include "game/KVLMapUnit.h"
#include "game/KVLScoreboardUnit.h"

TPlayer::TPlayer(int32_t column, int32_t row) : TKVLSprite(column, row, PictureImage(PictureIndex("S"))) {
    PictureDown = PictureIndex("S");
    PictureLeft = PictureIndex("S2");
    PictureUp = PictureIndex("S3");
    PictureRight = PictureIndex("S4");
    // Without a map, only the sprite is built.
    if (Map) Map->SetTile(Column, Row, 'S');
}

std::unique_ptr<TKVLSprite> TPlayer::Clone() const {
    auto copy = std::make_unique<TPlayer>(*this);
    // Cleared so that destroying the copy cannot clear the pointer that watches the original.
    copy->Watcher = nullptr;
    return copy;
}

TPlayer::~TPlayer() {
    // Clears the watched pointer only if it still points at this figure.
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
    // Read before the move, because MoveObject overwrites the cell with "S".
    const int32_t found = Map->GetTile(Column + DirectionSteps[direction][0], Row + DirectionSteps[direction][1]);
    Map->MoveObject(*this, DirectionSteps[direction][0], DirectionSteps[direction][1], 'S');
    // Indexed by direction, 0 up to 3 left, the same numbering as Facing.
    const int32_t pictures[4] = {PictureUp, PictureRight, PictureDown, PictureLeft};
    SetPicture(PictureImage(pictures[direction]));
    Facing = direction;
    return found;
}

bool TPlayer::Push(int32_t dc) {
    const int32_t c = Column + dc, far = Column + 2 * dc;
    const int32_t pushed = Map->GetTile(c, Row);
    // Pushes only a rock or bomb, only into " ", and only while the pushed object rests on
    // something. Player at column 5 with dc -1: the object is at column 4, the free cell must be
    // at column 3.
    if ((pushed != '@' && pushed != 'B') || Map->GetTile(far, Row) != ' ' || Map->GetTile(c, Row + 1) == ' ')
        return false;
    Map->SetTile(far, Row, pushed);
    // The tile moves even when no object is stored in the cell. An object that is present is moved
    // along with it.
    if (std::unique_ptr<TKVLSprite> object = Map->ClearObject(c, Row)) {
        object->MoveBy(dc, 0);
        object->Manual = true;
        Map->SetObject(far, Row, std::move(object));
    }
    return true;
}

void TPlayer::Update() {
    const int32_t up = 0, right = 1, down = 2, left = 3;
    auto free = [this](int32_t d) {
        return !Stops(Map->GetTile(Column + DirectionSteps[d][0], Row + DirectionSteps[d][1]));
    };
    const uint8_t keys = Map->Keys;
    int32_t found = -1;
    // The order sets the priority: up and left held together move up only.
    if ((keys & rkUp) && free(up)) {
        found = Step(up);
        Scoreboard->SetEnergy(Scoreboard->Energy - 1);
    } else if ((keys & rkDown) && free(down)) {
        found = Step(down);
        Scoreboard->SetEnergy(Scoreboard->Energy - 1);
    } else if ((keys & rkLeft) && free(left)) {
        found = Step(left);
        Scoreboard->SetEnergy(Scoreboard->Energy - 1);
    } else if ((keys & rkLeft) && Push(-1)) {
        Step(left);  // nothing is collected behind a push
        Scoreboard->SetEnergy(Scoreboard->Energy - 1);
    } else if ((keys & rkRight) && free(right)) {
        found = Step(right);
        Scoreboard->SetEnergy(Scoreboard->Energy - 1);
    } else if ((keys & rkRight) && Push(1)) {
        Step(right);
        Scoreboard->DecEnergy();  // a push to the right stops lowering energy at 0
    } else if ((keys & rkFire)) {
        const int32_t c = Column + DirectionSteps[Facing][0], r = Row + DirectionSteps[Facing][1];
        const int32_t target = Map->GetTile(c, r);
        // A bomb is placed only in an empty or dot cell ahead of the facing direction, and only
        // while bombs remain.
        if ((target == ' ' || target == '.') && Scoreboard->Bombs > 0) {
            auto bomb = std::make_unique<TBomb>(c, r);
            bomb->Manual = true;
            Map->SetObject(c, r, std::move(bomb));
            Scoreboard->DecBombs();
            Map->Record(TLevelEvent::BombDropped);
        }
    }
    // found stays -1 after a push or fire, so nothing is collected then.
    Collect(found);
}

void TPlayer::Collect(int32_t character) {
    switch (character) {
        case '=':
            Scoreboard->SetEnergy(Scoreboard->Energy + 500);
            Scoreboard->SetScore(Scoreboard->Score + 200);
            Map->Record(TLevelEvent::PickupEnergy);
            break;
        case 'b':
            Scoreboard->SetBombs(Scoreboard->Bombs + 8);
            Scoreboard->SetScore(Scoreboard->Score + 200);
            Map->Record(TLevelEvent::PickupBombs);
            break;
        case '+':
            Scoreboard->SetLives(Scoreboard->Lives + 1);
            Scoreboard->SetScore(Scoreboard->Score + 200);
            Map->Record(TLevelEvent::PickupLife);
            break;
        case '.':
            Scoreboard->SetScore(Scoreboard->Score + 1);
            Map->Record(TLevelEvent::PickupDot);
            break;
        default:
            break;
    }
}
