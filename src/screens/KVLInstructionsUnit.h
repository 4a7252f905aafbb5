#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "screens/ScreenUnit.h"

class TImage;
class TImageCollection;

// The instructions screen the title offers: the goal, the keys, the
// pickups and the enemies with their pictures, written in the menu fonts
// (slot 0 white text, slot 1 red headings, slot 2 blue title and key
// names; an empty slot falls back to the first loaded one, no font at all
// draws the pictures only). Any key returns to the title.
//
// The game flow makes one when the title answers "Instructions", steps it
// once a frame until it answers and frees it.
class TKVLInstructions : public TScreen {
public:
    // Loads the pictures of the image list ("Quillmoor.ini", section
    // "GFXList") into a collection of the screen's own, so the game's
    // collection is not touched, and clears the drawing target. Keys held
    // when the screen opens are taken and do not count.
    TKVLInstructions();
    ~TKVLInstructions() override;

    // One frame: the screen drawn and shown, the events read. Running until
    // a key is pressed, then the drawing target is cleared and the answer is
    // ResultBack; the key that ends the screen is taken, so the next screen
    // does not see it.
    int32_t Step() override;
    // Draws the whole screen on the drawing target (each step does).
    void Draw();

    static constexpr int32_t ResultBack = 0;

    // One picture row: the image-list name, where its first frame goes and
    // the text beside it.
    struct TPictureRow {
        const char* Name;
        int32_t X;
        int32_t Y;
        const char* Text;
    };
    static const std::array<TPictureRow, 8> PictureRows;

private:
    std::unique_ptr<TImageCollection> Pictures;
    // The image of each picture row (nullptr when the list lacks it).
    std::array<TImage*, 8> RowImages{};
};
