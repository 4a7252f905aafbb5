/*
 * Checks the unit table and SelectUnits. Names are unique, and ProgramUnits() holds the same
 * entries in the same order as UnitEntries(). SelectUnits returns exactly the units of the chosen
 * subsystems and names, once each and in table order, and throws EUnknownUnit for anything it
 * cannot find. A service whose unit has not started throws EUnitNotStarted. The helpers derive
 * their expectations from UnitEntries(), so the tests follow changes to the table without edits.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "compression/CompressorUnit.h"
#include "compression/MyZStreamUnit.h"
#include "config/QVINIFile.h"
#include "core/Exceptions.h"
#include "units/UnitTable.h"

namespace {

// Nothing registered here: this program runs with the core units only.

std::vector<std::string> Subsystems() {
    // Collects the distinct subsystems in the order of their first table entry.
    std::vector<std::string> list;
    for (const TUnitEntry& entry : UnitEntries())
        if (std::find(list.begin(), list.end(), entry.Subsystem) == list.end()) list.push_back(entry.Subsystem);
    return list;
}

// Position of every unit in the table.
int32_t TablePosition(const TUnitInfo* unit) {
    const TUnitTable& all = ProgramUnits();
    // Returns the table's size when the unit is not in it.
    return static_cast<int32_t>(std::find(all.begin(), all.end(), unit) - all.begin());
}

bool InTableOrder(const TUnitTable& units) {
    // Requires strictly increasing positions, so a unit listed twice also fails.
    for (size_t i = 1; i < units.size(); ++i)
        if (TablePosition(units[i - 1]) >= TablePosition(units[i])) return false;
    return true;
}

TEST(UnitTable, NamesAreUniqueAndTheTableIsTheProgramsOrder) {
    std::set<std::string> names;
    // insert returns false in .second for a repeated name.
    for (const TUnitEntry& entry : UnitEntries()) EXPECT_TRUE(names.insert(entry.Info->Name).second) << entry.Info->Name;
    // ProgramUnits() must mirror UnitEntries() entry by entry, in the same order.
    ASSERT_EQ(ProgramUnits().size(), UnitEntries().size());
    for (size_t i = 0; i < UnitEntries().size(); ++i) EXPECT_EQ(ProgramUnits()[i], UnitEntries()[i].Info);
    // The logger reads the parameters while it starts; everything else logs.
    EXPECT_STREQ(ProgramUnits()[0]->Name, "ParametersUnit");
    EXPECT_STREQ(ProgramUnits()[1]->Name, "Logger");
}

// Every set of subsystems gives exactly its units, in table order.
TEST(UnitTable, EverySubsystemSubsetIsInTableOrder) {
    const std::vector<std::string> all = Subsystems();
    // Keeps the subset loop at no more than 2^15 selections.
    ASSERT_LT(all.size(), 16u);
    // Bit i of mask chooses all[i]. Mask 0 chooses nothing and must give zero units.
    for (uint32_t mask = 0; mask < (1u << all.size()); ++mask) {
        std::vector<std::string> chosen;
        for (size_t i = 0; i < all.size(); ++i)
            if (mask & (1u << i)) chosen.push_back(all[i]);
        const TUnitTable units = SelectUnits(chosen);
        EXPECT_TRUE(InTableOrder(units)) << mask;
        // The expected count is the number of table entries whose subsystem is chosen.
        size_t expected = 0;
        for (const TUnitEntry& entry : UnitEntries())
            expected += std::find(chosen.begin(), chosen.end(), entry.Subsystem) != chosen.end();
        EXPECT_EQ(units.size(), expected) << mask;
    }
}

// Names come back in table order whatever order the caller lists them in,
// once each, and together with a subsystem's units.
TEST(UnitTable, NamedUnitsComeInTableOrder) {
    const TUnitTable& table = ProgramUnits();
    for (size_t i = 0; i < table.size(); ++i)
        for (size_t j = 0; j < table.size(); ++j) {
            // Names j, i, j: the repeated j must appear once, so the result has one unit when i ==
            // j and two otherwise.
            const TUnitTable units = SelectUnits({}, {table[j]->Name, table[i]->Name, table[j]->Name});
            ASSERT_EQ(units.size(), i == j ? 1u : 2u);
            EXPECT_EQ(units.front(), table[std::min(i, j)]);
            EXPECT_EQ(units.back(), table[std::max(i, j)]);
        }
    const TUnitTable mixed = SelectUnits({"core"}, {"ISBInterpreterUnit", "FastPaletteUnit", "RawPictureReaderFASTUnit"});
    EXPECT_TRUE(InTableOrder(mixed));
    // Adding exactly three means none of the three named units belongs to "core", and no core unit
    // is duplicated.
    EXPECT_EQ(mixed.size(), SelectUnits({"core"}).size() + 3);
}

TEST(UnitTable, UnknownNamesAreRefused) {
    struct Case {
        std::vector<std::string> Subsystems, Names;
        std::string Message;
    };
    // Cases: an unknown subsystem is refused even beside a valid one; names match exactly by case,
    // so "LOGGER" fails although "Logger" exists; an empty name fails too.
    const std::vector<Case> cases = {
        {{"core", "sound"}, {}, "No unit of subsystem \"sound\" in the unit table"},
        {{}, {"Logger", "LOGGER"}, "No unit \"LOGGER\" in the unit table"},
        {{"core"}, {""}, "No unit \"\" in the unit table"},
    };
    for (const Case& c : cases) {
        try {
            SelectUnits(c.Subsystems, c.Names);
            // Reached only when SelectUnits did not throw.
            ADD_FAILURE() << c.Message;
        } catch (const EUnknownUnit& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
    }
}

// A service used before its unit started fails one way for every unit.
TEST(UnitTable, ServiceOfAUnitNotStartedRaises) {
    struct Case {
        std::function<void()> Use;
        std::string Message;
    };
    // This program runs with the core units only, so the zlib and Huffman units behind these calls
    // are never started.
    const std::vector<Case> cases = {
        {[] {
             TMemoryStream in, out;
             ZDecompress(in, out);
         },
         "MyZStreamUnit not started"},
        {[] {
             TMemoryStream in;
             in.WriteString("abcabc");
             TCompressor().Compress(in, 1, 4 << 3);  // the Huffman coder alone
         },
         "HuffmanUnit not started"},
    };
    for (const Case& c : cases) {
        try {
            c.Use();
            ADD_FAILURE() << c.Message;
        } catch (const EUnitNotStarted& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
    }
    // Resources: the stream opener's own error, as for a name found nowhere.
    try {
        // No settings.ini is created here, so the stream opener's own exception is expected rather
        // than EUnitNotStarted.
        TIniFile ini("settings.ini");
        ADD_FAILURE() << "no exception";
    } catch (const EOpenStreamError& e) {
        EXPECT_EQ(e.Message(), "OpenStream failed: settings.ini");
    }
    std::unique_ptr<int> missing;
    // StartedService throws for an empty pointer and otherwise returns a reference to the held
    // object.
    EXPECT_THROW(StartedService(missing, "Some"), EUnitNotStarted);
    auto present = std::make_unique<int>(7);
    EXPECT_EQ(&StartedService(present, "Some"), present.get());
}

}  // namespace
