#pragma once

// The root class of every polymorphic object of the engine and the game.
class TObject {
public:
    virtual ~TObject() = default;
};
