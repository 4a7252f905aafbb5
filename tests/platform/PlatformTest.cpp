#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>

#include "common/TestSupport.h"
#include "core/Halt.h"
#include "platform/Bass.h"
#include "platform/HeadlessPlatformUnit.h"
#include "platform/QV_SDL.h"

QM_TEST_UNITS("ImageUnit", "QV_SDL");

namespace {

// A fake clock for frame pacing: delays advance it, nothing waits; the
// platform of the test while it lives.
struct FakeClock : THeadlessPlatform {
    std::vector<uint32_t> Delays;
    FakeClock() { SetPlatform(this); }
    ~FakeClock() override { SetPlatform(&TestPlatform()); }
    void Delay(uint32_t ms) override {
        Delays.push_back(ms);
        THeadlessPlatform::Delay(ms);
    }
};

// A frame shown, then the wait for the next one (the program's frame loop).
void FrameAndPace() {
    QV_SDL::Flip();
    QV_SDL::PaceFrame();
}

// Opens a small window on SDL's dummy driver for the length of a test.
struct Screen {
    explicit Screen(uint32_t flags = 0, uint16_t w = 64, uint16_t h = 48) {
        QV_SDL::Initialize(w, h, 32, flags);
        NextFrameDue = 0;
    }
    ~Screen() { QV_SDL::Finalize(); }
};

void PushKey(bool down, SDLKey key, SDLMod mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
}

std::string Drain() {
    std::string s;
    char c;
    while (TypedChars.Get(c)) s += c;
    return s;
}

struct Receiver : TMouseObject {
    explicit Receiver(const std::string& name, bool takesKeys) : TakesKeys(takesKeys) { Name = name; }
    bool OnKeyDown(int32_t key) override {
        TMouseObject::OnKeyDown(key);
        ++Keys;
        return TakesKeys;
    }
    void Draw() override {}
    bool TakesKeys;
    int Keys = 0;
};

}  // namespace

TEST(Platform, StartAndStopLogLines) {
    TLogCapture cap;
    {
        Screen s;
        FakeClock clock;
        QV_SDL::SetFrameRate(60);
        EXPECT_EQ(FramePeriod, 16u);
        ASSERT_NE(QV_SDL::DrawTarget(), nullptr);
        EXPECT_EQ(QV_SDL::DrawTarget(), ScreenImage.get());
        FrameAndPace();  // late: waits a whole period
        clock.Now += 10;
        FrameAndPace();  // 6 ms left
    }
    EXPECT_EQ(cap.Lines(), (std::vector<std::string>{
                               "(QV_SDL, Initialize) No game controller: headless, joystick events are posted",
                               "(QV_SDL, Init_Audio) BASS V2.4 loaded.",
                               "(QV_SDL, Init_Audio) BASS: Device initialized.",
                               "(QV_SDL, Finalize) BASS: Shutdown...",
                               "(QV_SDL, Finalize) QV_SDL: Average ms remaining in each frame: 3",
                           }));
}

TEST(Platform, FramePacing) {
    Screen s;
    FakeClock clock;
    QV_SDL::SetFrameRate(60);
    // The first frame is late (nothing was due): it starts a period and waits all of it.
    FrameAndPace();
    EXPECT_EQ(clock.Delays, std::vector<uint32_t>{16});
    EXPECT_EQ(clock.Now, 1016u);
    // 5 ms of work: 11 ms remain and are waited; the next period starts when it runs out.
    clock.Now += 5;
    FrameAndPace();
    EXPECT_EQ(clock.Delays, (std::vector<uint32_t>{16, 11}));
    EXPECT_EQ(RemainingSum, 11u);
    // A slow frame (40 ms) is not made up: it waits a whole new period.
    clock.Now += 40;
    FrameAndPace();
    EXPECT_EQ(clock.Delays.back(), 16u);
    EXPECT_EQ(FrameCount, 3u);
    QV_SDL::SetFrameRate(0);  // treated as 1 frame per second
    EXPECT_EQ(FramePeriod, 1000u);
}

TEST(Platform, KeyTableAndTypedChars) {
    Screen s;
    Drain();
    PushKey(true, SDLK_a, KMOD_LSHIFT);
    PushKey(true, SDLK_1, KMOD_RSHIFT);
    PushKey(true, SDLK_b);
    PushKey(true, SDLK_RETURN);
    PushKey(true, SDLK_UP);  // not a character
    QV_SDL::PollEvents();
    EXPECT_TRUE(KeyDown[SDLK_UP]);
    EXPECT_TRUE(KeyDown[SDLK_a]);
    EXPECT_EQ(Drain(), "A1b\r");
    // A reader takes the press; the later release leaves the flag false.
    KeyDown[SDLK_UP] = false;
    PushKey(false, SDLK_UP);
    PushKey(false, SDLK_a);
    QV_SDL::PollEvents();
    EXPECT_FALSE(KeyDown[SDLK_UP]);
    EXPECT_FALSE(KeyDown[SDLK_a]);
}

// Closing the window asks the program to end after the frame: the poll
// goes on (the events after it still count) and nothing exits the process.
// Events posted for a frame come once that frame has been shown.
TEST(Platform, CloseRequestAndPostedEvents) {
    Screen s;
    THeadlessPlatform& platform = TestPlatform();
    platform.PostKey(FrameCount + 1, SDLK_LEFT, true);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    PushKey(true, SDLK_UP);
    QV_SDL::PollEvents();
    EXPECT_TRUE(QuitRequested);
    EXPECT_TRUE(KeyDown[SDLK_UP]);
    EXPECT_FALSE(KeyDown[SDLK_LEFT]);  // its frame is not shown yet
    QV_SDL::Flip();
    QV_SDL::PollEvents();
    EXPECT_TRUE(KeyDown[SDLK_LEFT]);
    KeyDown[SDLK_UP] = KeyDown[SDLK_LEFT] = false;
    QuitRequested = false;
}

// A mouse button is held between its press and release, and a click that
// came and went within one frame still counts once for its reader; the
// press and the release move the pointer to where they happened (in
// drawing-target pixels: halved in a doubled window).
TEST(Platform, MouseButtonsLatchAndMoveThePointer) {
    for (const bool doubled : {false, true}) {
        SCOPED_TRACE(doubled ? "doubled" : "plain");
        Screen s(doubled ? QV_SECONDARY | QV_DOUBLED : 0, 640, 480);
        THeadlessPlatform& platform = TestPlatform();
        const uint16_t scale = doubled ? 2 : 1;
        QV_SDL::ReleaseKeys();

        platform.PostMouseMove(0, 40, 30);
        QV_SDL::PollEvents();
        EXPECT_EQ(PointerX, 40 / scale);
        EXPECT_EQ(PointerY, 30 / scale);

        // A right click within one frame.
        platform.PostMouseButton(0, MouseRight, true, 100, 60);
        platform.PostMouseButton(0, MouseRight, false, 102, 62);
        QV_SDL::PollEvents();
        EXPECT_EQ(PointerX, 102 / scale);
        EXPECT_EQ(PointerY, 62 / scale);
        EXPECT_FALSE(MouseHeld[MouseRight]);
        EXPECT_TRUE(QV_SDL::TakeMouseButton(MouseRight));
        EXPECT_FALSE(QV_SDL::TakeMouseButton(MouseRight)) << "a click counts once";
        EXPECT_FALSE(QV_SDL::TakeMouseButton(MouseLeft));

        // The left button held over frames, then released.
        platform.PostMouseButton(0, MouseLeft, true, 200, 120);
        QV_SDL::PollEvents();
        EXPECT_TRUE(MouseButton);
        EXPECT_TRUE(QV_SDL::TakeMouseButton(MouseLeft));
        EXPECT_TRUE(QV_SDL::TakeMouseButton(MouseLeft)) << "held";
        platform.PostMouseButton(0, MouseLeft, false, 210, 120);
        QV_SDL::PollEvents();
        EXPECT_FALSE(MouseButton);
        EXPECT_FALSE(QV_SDL::TakeMouseButton(MouseLeft));

        // A new screen forgets presses made before it opened.
        platform.PostMouseButton(0, MouseLeft, true, 5, 5);
        platform.PostMouseButton(0, MouseLeft, false, 5, 5);
        QV_SDL::PollEvents();
        QV_SDL::ReleaseKeys();
        EXPECT_FALSE(QV_SDL::TakeMouseButton(MouseLeft));
        // Buttons out of the table are never down.
        EXPECT_FALSE(QV_SDL::TakeMouseButton(-1));
        EXPECT_FALSE(QV_SDL::TakeMouseButton(8));
    }
}

TEST(Platform, TypedCharsRingDropsOldest) {
    TypedChars.Clear();
    for (int i = 0; i < 254; ++i) TypedChars.Put(static_cast<char>('a' + i % 26));
    std::string all = Drain();
    EXPECT_EQ(all.size(), 254u);
    for (int i = 0; i < 255; ++i) TypedChars.Put(static_cast<char>(i == 0 ? '#' : 'x'));
    all = Drain();
    EXPECT_EQ(all.size(), 254u);
    EXPECT_EQ(all.find('#'), std::string::npos);
}

TEST(Platform, DispatchOrderAndTraces) {
    Screen s;
    Receiver low("low", true), high("high", false);
    MouseObjects->Add(&low);
    MouseObjects->Add(&high);
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_SPACE;
    {
        TLogCapture cap;
        EXPECT_TRUE(MouseObjects->Dispatch(e));
        EXPECT_EQ(high.Keys, 1);  // asked first, declined
        EXPECT_EQ(low.Keys, 1);
        EXPECT_EQ(cap.Lines(), std::vector<std::string>{"< Trace > Event handled by object number 0 (low)"});
    }
    {
        MouseObjects->Floor = 1;
        TLogCapture cap;
        EXPECT_FALSE(MouseObjects->Dispatch(e));
        EXPECT_EQ(low.Keys, 1);
        EXPECT_EQ(cap.Lines(), std::vector<std::string>{"< Trace > Event not handled by any objects."});
    }
    MouseObjects->Floor = 0;
    // Pointer events go by the rectangle; a disabled receiver ignores everything.
    high.X1 = 10, high.Y1 = 10, high.X2 = 20, high.Y2 = 20;
    SDL_Event m{};
    m.type = SDL_MOUSEMOTION;
    m.motion.x = 15;
    m.motion.y = 15;
    EXPECT_TRUE(high.HandleEvent(m));
    EXPECT_TRUE(high.Inside);
    m.motion.x = 30;
    EXPECT_TRUE(high.HandleEvent(m));  // leave
    EXPECT_FALSE(high.Inside);
    SDL_Event up{};
    up.type = SDL_MOUSEBUTTONUP;
    up.button.x = 12;
    up.button.y = 12;
    high.ClickCommand = "clicked";
    EXPECT_TRUE(high.HandleEvent(up));
    EXPECT_TRUE(high.Clicked);
    std::string cmd;
    CommandQueue->Pop(cmd);
    EXPECT_EQ(cmd, "clicked");
    high.Enabled = false;
    EXPECT_FALSE(high.HandleEvent(up));
    {
        TLogCapture cap;
        MouseObjects->Objects.clear();
        EXPECT_FALSE(MouseObjects->Dispatch(e));
        EXPECT_TRUE(cap.Lines().empty());
    }
}

// The frame of a doubled window is half its size; the window and the saved
// screenshot show each of its pixels as 2 x 2.
TEST(Platform, DoubledWindowShowsTheFrameTwiceAsLarge) {
    EXPECT_FALSE(QV_SDL::SaveScreenBMP(TestDir() + "nowindow.bmp"));
    Screen s(QV_SECONDARY | QV_DOUBLED, 640, 480);
    ASSERT_NE(ScreenImage, nullptr);
    EXPECT_EQ(QV_SDL::DrawTarget(), ScreenImage.get());
    EXPECT_EQ(ScreenImage->Width(), 320);
    EXPECT_EQ(ScreenImage->Height(), 240);
    FakeClock clock;
    QV_SDL::FillRect(1, 2, 1, 1, 255, 0, 0);
    QV_SDL::Flip();
    SDL_Surface* v = SDL_GetVideoSurface();
    ASSERT_TRUE(v && v->w == 640 && v->format->BytesPerPixel == 4);
    const uint32_t red = SDL_MapRGB(v->format, 255, 0, 0);
    for (int y = 3; y <= 6; ++y)
        for (int x = 1; x <= 4; ++x) {
            const uint32_t shown = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(v->pixels) + y * v->pitch)[x];
            EXPECT_EQ(shown, (x >= 2 && x <= 3 && y >= 4 && y <= 5) ? red : 0u) << x << "," << y;
        }
    const std::string file = TestDir() + "doubled.bmp";
    ASSERT_TRUE(QV_SDL::SaveScreenBMP(file));
    const std::string bytes = ReadFileBytes(file);
    ASSERT_EQ(bytes.size(), 54u + 640u * 480u * 3u);
    // Row 4 from the top is row 475 from the bottom; pixels 2 and 3 are red.
    const size_t row4 = 54 + size_t(475) * 640 * 3;
    EXPECT_EQ(bytes.substr(row4 + 3, 9), std::string("\0\0\0\0\0\xFF\0\0\xFF", 9));
}

TEST(Platform, FullScreenIsOpenedWindowedFirstThenReopened) {
    TLogCapture cap;
    {
        Screen s(QV_FULLSCREEN);
        ASSERT_NE(ScreenImage, nullptr);
        EXPECT_EQ(ScreenImage->Width(), 64);
        EXPECT_TRUE(Platform().IsFullScreen());
    }
    // The windowed opening is closed before the full-screen one: audio starts once.
    auto lines = cap.Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "(QV_SDL, Init_Audio) BASS: Device initialized."), 1);
}

TEST(Platform, DrawingCutsRectanglesToTheSurface) {
    // 32-bit coordinates and sizes never wrap into the window, and an empty
    // or inverted rectangle draws nothing.
    Screen screen;
    TImage stamp(3, 1);
    stamp.FillRect(0, 0, 3, 1, 255, 255, 255);
    using TSet = std::set<std::pair<int, int>>;
    const auto row = [](int y, int x0, int x1) {
        TSet out;
        for (int x = x0; x <= x1; ++x) out.insert({x, y});
        return out;
    };
    const struct {
        const char* Name;
        std::function<void()> Draw;
        TSet Lit;
    } cases[] = {
        {"box", [] { QV_SDL::FillBox(2, 2, 3, 3, 255, 0, 0); }, {{2, 2}, {3, 2}, {2, 3}, {3, 3}}},
        {"inverted box", [] { QV_SDL::FillBox(10, 2, 5, 4, 255, 0, 0); }, {}},
        {"inverted colour box", [] { QV_SDL::FillBoxColor(10, 2, 5, 4, 0xFFFFFF); }, {}},
        {"upward vline", [] { QV_SDL::VLine(3, 5, 2, 255, 0, 0); }, {}},
        {"negative hline", [] { QV_SDL::HLine(1, 1, -3, 255, 0, 0); }, {}},
        {"x past 16 bits", [] { QV_SDL::FillRect(65536 + 5, 0, 2, 1, 255, 0, 0); }, {}},
        {"width past 16 bits", [] { QV_SDL::FillRect(0, 0, 65536 + 2, 1, 255, 0, 0); }, row(0, 0, 63)},
        {"far left", [] { QV_SDL::FillRect(-70000, 3, 70002, 1, 255, 0, 0); }, row(3, 0, 1)},
        {"image rect", [&] { QV_SDL::DrawImageRect(4, 4, 1, 0, 2, 0, &stamp); }, row(4, 4, 5)},
        {"inverted image rect", [&] { QV_SDL::DrawImageRect(4, 4, 2, 0, 0, 0, &stamp); }, {}},
        {"source x past 16 bits", [&] { QV_SDL::DrawImagePart(0, 0, 65536, 0, 3, 1, &stamp); }, {}},
        {"source cut on the left", [&] { QV_SDL::DrawImagePart(5, 5, -2, 0, 4, 1, &stamp); }, row(5, 7, 8)},
        {"source far left", [&] { QV_SDL::DrawImagePart(0, 5, -100000, 0, 100002, 1, &stamp); }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QV_SDL::ClearScreen(0, 0, 0);
        c.Draw();
        TSet lit;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                if (ScreenImage->GetPixel(x, y) != 0) lit.insert({x, y});
        EXPECT_EQ(lit, c.Lit);
    }
}

// The frame reaches surfaces of every true-colour depth, at scale 1 and 2;
// what does not fit is left out.
TEST(Platform, UploadFrameToEveryDepth) {
    TImage frame(2, 2);
    const uint32_t colours[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    for (int i = 0; i < 4; ++i) frame.PutPixel(i % 2, i / 2, colours[i]);
    for (int bpp : {16, 24, 32})
        for (int scale : {1, 2}) {
            SCOPED_TRACE(std::to_string(bpp) + " bpp, scale " + std::to_string(scale));
            SDL_Surface* dst = SDL_CreateRGBSurface(SDL_SWSURFACE, 5, 3, bpp, 0, 0, 0, 0);
            ASSERT_NE(dst, nullptr);
            SDL_FillRect(dst, nullptr, 0);
            ASSERT_TRUE(UploadFrame(frame, scale, dst));
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 5; ++x) {
                    const auto* p = static_cast<const uint8_t*>(dst->pixels) + y * dst->pitch + x * (bpp / 8);
                    uint32_t value = 0;
                    std::memcpy(&value, p, size_t(bpp / 8));
                    Uint8 r, g, b;
                    SDL_GetRGB(value, dst->format, &r, &g, &b);
                    const int fx = x / scale, fy = y / scale;
                    const bool inside = fx < 2 && fy < 2 && (scale == 1 || y < 2);
                    const uint32_t expected = inside ? colours[fy * 2 + fx] : 0;
                    EXPECT_EQ(PixelRGB(r, g, b), expected) << x << "," << y;
                }
            SDL_FreeSurface(dst);
        }
    EXPECT_FALSE(UploadFrame(frame, 3, SDL_GetVideoSurface()));
    EXPECT_FALSE(UploadFrame(frame, 1, nullptr));
}

namespace {
void ReportShutDown() {
    // BASS_Free is false when the device is already closed.
    std::fprintf(stderr, "SDL %s, sound device %s\n", SDL_WasInit(SDL_INIT_EVERYTHING) ? "running" : "closed",
                 BASS_Free() ? "open" : "closed");
}
}  // namespace

// An early end (Halt(1)) with the window and the sound device open: the
// units' shut-down closes both.
TEST(PlatformDeathTest, HaltClosesSDLAndTheSoundDevice) {
    EXPECT_EXIT(
        {
            QV_SDL::Initialize(64, 48, 32, 0);
            std::atexit(ReportShutDown);
            Halt(1);
        },
        ::testing::ExitedWithCode(1), "SDL closed, sound device closed\n");
}
