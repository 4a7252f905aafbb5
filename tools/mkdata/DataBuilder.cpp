/*
 * Produces the game's data files in memory as named byte strings and writes them into a MAD4
 * archive. BuildGameFiles first checks and loads the level sources. It then gathers the ini text,
 * the map pack, the two star map programs, sprite sheets from the painters, logos, fonts and
 * synthesised sounds. BuildIcons draws the front player frame over a rounded sky square and
 * encodes it as PNGs at several sizes. WriteArchive replaces the target file with a fresh archive
 * holding the given files. Every sprite sheet has its colours limited before TGA encoding.
 */
#include "DataBuilder.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <tuple>

#include "ArtPainter.h"
#include "Canvas.h"
#include "Logos.h"
#include "SoundSynth.h"
#include "StarMapPrograms.h"
#include "TextRaster.h"
#include "core/Streams.h"
#include "maps/XMapPackWriterUnit.h"
#include "pictures/PNGWriterUnit.h"
#include "pictures/RawPictureUnit.h"
#include "pictures/TGAWriterUnit.h"
#include "storage/MAD4MidLevelUnit.h"

// The minus sign is there for the panel, which shows the energy as a
// negative number once the player has spent more than he collected.
const std::string FontCharacters = "!&'(),-.0123456789:?@ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
// Includes '<' and '>', which Font passes as chevrons for the star map strip.
const std::string Font2Characters = "'<>ABCDEFGHIJKLMNOPQRSTUVWXYZ";

namespace {

std::string ReadText(const std::string& fileName) {
    TMemoryStream m;
    m.LoadFromFile(fileName);
    return m.AsString();
}

// Each caller passes its own writer type. A refused write becomes an exception naming the file.
std::string TGA(const TRawPicture& picture, uint8_t type, const std::string& name) {
    TMemoryStream out;
    if (!WriteTGA(out, picture, type)) throw std::runtime_error("the TGA writer refused " + name);
    return out.AsString();
}

// Info blocks: two bytes (frame count, flags) or sixteen (frame count, flags,
// frame delay, loop pause, ..., byte 6 bit 7 for frames stacked vertically).

void ShortInfo(TRawPicture& p, int frames, uint8_t flags) {
    // The frame count's low byte gets its own byte. Higher bits are ORed into the flags byte, as
    // far as FrameCountHigh lets them; eight frames give 8 and no extra flag bits.
    p.InfoKind = InfoShortAnimation;
    p.Info.assign(AnimationInfo::ShortSize, 0);
    p.Info[AnimationInfo::FrameCountByte] = static_cast<uint8_t>(frames & 0xFF);
    p.Info[AnimationInfo::FlagsByte] = static_cast<uint8_t>(flags | ((frames >> 8) & AnimationInfo::FrameCountHigh));
}

void LongInfo(TRawPicture& p, int frames, uint8_t flags, uint8_t delay, bool vertical) {
    p.InfoKind = InfoLongAnimation;
    p.Info.assign(AnimationInfo::LongSize, 0);
    p.Info[AnimationInfo::FrameCountByte] = static_cast<uint8_t>(frames & 0xFF);
    p.Info[AnimationInfo::FlagsByte] = static_cast<uint8_t>(flags | ((frames >> 8) & AnimationInfo::FrameCountHigh));
    p.Info[AnimationInfo::DelayByte] = delay;
    // Only the layout bit is set in that byte; every other byte of the long block stays zero.
    p.Info[AnimationInfo::LayoutByte] = vertical ? AnimationInfo::VerticalStrip : 0;
}

std::string Sheet(const std::vector<TCanvas>& frames, bool vertical, bool longInfo, uint8_t flags, uint8_t delay,
                  const std::string& name) {
    TRawPicture p;
    JoinFrames(frames, vertical, p);
    // This runs before the info block is filled, on the joined pixels only.
    LimitColours(p);
    if (longInfo) LongInfo(p, static_cast<int>(frames.size()), flags, delay, vertical);
    else ShortInfo(p, static_cast<int>(frames.size()), flags);
    return TGA(p, 1, name);
}

std::string Logo(const TCanvas& c, const std::string& name) {
    TRawPicture p;
    JoinFrames({c}, false, p);
    return TGA(p, 2, name);
}

std::string Font(const std::string& fontFile, const std::string& chars, int height, const std::string& name,
                 const std::string& chevrons = "") {
    TTextRaster raster(fontFile);
    TRawPicture p;
    MakeFontPicture(raster, chars, height, p, chevrons);
    return TGA(p, 3, name);
}

}  // namespace

// Tries coarser rounding levels until the picture has at most 256 distinct colours, then applies
// the first level that fits. Pure black is never rounded, so colour-keyed transparency survives.
// At bits 7 each channel has only two values, so at most nine colours remain and the loop always
// returns.
void LimitColours(TRawPicture& picture) {
    uint8_t* px = picture.Pixels.get();
    size_t n = static_cast<size_t>(picture.Width) * picture.Height;
    for (int bits = 0; bits <= 7; ++bits) {
        std::map<std::tuple<int, int, int>, int> colours;
        // Maps a channel to the middle of its bucket of 2^bits values. With bits 3, 100 stays 100
        // and 255 becomes 252; with bits 7, 200 becomes 192. At bits 0 values pass unchanged.
        auto round = [bits](int v) { return bits == 0 ? v : std::min(255, ((v >> bits) << bits) + (1 << (bits - 1))); };
        // Counting stops once 257 colours are seen, since that level has already failed.
        for (size_t i = 0; i < n && colours.size() <= 256; ++i) {
            const uint8_t* p = px + i * 3;
            bool black = p[0] == 0 && p[1] == 0 && p[2] == 0;
            colours[black ? std::tuple{0, 0, 0} : std::tuple{round(p[0]), round(p[1]), round(p[2])}] = 1;
        }
        if (colours.size() > 256) continue;
        // At bits 0 the picture already fits, so nothing is rewritten.
        for (size_t i = 0; i < n && bits > 0; ++i) {
            uint8_t* p = px + i * 3;
            if (p[0] == 0 && p[1] == 0 && p[2] == 0) continue;
            for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(round(p[c]));
        }
        return;
    }
}

std::string MakeMapPack(const TLevelSources& sources) {
    TMemoryStream out;
    TXMapPackWriter pack(out);
    for (size_t i = 0; i < sources.Maps.size(); ++i) {
        // Maps and stars are paired by index; at() throws if there are fewer stars than maps.
        auto map = GameMap(*sources.Maps[i], sources.Stars.at(i));
        TMemoryStream mapb;
        if (!map->Save(mapb, 'B')) throw std::runtime_error("level " + std::to_string(i) + " cannot be saved as MAPB");
        // Each map's key in the pack is the two characters at offset 7 of its level file name.
        pack.AddMap(LevelFileName(static_cast<int>(i)).substr(7, 2), mapb.AsString());
    }
    // Called once, after every map has been added.
    pack.Finish();
    return out.AsString();
}

std::vector<TDataFile> BuildGameFiles(const TBuildOptions& o) {
    std::vector<std::string> problems = CheckDataDirectory(o.DataDir);
    // Only the first problem is reported, but any problem stops the build.
    if (!problems.empty()) throw std::runtime_error("the level sources break the rules: " + problems[0]);
    TLevelSources sources = LoadLevelSources(o.DataDir);
    std::string dir = o.DataDir;
    // Appends a slash so the joined file names below stay valid.
    if (!dir.empty() && dir.back() != '/') dir += '/';

    std::vector<TDataFile> files;
    files.push_back({"Quillmoor.ini", ReadText(dir + "Quillmoor.ini")});
    files.push_back({"Quillmoor.mpk", MakeMapPack(sources)});
    files.push_back({"starmap.isb", MakeGalaxyProgram(sources.Stars)});
    files.push_back({"solmap.isb", MakeSolarProgram(sources.Stars)});

    files.push_back({"tiles.tga", Sheet(PaintTiles(), true, true, 0, 0, "tiles.tga")});
    files.push_back({"player.tga", Sheet(PaintPlayer(), false, false, AnimationInfo::ColorKeyed, 0, "player.tga")});
    files.push_back({"enemy1.tga", Sheet(PaintTrigon(), false, false, AnimationInfo::ColorKeyed, 0, "enemy1.tga")});
    files.push_back({"enemy2.tga", Sheet(PaintCircsaw(), false, false, AnimationInfo::ColorKeyed, 0, "enemy2.tga")});
    // The conenab's eight frames loop with a random start and delay 5.
    files.push_back({"enemy3.tga", Sheet(PaintConenab(), false, true,
                                         AnimationInfo::ColorKeyed | AnimationInfo::RandomStart | AnimationInfo::Looped,
                                         5, "enemy3.tga")});
    files.push_back(
        {"explosion.tga", Sheet(PaintExplosion(), false, false, AnimationInfo::ColorKeyed, 0, "explosion.tga")});
    // The ring's frames are stacked vertically and looped.
    files.push_back({"circle.tga", Sheet(PaintCircle(), true, true, AnimationInfo::ColorKeyed | AnimationInfo::Looped,
                                         3, "circle.tga")});
    files.push_back({"stars.tga", Sheet(PaintStars(), false, false, AnimationInfo::ColorKeyed, 0, "stars.tga")});
    files.push_back({"path.tga", Sheet({PaintPathDot()}, false, false, AnimationInfo::ColorKeyed, 0, "path.tga")});

    // These rasters serve only the logos; Font loads each font file again by name.
    TTextRaster display(o.DisplayFont), text(o.TextFont);
    files.push_back({"logobig.tga", Logo(PaintLogoBig(display), "logobig.tga")});
    files.push_back({"logosml.tga", Logo(PaintLogoSmall(display), "logosml.tga")});
    files.push_back({"qvlogol.tga", Logo(PaintMakerLogo(text), "qvlogol.tga")});
    files.push_back({"font.tga", Font(o.TextFont, FontCharacters, 20, "font.tga")});
    // The star map's strip separates its names with "<<<" in this font.
    files.push_back({"font2.tga", Font(o.DisplayFont, Font2Characters, 19, "font2.tga", "<>")});
    // One wave file per sound recipe, named after its effect.
    for (const TSoundRecipe& r : SoundRecipes())
        files.push_back({SoundEffectFile(r.Effect), MakeWave(Synthesise(r), SynthRate)});
    return files;
}

// Every size is a multiple of 32, so the scale factor below is a whole number.
const std::vector<int> IconSizes = {32, 64, 128, 256};

std::vector<TDataFile> BuildIcons() {
    constexpr int base = 32;
    constexpr double corner = 6;
    TCanvas icon(base, base);
    const TRGB skyTop{20, 28, 72}, skyBottom{6, 8, 26};
    // dx and dy measure how far a point lies outside the square inset by corner. Only points
    // within corner of that square count, which rounds the corners. The centre (0.5, 0.5) has dx =
    // dy = 5.5, and 60.5 > 36 leaves it out.
    icon.FillShape(
        [&](double x, double y) {
            // Inside the square less its rounded corners.
            const double dx = std::max({corner - x, x - (base - corner), 0.0});
            const double dy = std::max({corner - y, y - (base - corner), 0.0});
            return dx * dx + dy * dy <= corner * corner;
        },
        [&](double, double y) { return Mix(skyTop, skyBottom, y / base); });
    for (const auto& [x, y] : {std::pair{5, 6}, {26, 4}, {27, 24}, {3, 21}}) icon.Put(x, y, TRGB{200, 210, 255});
    // The player's first frame is copied over the sky; its transparent pixels leave the sky
    // visible.
    icon.Stamp(PaintPlayer()[0], 0, 0);

    std::vector<TDataFile> files;
    for (int size : IconSizes) {
        // Nearest-neighbour scaling: at size 128 the scale is 4, so pixel (70, 9) takes icon pixel
        // (17, 2).
        const int scale = size / base;
        std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const TRGB c = icon.Get(x / scale, y / scale);
                uint8_t* p = &rgba[(static_cast<size_t>(y) * size + x) * 4];
                p[0] = c.R;
                p[1] = c.G;
                p[2] = c.B;
                // Pure black, left in the cut corners, becomes fully transparent; every other
                // colour is opaque.
                p[3] = c == Transparent ? 0 : 255;
            }
        files.push_back({"quillmoor-" + std::to_string(size) + ".png", EncodePNG(size, size, rgba)});
    }
    return files;
}

void WriteArchive(const std::string& fileName, const std::vector<TDataFile>& files) {
    // Deletes any earlier archive so the new one holds only these files; a missing file is not an
    // error here.
    std::remove(fileName.c_str());
    TMAD4MidLevel archive;
    archive.CompressionLevel = 2;
    archive.Mount(fileName, false);
    if (!archive.Mounted) throw std::runtime_error("cannot create the archive " + fileName);
    for (const TDataFile& f : files) {
        TMemoryStream source(f.Bytes);
        // A negative result from Add aborts the whole build with the file's name.
        if (archive.Add(f.Name, source, -1) < 0) throw std::runtime_error("cannot add " + f.Name + " to " + fileName);
    }
    // Called only after every file has been added.
    archive.Unmount();
}
