#include "screens/KVLStarMapUnit.h"

#include <algorithm>
#include <cmath>

#include "core/Exceptions.h"
#include "core/Logger.h"
#include "core/QVToolbox.h"
#include "core/SysUtils.h"
#include "graphics/QVFonts.h"
#include "maps/XMapPackUnit.h"
#include "platform/QV_SDL.h"
#include "platform/SoundUnit.h"
#include "starmap/ISBInterpreterUnit.h"

namespace {

const char* const CreateTag = "KVLStarMapUnit, TStarMap.Create";

const std::string Separator = "    <<<    ";
constexpr int32_t StripMargin = 480;  // blank strip before the first and after the last name
constexpr int32_t StripHeight = 19;
// The save-failure line: on a dark red band at the foot of the sky, below
// every star and its ring.
const char* const SaveFailedText = "Progress could not be saved";
constexpr int32_t SaveFailedTop = 436;
constexpr int32_t SaveFailedHeight = 23;
constexpr double Pi = 3.14159265358979323846;

// A name's integer value from a map's extra lines; false when it is
// missing or not a number.
bool ExtraValue(const TXMap& map, const std::string& name, int32_t& value) {
    try {
        value = StrToInt(map.ExtraLines->Values(name));
        return true;
    } catch (const EConvertError&) {
        return false;
    }
}

// Pixels per frame for a distance d, from the steps of a scroll table.
int32_t StripSpeed(int32_t d) {
    if (d > 128) return 32;
    if (d > 64) return 16;
    if (d > 32) return 8;
    if (d > 16) return 4;
    if (d > 8) return 2;
    return 1;
}

int32_t MapSpeed(int32_t d) {
    if (d > 32) return 8;
    if (d > 16) return 4;
    if (d > 8) return 2;
    return 1;
}

// Moves Position toward Target by the speed its distance gives; returns the speed.
int32_t ScrollStep(int32_t& position, int32_t target, int32_t (*speedOf)(int32_t)) {
    const int64_t distance = std::abs(int64_t(position) - target);
    const int32_t speed = speedOf(static_cast<int32_t>(std::min<int64_t>(distance, INT32_MAX)));
    if (position < target) position += speed;
    else if (position > target) position -= speed;
    return speed;
}

}  // namespace

TStarMap::TStarMap() {
    Sky.reset();
    // Black, opaque at both ends and clear in the middle.
    TitleBar = TImage::CreateAlpha32(ViewWidth, StripHeight);
    for (int32_t x = 0; x < ViewWidth; ++x) {
        const uint32_t alpha = 255 - static_cast<uint32_t>(std::trunc(255.0 * std::sin(Pi * x / ViewWidth)));
        for (int32_t y = 0; y < StripHeight; ++y) TitleBar->PutPixel(x, y, alpha << 24);
    }
    Circle = TImage::LoadImage("circle.tga");
    QV_SDL::DrawImageFile(0, 10, "logobig.tga");
}

TStarMap::~TStarMap() {
    Cursor.reset();
    Strip.reset();
    Entries.clear();
    Circle.reset();
    Sky.reset();
    TitleBar.reset();
    QV_SDL::ClearScreen(0, 0, 0);
}

void TStarMap::Build(TXMapPack* pack, const TLayout& layout) {
    LinkEntry = layout.LinkEntry;
    LinkResult = layout.LinkResult;
    LevelOffset = layout.LevelOffset;
    // The screens bring both into range; this keeps every index within the entries.
    Reached = std::clamp(Reached, 0, std::max(layout.EntryCount - 1, 0));
    Current = std::clamp(Current, 0, std::max(layout.EntryCount - 1, 0));

    {
        TISBInterpreter interpreter;
        interpreter.Load(layout.ProgramName);
        Sky = interpreter.Run();
    }
    ReadEntries(pack, layout);

    const TMapData& current = Entries[static_cast<size_t>(Current)];
    MapScrollTarget = ClampMapScroll(current.X - 320);
    MapScroll = MapScrollTarget;
    MapScrollSpeed = 0;

    {
        std::unique_ptr<TImage> dot = TImage::LoadImage("path.tga");
        for (int32_t i = 0; i < Reached; ++i)
            DrawPath(*dot, Entries[static_cast<size_t>(i)], Entries[static_cast<size_t>(i) + 1]);
    }
    DrawStars();

    Cursor = std::make_unique<TSprite>(current.X - 16 - MapScroll, current.Y - 16 + SkyTop, Circle.get());

    BuildStrip();
    StripScrollTarget = current.TextX - 320;
    StripScroll = StripScrollTarget;
    StripScrollSpeed = 0;
}

void TStarMap::ReadEntries(TXMapPack* pack, const TLayout& layout) {
    Entries.assign(static_cast<size_t>(layout.EntryCount), TMapData{});
    for (int32_t i = 0; i < layout.EntryCount; ++i) {
        TMapData& entry = Entries[static_cast<size_t>(i)];
        if (i == layout.LinkEntry) {
            entry.X = layout.LinkX;
            entry.Y = layout.LinkY;
            entry.Name = "WARP";
            continue;
        }
        const int32_t index = i + layout.LevelOffset;
        std::unique_ptr<TXMap> map = pack ? pack->GetMap(index) : nullptr;
        if (!map) {
            LogWarning("Map " + IntToStr(index) + " is missing from the map pack: its star stands at (0, 0) without a name.",
                       CreateTag);
            continue;
        }
        if (!ExtraValue(*map, "MapX", entry.X) || !ExtraValue(*map, "MapY", entry.Y)) entry.X = entry.Y = 0;
        entry.Name = UpperCase(TrimBlanks(map->MapName));
    }
}

int32_t TStarMap::ClampMapScroll(int32_t scroll) const {
    const int64_t skyWidth = Sky ? Sky->Width() : 0;
    int64_t x = std::max<int64_t>(scroll, 0);
    x = std::min<int64_t>(x, skyWidth - ViewWidth);
    return static_cast<int32_t>(x);
}

// Every ninth step of the stamp line from the fourth, the dot's corner at
// the step's point less (3, 3).
void TStarMap::DrawPath(const TImage& dot, const TMapData& from, const TMapData& to) {
    if (!Sky || !Sky->HasPixels() || !dot.HasPixels()) return;
    TLineSteps steps(TPoint{from.X, from.Y}, TPoint{to.X, to.Y});
    steps.KeepVisible(3, 3, dot.Width(), dot.Height(), Sky->Width(), Sky->Height());
    int64_t i = std::max<int64_t>(steps.First, 0);
    i += ((4 - i % 9) + 9) % 9;  // the first step with i mod 9 = 4
    for (; i <= steps.Last; i += 9) {
        const TPoint p = steps.At(i);
        Sky->Draw(p.X - 3, p.Y - 3, dot);
    }
}

// Frame 2 on visited entries, 1 on the next target, 0 on the others.
void TStarMap::DrawStars() {
    std::unique_ptr<TImage> frames[3];
    for (int k = 0; k < 3; ++k) frames[k] = TImage::LoadImage("stars.tga[" + IntToStr(k) + "]");
    for (size_t i = 0; i < Entries.size(); ++i) {
        const int32_t n = static_cast<int32_t>(i);
        const TImage& star = *frames[n < Reached ? 2 : (n == Reached ? 1 : 0)];
        Sky->Draw(Entries[i].X - 8, Entries[i].Y - 8, star);
    }
}

// The entries from the last to the first, each name followed (except the
// first entry's) by the separator, with a margin at both ends. A strip
// wider than SDL's widest surface would fail: the names are then shortened
// to an equal share of the room left, and if even the separators do not
// fit, the strip is cut at that width.
void TStarMap::BuildStrip() {
    TFont* font = Fonts[2].get();
    if (!font) LogError("Font slot 2 is empty: the names strip stays blank.", CreateTag);
    const auto width = [font](const std::string& text) -> int64_t { return font ? font->TextWidth(text) : 0; };
    const auto layout = [&]() {
        int64_t x = StripMargin;
        for (size_t k = Entries.size(); k-- > 0;) {
            const int64_t w = width(Entries[k].Name);
            Entries[k].TextX = static_cast<int32_t>(x + w / 2);
            x += w;
            if (k != 0) x += width(Separator);
        }
        return x + StripMargin;
    };

    int64_t total = layout();
    if (total > MaxSurfaceSize && font) {
        LogWarning("The star names need a strip of " + IntToStr(total) + " pixels, more than " +
                       IntToStr(MaxSurfaceSize) + ": the names are shortened.",
                   CreateTag);
        int64_t names = 0;
        for (const TMapData& entry : Entries) names += width(entry.Name);
        const int64_t room = std::max<int64_t>(MaxSurfaceSize - (total - names), 0);
        const int64_t share = room / std::max<int64_t>(static_cast<int64_t>(Entries.size()), 1);
        // The width of a text is the sum of its characters' advances less
        // one letter space: cut each name at the last character that fits.
        const int64_t space = -width("");
        for (TMapData& entry : Entries) {
            if (width(entry.Name) <= share) continue;
            int64_t advance = 0;
            size_t keep = 0;
            while (keep < entry.Name.size()) {
                const int64_t next = advance + width(entry.Name.substr(keep, 1)) + space;
                if (next - space > share) break;
                advance = next;
                ++keep;
            }
            entry.Name.resize(keep);
        }
        total = layout();
    }
    if (total > MaxSurfaceSize) {
        LogWarning("The names strip is cut at " + IntToStr(MaxSurfaceSize) + " pixels (" + IntToStr(total) + " needed).",
                   CreateTag);
        total = MaxSurfaceSize;
    }
    Strip = std::make_unique<TImage>(static_cast<int32_t>(std::max<int64_t>(total, 1)), StripHeight);
    if (!font) return;
    int64_t x = StripMargin;
    for (size_t k = Entries.size(); k-- > 0 && x < total;) {
        font->DrawTextTo(*Strip, Entries[k].Name, static_cast<int32_t>(x), 0, 0);
        x += width(Entries[k].Name);
        if (k != 0) {
            font->DrawTextTo(*Strip, Separator, static_cast<int32_t>(x), 0, 0);
            x += width(Separator);
        }
    }
}

void TStarMap::RecomputeTargets() {
    const TMapData& entry = Entries[static_cast<size_t>(Current)];
    StripScrollTarget = entry.TextX - 320;
    MapScrollTarget = ClampMapScroll(entry.X - 320);
    if (Cursor) Cursor->Y = entry.Y - 16 + SkyTop;
}

void TStarMap::Update() {
    if (KeyDown[kcRight] && Current > 0) {
        --Current;
        RecomputeTargets();
        KeyDown[kcRight] = false;
        PlaySound(sfxMapMove);
    } else if (KeyDown[kcLeft] && Current < Reached) {
        ++Current;
        RecomputeTargets();
        KeyDown[kcLeft] = false;
        PlaySound(sfxMapMove);
    }
    StripScrollSpeed = ScrollStep(StripScroll, StripScrollTarget, StripSpeed);
    MapScrollSpeed = ScrollStep(MapScroll, MapScrollTarget, MapSpeed);
    if (Cursor) Cursor->X = Entries[static_cast<size_t>(Current)].X - 16 - MapScroll;
}

void TStarMap::Draw() {
    if (TFont* font = Fonts[0].get()) font->DrawText("Select your next target", 320, 112, 1);
    QV_SDL::HLine(0, 138, ViewWidth, 160, 160, 160);
    QV_SDL::DrawImagePart(0, SkyTop, MapScroll, 0, ViewWidth, SkyHeight, Sky.get());
    QV_SDL::DrawImagePart(0, 460, StripScroll, 0, ViewWidth, StripHeight, Strip.get());
    QV_SDL::HLine(0, 459, ViewWidth, 160, 160, 160);
    QV_SDL::DrawImage(0, 460, TitleBar.get());
    QV_SDL::HLine(0, 479, ViewWidth, 160, 160, 160);
    if (Cursor) Cursor->Draw();
    if (SaveFailed) {
        QV_SDL::HLine(0, SaveFailedTop - 1, ViewWidth, 160, 160, 160);
        QV_SDL::FillRect(0, SaveFailedTop, ViewWidth, SaveFailedHeight, 96, 16, 16);
        if (TFont* font = Fonts[0].get()) font->DrawText(SaveFailedText, 320, SaveFailedTop + 2, 1);
    }
}

int32_t TStarMap::Result() const { return Current == LinkEntry ? LinkResult : Current + LevelOffset; }

int32_t TStarMap::Step() {
    QV_SDL::PollEvents();
    Update();
    Draw();
    QV_SDL::Flip();
    if (!KeyDown[kcSpace] && !KeyDown[kcReturn] && !KeyDown[kcEscape]) return Running;
    const int32_t result = KeyDown[kcEscape] ? -1 : Result();
    if (result != -1) PlaySound(sfxMapConfirm);
    KeyDown[kcSpace] = KeyDown[kcReturn] = KeyDown[kcEscape] = false;
    return result;
}
