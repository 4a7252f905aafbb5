/*
 * Tests how TVisualComponent keeps its configuration in the shared setup-command store: numbering
 * of components, group names, SetConfig with '|'-separated commands, the typed getters,
 * LoadFromIni from list sections, and clean-up when a component is destroyed. Each component
 * stores its values under its GroupName() in SetupCommandHandler. Most checks therefore make sure
 * one component never sees another's values. They also check that a value is gone once its group
 * changes or its owner is freed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "config/SetupCommandUnit.h"
#include "ui/VisualComponentUnit.h"

namespace {

using Lines = std::vector<std::string>;

// Smallest concrete component: it sets a TypeName and draws nothing, so tests can create instances
// freely.
class TTestComponent : public TVisualComponent {
public:
    TTestComponent() { TypeName = "Menu"; }
    void Draw() override {}
};

// Copies the list's strings in index order, so whole lists compare with one EXPECT_EQ.
Lines ToLines(const TStringList& list) {
    Lines out;
    for (int32_t i = 0; i < list.Count(); ++i) out.push_back(list.Strings(i));
    return out;
}

}  // namespace

TEST(VisualComponent, IdsAndGroupsAreSeparate) {
    TTestComponent a;
    TTestComponent b;
    // Each construction takes the next number, and ComponentCounter always holds the number the
    // next component will get.
    EXPECT_EQ(b.Id, a.Id + 1);
    EXPECT_EQ(ComponentCounter, b.Id + 1);
    EXPECT_EQ(a.GroupName(), std::to_string(a.Id));
    EXPECT_FALSE(a.NeedsSetup);

    // Several commands in one string are split at '|'; a repeated key such as Item builds a list
    // rather than overwriting.
    a.SetConfig("X=1|Item=a|Item=b");
    b.SetConfig("X=2|Item=c");
    EXPECT_TRUE(a.NeedsSetup);
    // Keys are matched ignoring letter case: "x" finds the value set as "X".
    EXPECT_EQ(a.GetString("x"), "1");
    EXPECT_EQ(b.GetString("X"), "2");
    EXPECT_EQ(ToLines(*a.GetLines("Item")), (Lines{"a", "b"}));
    EXPECT_EQ(ToLines(*b.GetLines("Item")), Lines{"c"});

    // ClearConfig empties only this component's group; b keeps its X=2.
    a.ClearConfig();
    EXPECT_EQ(a.GetString("X"), "");
    EXPECT_EQ(ToLines(*a.GetLines("Item")), Lines{});
    EXPECT_EQ(b.GetString("X"), "2");

    // A prefix changes the group name, for example "Edit" plus the id. Values stored under the old
    // name are then out of reach.
    b.GroupPrefix = "Edit";
    EXPECT_EQ(b.GroupName(), "Edit" + std::to_string(b.Id));
    EXPECT_EQ(b.GetString("X"), "");  // a different group now
}

TEST(VisualComponent, TypedValues) {
    // Each case gives the expected text, integer and bool for one command. Text that is not a
    // whole number, such as "1.5" or "Center", reads as integer 0. A bare key stores "Y", and
    // "KeyUp=Up" is stored as the key code text "273".
    struct Case {
        const char* command;
        const char* key;
        const char* text;
        int32_t integer;
        bool boolean;
    } cases[] = {
        {"Width=540", "Width", "540", 540, false},
        {"TextOffsetY=-4", "TextOffsetY", "-4", -4, false},
        {"Height=1.5", "Height", "1.5", 0, false},
        {"Font1=1", "Font1", "1", 1, true},
        {"AlignX=Center", "AlignX", "Center", 0, false},
        {"CycleOptions=i", "CycleOptions", "i", 0, true},
        {"CycleOptions=yes", "CycleOptions", "yes", 0, true},
        {"CycleOptions=True", "CycleOptions", "True", 0, true},
        {"CycleOptions", "CycleOptions", "Y", 0, true},
        {"CycleOptions=no", "CycleOptions", "no", 0, false},
        {"CycleOptions=N", "CycleOptions", "N", 0, false},
        {"CycleOptions=0", "CycleOptions", "0", 0, false},
        {"KeyUp=Up", "KeyUp", "273", 273, false},
        {"Y=1", "X", "", 0, false},  // not configured
    };
    // A fresh component per case, so no value carries over between cases.
    for (const auto& c : cases) {
        TTestComponent m;
        m.SetConfig(c.command);
        EXPECT_EQ(m.GetString(c.key), c.text) << c.command;
        EXPECT_EQ(m.GetInteger(c.key), c.integer) << c.command;
        EXPECT_EQ(m.GetBool(c.key), c.boolean) << c.command;
    }
}

TEST(VisualComponent, LoadFromIniFeedsListLinesInOrder) {
    std::string name = TestDir() + "components.ini";
    // The '*' marks "[*Three]" as a list section, whose lines are applied in file order. "[Plain]"
    // has no '*' and is used to provoke the non-list warning below.
    WriteFileBytes(name,
                   "[*Three]\r\n"
                   "X=1|Item=a\r\n"
                   "X=2|Item=b\r\n"
                   "X=3|Item=c|KeyUp=Up\r\n"
                   "\r\n"
                   "[Plain]\r\n"
                   "X=9\r\n");
    TTestComponent m;
    // The lowercase "three" still finds "[*Three]".
    m.LoadFromIni(name, "three");
    EXPECT_TRUE(m.NeedsSetup);
    // Later lines override a plain key, so X ends as 3, while Item collects a, b and c.
    EXPECT_EQ(m.GetString("X"), "3");
    EXPECT_EQ(ToLines(*m.GetLines("Item")), (Lines{"a", "b", "c"}));
    EXPECT_EQ(m.GetInteger("KeyUp"), 273);

    struct Case {
        const char* section;
        std::string warning;
    } cases[] = {
        {"Gone", "[QVINIFile, TIniFile.ListItemCount] Section not found! (Gone)"},
        {"Plain", "[QVINIFile, TIniFile.ListItemCount] ListItemCount is only allowed on List type Sections! (Plain)"},
    };
    for (const auto& c : cases) {
        TTestComponent e;
        // Captures the log lines written while it is in scope, so each case sees only its own
        // warning.
        TLogCapture cap;
        e.LoadFromIni(name, c.section);
        // A failed load still marks the component as needing setup, but it stores no values.
        EXPECT_TRUE(e.NeedsSetup) << c.section;
        EXPECT_EQ(e.GetString("X"), "") << c.section;
        EXPECT_TRUE(cap.Contains(c.warning)) << cap.Text();
    }
}

TEST(VisualComponent, FreeingAComponentDropsItsValues) {
    std::string group;
    {
        TTestComponent m;
        m.SetConfig("X=5|Item=a");
        group = m.GroupName();
        // ASSERT, since the check after the scope means nothing unless the value was really
        // stored.
        ASSERT_EQ(SetupCommandHandler->GetValue(group, "X"), "5");
    }
    // Destroying the component removes both its plain value and its list entries from the handler.
    EXPECT_EQ(SetupCommandHandler->GetValue(group, "X"), "");
    EXPECT_EQ(SetupCommandHandler->GetValue(group, "Item"), "");
}
