/*
 * Exercises the core containers and streams: the 4-byte stack and its underflow log line, the FIFO
 * string list, the object-owning string list with name=value lookups, memory and file streams with
 * their clamped seeks and read errors, and the seeded random generators, including the global ones
 * that RandSeed resets.
 */
#include <gtest/gtest.h>

#include "common/TestSupport.h"
#include "core/Lists.h"
#include "core/Random.h"
#include "core/StackUnit.h"
#include "core/Streams.h"
#include "core/StringList.h"

namespace {
// Counts live instances through a shared counter, so a test can see when an owning list deletes
// its objects.
struct Counted : TObject {
    explicit Counted(int* c) : Live(c) { ++*Live; }
    ~Counted() override { --*Live; }
    int* Live;
};
}  // namespace

// Push4 adds 4 bytes, so two pushes give Size 8. Popping an empty stack returns 0 and logs one
// warning-style line in brackets.
TEST(Stack, PushPopAndUnderflow) {
    TStack s;
    s.Push4(1);
    s.Push4(2);
    EXPECT_EQ(s.Size(), 8);
    EXPECT_EQ(s.Pop4(), 2);
    EXPECT_EQ(s.Pop4(), 1);
    s.Push4(-1);
    EXPECT_EQ(s.Pop4(), -1);
    TLogCapture cap;
    EXPECT_EQ(s.Pop4(), 0);
    EXPECT_EQ(s.Size(), 0);
    EXPECT_EQ(cap.Lines(), std::vector<std::string>{"[StackUnit, TStack.Pop4] Stack underflow!"});
}

TEST(Lists, FifoAndCallbacks) {
    TFIFOStringList q;
    std::string t = "x";
    // Popping an empty queue clears the target instead of leaving "x" in it.
    q.Pop(t);
    EXPECT_EQ(t, "");
    q.Add("a");
    q.Add("b");
    std::vector<std::string> seen;
    // Visits the items oldest first, without removing any.
    q.ForEachMethod([&](const std::string& s) { seen.push_back(s); });
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));
    q.Pop(t);
    EXPECT_EQ(t, "a");
    q.Pop(t);
    EXPECT_EQ(t, "b");
    EXPECT_EQ(q.Count(), 0);
}

TEST(StringList, SearchNamesAndOwnership) {
    int live = 0;
    {
        // With true the list owns its objects: Delete and the list's destruction delete them, as
        // the live count shows. Lookups ignore case until CaseSensitive is set. Values splits at
        // the first '='. After the delete the order is beta, gamma, and Move(0, 1) swaps them. An
        // out-of-range index gives "" or nullptr.
        TStringList l(true);
        l.AddObject("Alpha=1", new Counted(&live));
        l.AddObject("beta=two=2", new Counted(&live));
        l.Add("gamma");
        EXPECT_EQ(live, 2);
        EXPECT_EQ(l.IndexOf("ALPHA=1"), 0);
        EXPECT_EQ(l.IndexOfName("BETA"), 1);
        EXPECT_EQ(l.Values("beta"), "two=2");
        EXPECT_EQ(l.Names(1), "beta");
        EXPECT_EQ(l.IndexOfName("gamma"), -1);
        l.Delete(0);
        EXPECT_EQ(live, 1);
        l.Move(0, 1);
        EXPECT_EQ(l.Strings(1), "beta=two=2");
        EXPECT_EQ(l.Strings(7), "");
        EXPECT_EQ(l.Objects(-1), nullptr);
        l.CaseSensitive = true;
        EXPECT_EQ(l.IndexOf("GAMMA"), -1);
    }
    EXPECT_EQ(live, 0);

    TStringList text;
    // CR LF, CR and LF each end a line, and the empty line between two LFs is kept. Text puts the
    // separator after every line, the last one too.
    text.SetText("a\r\nb\rc\n\nd");
    EXPECT_EQ(text.Text("|"), "a|b|c||d|");
}

TEST(Streams, MemoryStreamBoundsAndHelpers) {
    TMemoryStream m;
    // Values are written little-endian: 0x04030201 becomes bytes 01 02 03 04.
    m.WriteU32(0x04030201);
    m.WriteU16(0x0605);
    EXPECT_EQ(m.AsString(), std::string("\x01\x02\x03\x04\x05\x06"));
    m.SetPosition(4);
    uint32_t v = 7;
    EXPECT_FALSE(m.ReadU32(v));  // only two bytes left
    EXPECT_EQ(v, 0u);
    // A seek before the start stops at 0.
    m.Seek(-100, TSeekOrigin::Current);
    EXPECT_EQ(m.Position(), 0);
    char buf[8];
    m.SetPosition(5);
    // Read returns the count actually read: 1 byte is left at position 5 of 6, while ReadBuffer
    // throws when it cannot fill the request.
    EXPECT_EQ(m.Read(buf, 8), 1);
    EXPECT_THROW(m.ReadBuffer(buf, 1), EStreamError);
}

TEST(Streams, SeekBeforeTheStartStopsAtZero) {
    const std::string file = TestDir() + "seek.bin";
    WriteFileBytes(file, "0123456789");
    TFileStream f(file, TFileMode::OpenRead);
    TMemoryStream m(std::string("0123456789"));
    // Both stream kinds must clamp the same way. With a size of 10, an End offset of -4 gives 6.
    for (TStream* s : {static_cast<TStream*>(&f), static_cast<TStream*>(&m)}) {
        const struct {
            int64_t Offset;
            TSeekOrigin Origin;
            int64_t Expected;
        } cases[] = {
            {-100, TSeekOrigin::End, 0},
            {-4, TSeekOrigin::End, 6},
            {-100, TSeekOrigin::Current, 0},
            {-1, TSeekOrigin::Beginning, 0},
            {3, TSeekOrigin::Beginning, 3},
        };
        for (const auto& c : cases) {
            s->SetPosition(5);
            EXPECT_EQ(s->Seek(c.Offset, c.Origin), c.Expected) << c.Offset;
            EXPECT_EQ(s->Position(), c.Expected) << c.Offset;
        }
    }
}

TEST(Streams, FileStreamErrorsNameTheFile) {
    try {
        TFileStream f(TestDir() + "missing.bin", TFileMode::OpenRead);
        FAIL();
    } catch (const EFOpenError& e) {
        EXPECT_NE(std::string(e.what()).find("missing.bin"), std::string::npos);
    }
}

// The generator's own sequence from seed 1 (seed * 134775813 + 1, drawn
// onto 0..n-1 by the high 32 bits of seed * n); streams seeded alike repeat,
// and drawing from one leaves the others where they stand.
TEST(Random, SeededStreamsRepeatAndStayApart) {
    TRandom a(1);
    // The seed becomes 1 * 134775813 + 1 = 134775814. Then 134775814 * 1000 = 134775814000, whose
    // high 32 bits are 134775814000 / 4294967296 = 31.38, rounded down to 31.
    EXPECT_EQ(a.Next(1000), 31);
    EXPECT_EQ(a.Seed, 134775814u);
    TRandom b(42), c(42);
    std::vector<int> x, y;
    for (int i = 0; i < 100; ++i) x.push_back(b.Next(10));
    for (int i = 0; i < 100; ++i) y.push_back(c.Next(10));
    EXPECT_EQ(x, y);
    for (int v : x) EXPECT_TRUE(v >= 0 && v < 10);
    // Next(0) returns 0.
    EXPECT_EQ(b.Next(0), 0);

    // RandSeed reseeds all three global generators. The draws from AnimationRandom leave the other
    // two at seed 7.
    RandSeed(7);
    for (int i = 0; i < 10; ++i) AnimationRandom.Next(5);
    EXPECT_EQ(RulesRandom.Seed, 7u);
    EXPECT_EQ(CoderRandom.Seed, 7u);
    EXPECT_EQ(RulesRandom.Next(1000), TRandom(7).Next(1000));
}
