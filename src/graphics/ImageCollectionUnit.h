#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/Object.h"
#include "core/StringList.h"
#include "core/Units.h"
#include "graphics/ImageUnit.h"
#include "graphics/MaskUnit.h"

class TIniFile;
class TStream;

// One named image of the collection, with its optional collision mask.
class TImageCollectionItem : public TObject {
public:
    TImageCollectionItem(const std::string& name, std::unique_ptr<TImage> image);
    ~TImageCollectionItem() override;

    std::string Name;
    std::unique_ptr<TImage> Image;  // owned
    std::unique_ptr<TMask> Mask;    // owned; none until AssignMask
};

// The named store of the images a level uses. Each string is an image name
// (compared with case: "b" and "B" are different images) and its object the
// TImageCollectionItem, owned by the collection. Duplicate names are kept;
// lookups find the first.
class TImageCollection : public TStringList {
public:
    TImageCollection();

    // Appends an item; the collection takes the image (and the mask).
    void AddImage(const std::string& name, std::unique_ptr<TImage> image, std::unique_ptr<TMask> mask = nullptr);
    void AddImageFile(const std::string& fileName, const std::string& name);
    // One image-list line: [.]FileName[[Frames]...][:Transform],Name[,*]
    // True when an image was added.
    virtual bool AddImageEx(const std::string& text);

    // Missing names are logged and answered with nullptr.
    TImageCollectionItem* Find(const std::string& name) const;
    TImage* FindImage(const std::string& name) const;
    // The image of the item at index (a valid index).
    TImage* GetImage(int32_t index) const;
    // nullptr outside 0 .. Count - 1.
    TImageCollectionItem* GetItem(int32_t index) const;
    // Gives the mask to the first item of that name (freed when there is none).
    void AssignMask(const std::string& name, std::unique_ptr<TMask> mask);

    // Adds every line of the list section; any other section type warns.
    void Load(const TIniFile& iniFile, const std::string& section);
    void LoadFromIniFile(const std::string& fileName, const std::string& section);
    // Version 1 lists (plain lines up to "!END") and version 2 lists (an INI
    // text whose first line is "[*GFXList]").
    void LoadFromStream(TStream& stream);
    void LoadFromFile(const std::string& fileName);
    void LoadFromStrings(const TStringList& lines);

    // Logs one trace line per item.
    void ListItems() const;
    // Writes every image as IC_000.bmp, IC_001.bmp, ... in the working directory.
    void SaveItems() const;
};

// The game's collection, created at unit start on the thread that starts the
// units; other threads have none (a level played there has no pictures).
extern thread_local std::unique_ptr<TImageCollection> Images;

extern const TUnitInfo ImageCollectionUnitInfo;
