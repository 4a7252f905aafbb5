/*
 * Keeps the game's images as a string list, where each string is a name and each object an owned
 * TImageCollectionItem. Every loader (INI section, file, stream, string list) feeds lines to
 * AddImageEx. AddImageEx parses one line, loads the image through TImage::LoadImage, applies the
 * key and mask options, and appends the result through AddImage. Name lookups go through IndexOf
 * and find the first match, while index lookups are range-checked. The unit's init and done hooks
 * create and release the thread_local Images pointer.
 */
#include "graphics/ImageCollectionUnit.h"

#include "config/QVINIFile.h"
#include "core/Logger.h"
#include "core/QVToolbox.h"
#include "core/Streams.h"
#include "core/SysUtils.h"
#include "storage/QVStream.h"

// Each thread gets its own pointer. Only a thread that runs ImageCollectionInit gets a collection.
thread_local std::unique_ptr<TImageCollection> Images;

namespace {

const char* const LoadTag = "ImageCollectionUnit, TImageCollection.Load";

void ImageCollectionInit() { Images = std::make_unique<TImageCollection>(); }
void ImageCollectionDone() { Images.reset(); }

void SetBlackKey(TImage& image) { image.SetColorKey(0); }

}  // namespace

const TUnitInfo ImageCollectionUnitInfo = {"ImageCollectionUnit", "2.09b", ImageCollectionInit, ImageCollectionDone};

TImageCollectionItem::TImageCollectionItem(const std::string& name, std::unique_ptr<TImage> image)
    : Name(name), Image(std::move(image)) {}

TImageCollectionItem::~TImageCollectionItem() {
    LogDebug("Destroying ICItem: " + Name, "ImageCollectionUnit, TImageCollectionItem.Destroy");
}

TImageCollection::TImageCollection() : TStringList(true) { CaseSensitive = true; }

void TImageCollection::AddImage(const std::string& name, std::unique_ptr<TImage> image, std::unique_ptr<TMask> mask) {
    auto item = std::make_unique<TImageCollectionItem>(name, std::move(image));
    item->Mask = std::move(mask);
    // The list keeps the item as the object of the new string. Find and GetItem cast it back, and
    // that cast holds only because AddImage stores nothing else.
    AddObject(name, item.release());
}

void TImageCollection::AddImageFile(const std::string& fileName, const std::string& name) {
    AddImage(name, TImage::LoadImage(fileName));
}

bool TImageCollection::AddImageEx(const std::string& text) {
    std::string line = TrimBlanks(text);
    // A blank or whitespace-only line adds nothing and reports false.
    if (line.empty()) return false;
    bool keyed = false;
    if (line[0] == '.') {
        keyed = true;
        line.erase(0, 1);
    }
    // A '?' after the optional dot marks a line this class refuses. AddImageEx is virtual, so a
    // subclass can take such lines.
    if (!line.empty() && line[0] == '?') {
        LogWarning("QVScript not supported. Use TImageCollectionIP to access QVScript.",
                   "ImageCollectionUnit, TImageCollection.AddImageEx");
        return false;
    }
    std::string filePart, name, option;
    const size_t comma = line.find(',');
    // "pics/a.bmp,Hero,*" gives filePart "pics/a.bmp", name "Hero" and option "*". Without a
    // comma, the whole line is the name and LoadImage gets an empty file name. The first comma
    // splits the line, so frame picks and a transform stay in filePart for LoadImage to parse.
    if (comma == std::string::npos) {
        name = line;
    } else {
        filePart = line.substr(0, comma);
        name = line.substr(comma + 1);
    }
    // Only the text after the second comma is the option, and only "*" has any effect.
    const size_t second = name.find(',');
    if (second != std::string::npos) {
        option = name.substr(second + 1);
        name.erase(second);
    }
    std::unique_ptr<TImage> image = TImage::LoadImage(filePart);
    // LoadImage always returns an image object (an empty one when loading fails), so image is
    // never null here.
    if (keyed) SetBlackKey(*image);
    // A mask needs pixels; an image that failed to load gets none.
    std::unique_ptr<TMask> mask;
    if (option == "*" && image->HasPixels()) mask = std::make_unique<TMask>(*image, 1);
    // The mask goes with the new item itself: by name it would land on an
    // earlier image of the same name.
    AddImage(name, std::move(image), std::move(mask));
    return true;
}

TImageCollectionItem* TImageCollection::Find(const std::string& name) const {
    const int32_t index = IndexOf(name);
    if (index < 0) {
        LogStatus("Image not found! (" + name + ").", "ImageCollectionUnit, TImageCollection.Find");
        return nullptr;
    }
    // Objects returns the object stored with the string at that index.
    return static_cast<TImageCollectionItem*>(Objects(index));
}

TImage* TImageCollection::FindImage(const std::string& name) const {
    TImageCollectionItem* item = Find(name);
    return item ? item->Image.get() : nullptr;
}

TImage* TImageCollection::GetImage(int32_t index) const {
    TImageCollectionItem* item = GetItem(index);
    return item ? item->Image.get() : nullptr;
}

TImageCollectionItem* TImageCollection::GetItem(int32_t index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return static_cast<TImageCollectionItem*>(Objects(index));
}

void TImageCollection::AssignMask(const std::string& name, std::unique_ptr<TMask> mask) {
    const int32_t index = IndexOf(name);
    if (index < 0) {
        LogStatus("Image not found! (" + name + ").", "ImageCollectionUnit, TImageCollection.AssignMask");
        return;
    }
    // Any earlier mask of that item is replaced and freed.
    static_cast<TImageCollectionItem*>(Objects(index))->Mask = std::move(mask);
}

void TImageCollection::Load(const TIniFile& iniFile, const std::string& section) {
    if (iniFile.SectionType(section) != TIniFile::stList) {
        LogWarning("Invalid section type! [*" + section + "]", LoadTag);
        return;
    }
    const int32_t count = iniFile.ListItemCount(section);
    // AddImageEx's result is ignored, so a bad line is skipped and loading goes on.
    for (int32_t i = 0; i < count; ++i) AddImageEx(iniFile.ReadListItem(section, i));
}

void TImageCollection::LoadFromIniFile(const std::string& fileName, const std::string& section) {
    TIniFile ini(fileName);
    Load(ini, section);
}

void TImageCollection::LoadFromStream(TStream& stream) {
    std::string first;
    // The first line is read only to choose the format. The stream is then rewound so both readers
    // start at the beginning. UpperCase makes the check case-blind, so "[*gfxlist]" also counts as
    // version 2.
    ReadLine(stream, first);
    stream.SetPosition(0);
    if (UpperCase(first) == "[*GFXLIST]") {
        LogDebug("LoadListV2", LoadTag);
        TIniFile ini(stream);
        const int32_t count = ini.ListItemCount("GFXList");
        for (int32_t i = 0; i < count; ++i) AddImageEx(ini.ReadListItem("GFXList", i));
    } else {
        LogDebug("LoadListV1", LoadTag);
        std::string line;
        while (stream.Remaining() > 0) {
            ReadLine(stream, line);
            // Without "!END", reading runs to the end of the stream.
            if (line == "!END") break;
            AddImageEx(line);
        }
    }
}

void TImageCollection::LoadFromFile(const std::string& fileName) {
    LogDebug("Filename=" + fileName, LoadTag);
    std::unique_ptr<TStream> stream = OpenResource(fileName);
    LoadFromStream(*stream);
}

void TImageCollection::LoadFromStrings(const TStringList& lines) {
    for (int32_t i = 0; i < lines.Count(); ++i) AddImageEx(lines.Strings(i));
}

void TImageCollection::ListItems() const {
    const char* const tag = "ImageCollectionUnit, TImageCollection.ListItems";
    LogStatus("Imagecollection listing starts...", tag);
    for (int32_t i = 0; i < Count(); ++i) {
        const TImageCollectionItem* item = GetItem(i);
        const TImage* image = item->Image.get();
        const bool animated = image && image->Animated;
        // Each line shows the index, name, size and Anim=-1 for animated or 0 otherwise. An item
        // without an image shows 0x0.
        LogTrace(IntToStrPadded(i, 3, ' ') + ". " + Strings(i) + " (" + IntToStr(image ? image->Width() : 0) + "x" +
                 IntToStr(image ? image->Height() : 0) + ",Anim=" + (animated ? "-1" : "0") + ")");
    }
    LogStatus("Imagecollection listing ends...", tag);
}

void TImageCollection::SaveItems() const {
    for (int32_t i = 0; i < Count(); ++i) {
        const TImageCollectionItem* item = GetItem(i);
        // Items without an image are skipped, but the index still advances, so file numbers match
        // list positions. For example, item 7 writes IC_007.bmp. SaveBMP returns false, without
        // logging, for an image that never got pixels.
        if (item->Image) item->Image->SaveBMP("IC_" + IntToStrPadded(i, 3, '0') + ".bmp");
    }
}
