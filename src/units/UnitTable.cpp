#include "units/UnitTable.h"

#include <algorithm>

#include "core/Exceptions.h"

// One line a unit: QM_UNIT(subsystem, unit) names the unit's exported
// <unit>Info (declared here, so the table needs no include per unit).
#define QM_UNIT(subsystem, unit)                  \
    [] {                                          \
        extern const TUnitInfo unit##Info;        \
        return TUnitEntry{#subsystem, &unit##Info}; \
    }()

// The order matters: the parameters come first (the logger reads them while
// it starts), the logger second (every later unit logs), then the engine
// from the toolbox and the archive layers up to the map pack and the
// picture-program interpreter. Shut-down runs in reverse, so the logger
// writes the last line.
const std::vector<TUnitEntry>& UnitEntries() {
    static const std::vector<TUnitEntry> entries = {
        QM_UNIT(core, ParametersUnit),
        QM_UNIT(core, Logger),
        QM_UNIT(core, QVToolbox),
        QM_UNIT(progress, Code1732Unit),
        QM_UNIT(storage, MAD4LowLevelUnit),
        QM_UNIT(compression, MyZStreamUnit),
        QM_UNIT(compression, RLEUnit),
        QM_UNIT(compression, HuffmanUnit),
        QM_UNIT(compression, CodingUnit),
        QM_UNIT(compression, CompressorUnit),
        QM_UNIT(storage, MAD4MidLevelUnit),
        QM_UNIT(storage, MAD4HighLevelUnit),
        QM_UNIT(core, StackUnit),
        QM_UNIT(core, Lists),
        QM_UNIT(storage, QVStream),
        QM_UNIT(pictures, FastPaletteUnit),
        QM_UNIT(pictures, RawPictureReaderFASTUnit),
        QM_UNIT(pictures, RawPictureUnit),
        QM_UNIT(graphics, ImageUnit),
        QM_UNIT(platform, QV_SDL),
        QM_UNIT(platform, SoundUnit),
        QM_UNIT(config, QVINIFile),
        QM_UNIT(graphics, QVFonts),
        QM_UNIT(config, SetupCommandUnit),
        QM_UNIT(ui, VisualComponentUnit),
        QM_UNIT(ui, vcc_Menu),
        QM_UNIT(maps, TileMapUnit),
        QM_UNIT(maps, XMapUnit),
        QM_UNIT(graphics, SpriteUnit),
        QM_UNIT(graphics, MaskUnit),
        QM_UNIT(graphics, ImageCollectionUnit),
        QM_UNIT(graphics, NormalFontUnit),
        QM_UNIT(graphics, SpriteEngine),
        QM_UNIT(storage, RiffReaderUnit),
        QM_UNIT(storage, SPackUnit),
        QM_UNIT(maps, XMapChainUnit),
        QM_UNIT(maps, XMapPackUnit),
        QM_UNIT(starmap, ISBInterpreterUnit),
    };
    return entries;
}

#undef QM_UNIT

const TUnitTable& ProgramUnits() {
    static const TUnitTable units = [] {
        TUnitTable all;
        for (const TUnitEntry& entry : UnitEntries()) all.push_back(entry.Info);
        return all;
    }();
    return units;
}

TUnitTable SelectUnits(const std::vector<std::string>& subsystems, const std::vector<std::string>& names) {
    const std::vector<TUnitEntry>& entries = UnitEntries();
    auto known = [&](const std::string& text, bool subsystem) {
        return std::any_of(entries.begin(), entries.end(), [&](const TUnitEntry& entry) {
            return text == (subsystem ? entry.Subsystem : entry.Info->Name);
        });
    };
    for (const std::string& subsystem : subsystems)
        if (!known(subsystem, true)) throw EUnknownUnit("No unit of subsystem \"" + subsystem + "\" in the unit table");
    for (const std::string& name : names)
        if (!known(name, false)) throw EUnknownUnit("No unit \"" + name + "\" in the unit table");
    auto listed = [](const std::vector<std::string>& list, const char* text) {
        return std::find(list.begin(), list.end(), text) != list.end();
    };
    TUnitTable units;
    for (const TUnitEntry& entry : entries)
        if (listed(subsystems, entry.Subsystem) || listed(names, entry.Info->Name)) units.push_back(entry.Info);
    return units;
}
