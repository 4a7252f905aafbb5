#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/ImageUnit.h"
#include "graphics/SpriteUnit.h"
#include "screens/ScreenUnit.h"

class TXMapPack;

// One star of a star map.
struct TMapData {
    int32_t X = 0;      // position in the sky picture
    int32_t Y = 0;
    std::string Name;   // shown in the names strip
    int32_t TextX = 0;  // x of the middle of the name in the strip
};

// The screen on which the player picks the next level: a wide sky drawn by
// a picture program, a star on every entry, a dotted path through the
// entries already visited, a ring over the selected star and a strip of
// names below. Left and Right move the selection (the journey runs from
// right to left), Space or Return confirms, Escape leaves. TStarMap1 and
// TStarMap2 set the entries up; the game flow steps the screen once a frame
// until it gives its result.
class TStarMap : public TScreen {
public:
    // How a screen lays out its entries.
    struct TLayout {
        std::string ProgramName;  // the sky's picture program
        int32_t EntryCount = 0;
        int32_t LinkEntry = 0;    // the entry that leads to the other screen
        int32_t LinkX = 0, LinkY = 0;
        int32_t LinkResult = 0;   // 256 + the level the other screen opens on
        int32_t LevelOffset = 0;  // level = entry + LevelOffset (maps likewise)
    };

    // Where the sky shows on the screen.
    static constexpr int32_t ViewWidth = 640;
    static constexpr int32_t SkyTop = 139;     // screen row of the sky's first row
    static constexpr int32_t SkyHeight = 320;

    std::unique_ptr<TImage> Strip;     // the names strip, 19 pixels high
    std::unique_ptr<TImage> TitleBar;  // 640 x 19 shading over the strip
    int32_t Current = 0;               // the selected entry
    int32_t MapScroll = 0;             // x of the sky's left edge shown
    int32_t MapScrollTarget = 0;
    int32_t MapScrollSpeed = 0;        // pixels of the last step
    int32_t StripScroll = 0;           // x of the strip's left edge shown
    int32_t StripScrollTarget = 0;
    int32_t StripScrollSpeed = 0;
    int32_t Reached = 0;               // the next entry to play; the entries below it are visited
    std::unique_ptr<TImage> Sky;       // the sky with its paths and stars
    std::vector<TMapData> Entries;
    std::unique_ptr<TImage> Circle;    // "circle.tga"
    std::unique_ptr<TSprite> Cursor;   // shows Circle over the selected star
    // The progress could not be saved: a line at the foot of the sky says so.
    bool SaveFailed = false;

    ~TStarMap() override;
    TStarMap(const TStarMap&) = delete;
    TStarMap& operator=(const TStarMap&) = delete;

    // One frame: the events read, the input and scrolling, the drawing, the
    // frame shown. Running until Space, Return or Escape: then -1 for
    // Escape, else the level of the selected entry or, for the link entry,
    // 256 + the level the other screen opens on. The three key flags are
    // cleared.
    int32_t Step() override;
    // One frame's input and scrolling.
    void Update();
    // One frame's drawing on the platform's drawing target.
    void Draw();
    // What confirming the selected entry returns.
    int32_t Result() const;

protected:
    // The common part: the title bar, the ring, the big logo drawn once.
    TStarMap();

    // Builds the screen: the sky, the entries from the pack's maps, the
    // paths and stars, the cursor and the strip. Reached and Current must
    // already be within the entries.
    void Build(TXMapPack* pack, const TLayout& layout);

private:
    int32_t LinkEntry = 0;
    int32_t LinkResult = 0;
    int32_t LevelOffset = 0;

    void ReadEntries(TXMapPack* pack, const TLayout& layout);
    void DrawPath(const TImage& dot, const TMapData& from, const TMapData& to);
    void DrawStars();
    void BuildStrip();
    void RecomputeTargets();
    int32_t ClampMapScroll(int32_t scroll) const;
};
