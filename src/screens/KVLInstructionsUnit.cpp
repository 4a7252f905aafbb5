/*
 * Draws the how-to-play page: a title and the rules, the keys as bound now, and two columns of
 * pictures with their meanings, enemies on the left and pickups on the right. The pictures come
 * from the GFXList section of Quillmoor.ini. The constructor loads them once and looks each row's
 * picture up into RowImages, which Draw reads every frame. Step redraws the page, shows the frame
 * and leaves on any key, releasing the keys so that press does not reach the screen that follows.
 */
#include "screens/KVLInstructionsUnit.h"

#include <algorithm>
#include <string>
#include <vector>

#include "graphics/ImageCollectionUnit.h"
#include "graphics/QVFonts.h"
#include "platform/KeyBindingsUnit.h"
#include "platform/QV_SDL.h"
#include "screens/ScreenTextUnit.h"

namespace {

constexpr int32_t ScreenCentre = 320;
constexpr int32_t PictureSize = 32;
constexpr int32_t HeadingX = 24;
constexpr int32_t IndentX = 44;       // text under a heading
constexpr int32_t KeyTextX = 150;     // what a key does
constexpr int32_t EnemiesX = IndentX;
constexpr int32_t PickupsX = 360;
// This keeps the pickups heading as far left of its column as the enemies heading is of its own:
// 360 - 44 + 24 = 340.
constexpr int32_t PickupsHeadingX = PickupsX - IndentX + HeadingX;
constexpr int32_t KeysY = 128;
constexpr int32_t RowsY = 302;
constexpr int32_t RowStep = 34;
constexpr int32_t TextGap = 10;  // between a picture and its text

int32_t LineHeight() {
    TFont* font = SlotFont(TextFont);
    // With no font, or a font that reports a height of 0, lines are spaced 20 pixels apart.
    return font && font->LineHeight > 0 ? font->LineHeight : 20;
}

// The first frame of an image (animated images are frames side by side).
void DrawFirstFrame(TImage* image, int32_t x, int32_t y) {
    if (!image || !image->HasPixels()) return;
    // For example, a strip 128 pixels wide with FrameCount 4 draws only its left 32 pixels; an
    // image with a single frame is drawn whole.
    const int32_t width = image->FrameCount > 1 ? image->Width() / image->FrameCount : image->Width();
    QV_SDL::DrawImagePart(static_cast<int16_t>(x), static_cast<int16_t>(y), 0, 0, width, image->Height(), image);
}

struct TKeyLine {
    std::string Key;
    const char* Text;
};

// The keys as bound now (Quillmoor.keys, the controls screen).
std::vector<TKeyLine> KeyLines() {
    // The list is rebuilt on each call, so Draw always names the keys bound at that moment.
    return {
        {DirectionKeysLabel(), "move, push rocks and bombs"},
        {ActionKeyLabel(TAction::Bomb), "a bomb in front, explodes once fallen"},
        {ActionKeyLabel(TAction::Pause), "pause and play on"},
        {ActionKeyLabel(TAction::Leave), "leave the level"},
        {"Return", "try again once you are lost"},
    };
}

}  // namespace

const std::array<TKVLInstructions::TPictureRow, 8> TKVLInstructions::PictureRows = {{
    {"1", EnemiesX, RowsY, "Trigon"},
    {"2", EnemiesX, RowsY + RowStep, "Circsaw"},
    {"3", EnemiesX, RowsY + 2 * RowStep, "Conenab, spreads"},
    {"@", EnemiesX, RowsY + 3 * RowStep, "Rock, falls, crushes"},
    {".", PickupsX, RowsY, "1 point"},
    {"b", PickupsX, RowsY + RowStep, "8 more bombs"},
    {"+", PickupsX, RowsY + 2 * RowStep, "An extra life"},
    {"=", PickupsX, RowsY + 3 * RowStep, "500 more energy"},
}};

TKVLInstructions::TKVLInstructions() : Pictures(std::make_unique<TImageCollection>()) {
    Pictures->LoadFromIniFile("Quillmoor.ini", "GFXList");
    // Looked up once: a missing picture is logged once, not every frame.
    for (size_t i = 0; i < PictureRows.size(); ++i) RowImages[i] = Pictures->FindImage(PictureRows[i].Name);
    QV_SDL::ClearScreen(0, 0, 0);
    // Keys still down from the screen before are not a press on this one.
    QV_SDL::ReleaseKeys();
}

TKVLInstructions::~TKVLInstructions() = default;

void TKVLInstructions::Draw() {
    QV_SDL::ClearScreen(0, 0, 0);
    const int32_t line = LineHeight();
    const int32_t step = line + 4;

    DrawSlotText(TitleFont, "How to play", ScreenCentre, 12, 1);
    QV_SDL::HLine(HeadingX, 40, 640 - 2 * HeadingX, 40, 64, 112);
    DrawSlotText(TextFont, "Destroy every trigon and circsaw.", ScreenCentre, 52, 1);
    DrawSlotText(TextFont, "Conenabs and rocks do not count.", ScreenCentre, 52 + step, 1);
    DrawSlotText(HeadingFont, "Falling rocks, enemies and blasts kill you.", ScreenCentre, 52 + 2 * step, 1);

    DrawSlotText(HeadingFont, "Keys", HeadingX, KeysY, 0);
    int32_t y = KeysY + step;
    for (const TKeyLine& key : KeyLines()) {
        DrawSlotText(TitleFont, key.Key.c_str(), IndentX, y, 0);
        DrawSlotText(TextFont, key.Text, KeyTextX, y, 0);
        y += step;
    }

    // Both headings sit one text step plus 2 pixels above the first picture row.
    DrawSlotText(HeadingFont, "Enemies", HeadingX, RowsY - step - 2, 0);
    DrawSlotText(HeadingFont, "Pickups", PickupsHeadingX, RowsY - step - 2, 0);
    for (size_t i = 0; i < PictureRows.size(); ++i) {
        const TPictureRow& row = PictureRows[i];
        DrawFirstFrame(RowImages[i], row.X, row.Y);
        // The text is centred on the 32-pixel picture. With a 20-pixel line, for example, it
        // starts 6 pixels below the picture's top.
        DrawSlotText(TextFont, row.Text, row.X + PictureSize + TextGap, row.Y + (PictureSize - line) / 2, 0);
    }

    QV_SDL::HLine(HeadingX, 438, 640 - 2 * HeadingX, 40, 64, 112);
    // Players make levels of their own in the editor the title offers.
    DrawSlotText(TextFont, "New levels: Level editor", HeadingX, 448, 0);
    DrawSlotText(TitleFont, "Press any key", 640 - HeadingX, 448, 2);
}
int32_t TKVLInstructions::Step() {
    Draw();
    QV_SDL::Flip();
    QV_SDL::PollEvents();
    if (!QV_SDL::AnyKeyDown()) return Running;
    // The keys are released and the screen cleared, so the leaving press and this page's drawing
    // do not carry over into the next screen.
    QV_SDL::ReleaseKeys();
    QV_SDL::ClearScreen(0, 0, 0);
    return ResultBack;
}
