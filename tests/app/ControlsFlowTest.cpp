// The whole game flow driven by a game controller or by remapped keys:
// from the title over the star map into the first level, a walk collecting
// dots and a bomb dropped, told by the sounds the game starts.
#include <gtest/gtest.h>

#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/GameFlowUnit.h"
#include "common/InputEvents.h"
#include "common/TestSupport.h"
#include "core/Random.h"
#include "platform/HeadlessPlatformUnit.h"
#include "platform/KeyBindingsUnit.h"
#include "platform/QV_SDL.h"
#include "platform/SoundUnit.h"
#include "storage/MAD4HighLevelUnit.h"
#include "storage/QVStream.h"

namespace {

const std::string Archive = std::string(QM_BINARY_DIR) + "/Quillmoor.data";





using TScript = std::vector<std::pair<uint32_t, SDL_Event>>;

// Title (New game) and star map (level 1) confirmed by one input each.
TScript Confirmations(const SDL_Event& down, const SDL_Event& up) {
    return {{5, down}, {6, up}, {12, down}, {13, up}};
}

// The walk of the first level: left, down, right, up, left, each as the
// given direction events.
TScript Walk(const std::vector<SDL_Event>& directions, const SDL_Event& centre) {
    TScript s;
    const uint32_t at[] = {30, 60, 80, 100, 120};
    for (size_t i = 0; i < directions.size(); ++i) s.push_back({at[i], directions[i]});
    s.push_back({130, centre});
    return s;
}

TScript KeyWalk() {
    return {{30, Key(SDLK_LEFT, true)},  {60, Key(SDLK_LEFT, false)},  {60, Key(SDLK_DOWN, true)},
            {80, Key(SDLK_DOWN, false)}, {80, Key(SDLK_RIGHT, true)},  {100, Key(SDLK_RIGHT, false)},
            {100, Key(SDLK_UP, true)},   {120, Key(SDLK_UP, false)},   {120, Key(SDLK_LEFT, true)},
            {130, Key(SDLK_LEFT, false)}};
}

TScript Joined(std::initializer_list<TScript> parts) {
    TScript all;
    for (const TScript& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

class ControlsFlow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!GameDataBuilt) return;
        VolumeManager->Mount(Archive, 100, true);
        QV_SDL::Initialize(640, 480, 32, 0);
        QV_SDL::SetFrameRate(60);
    }
    static void TearDownTestSuite() {
        if (!GameDataBuilt) return;
        QV_SDL::Finalize();
        VolumeManager->Unmount(Archive);
    }
    void SetUp() override {
        QM_SKIP_WITHOUT_GAME_DATA();
    }
    void TearDown() override {
        KeyBindings = TKeyBindings::Defaults();
        OnSoundPlayed = nullptr;
        TestPlatform().ClearPosted();
        QV_SDL::ReleaseKeys();
        QV_SDL::ResetController();
        Here.reset();
    }

    // Runs the game flow for 300 frames in a fresh directory holding the
    // keys file (none when empty), read as the game reads it at start, with
    // the script's events posted by frame; the names of the sounds started.
    std::string Run(const std::string& keysFile, const TScript& script) {
        Here.reset();  // back where the test began, then into a new directory
        Here = std::make_unique<TCurrentDirectory>("controls-flow");
        if (!keysFile.empty()) WriteFileBytes(KeysFileName, keysFile);
        StreamOpener->Cache->Clear();
        LoadKeyBindings();
        RandSeed(5);
        std::string sounds;
        OnSoundPlayed = [&](TSoundEffect e) { sounds += std::string(sounds.empty() ? "" : " ") + SoundEffectName(e); };
        const uint32_t first = FrameCount;
        for (const auto& [frame, event] : script) TestPlatform().Post(first + frame, event);
        {
            TGameFlow flow("test", "");
            while (FrameCount - first < 300 && flow.Step()) {
            }
        }
        OnSoundPlayed = nullptr;
        TestPlatform().ClearPosted();
        return sounds;
    }

    std::unique_ptr<TCurrentDirectory> Here;
};

const std::string WalkAndBomb =
    "MenuSelect MapConfirm PickupDot PickupDot PickupDot PickupDot PickupDot PickupDot PickupDot PickupDot "
    "BombDropped Explosion";

TEST_F(ControlsFlow, ControllerAloneDrivesTitleStarMapAndLevel) {
    const SDL_Event press = Button(0, true), release = Button(0, false);
    const TScript bomb = {{130, Button(0, true)}, {140, Button(0, false)}};
    const struct {
        const char* What;
        TScript Script;
    } cases[] = {
        {"the hat",
         Joined({Confirmations(press, release),
                 Walk({Hat(SDL_HAT_LEFT), Hat(SDL_HAT_DOWN), Hat(SDL_HAT_RIGHT), Hat(SDL_HAT_UP), Hat(SDL_HAT_LEFT)},
                      Hat(SDL_HAT_CENTERED)),
                 bomb})},
        // A lean of the stick within the dead zone moves nothing.
        {"the stick",
         Joined({Confirmations(press, release),
                 {{30, Stick(0, -32768)}, {40, Stick(1, 6000)}, {60, Stick(0, 0)}, {60, Stick(1, 32767)},
                  {80, Stick(1, 0)}, {80, Stick(0, 32767)}, {100, Stick(0, 0)}, {100, Stick(1, -32768)},
                  {120, Stick(1, -2000)}, {120, Stick(0, -30000)}, {130, Stick(0, 100)}},
                 bomb})},
    };
    for (const auto& c : cases) EXPECT_EQ(Run("", c.Script), WalkAndBomb) << c.What;
}

// A keys file that moves the bomb to X: X drops it, and Space pressed
// mid-walk does nothing (a bomb there would come too early). A broken keys
// file warns and keeps the defaults: Space drops the bomb, X does nothing,
// Up walks up.
TEST_F(ControlsFlow, KeysFileMovesTheBombOrWarnsAndKeepsDefaults) {
    const TScript confirm = Confirmations(Key(SDLK_RETURN, true), Key(SDLK_RETURN, false));
    const struct {
        const char* What;
        const char* KeysFile;
        SDLKey Bomb, Other;
        std::vector<std::string> Warnings;
    } cases[] = {
        {"bomb on X", "[Keys]\r\nbomb=X\r\n", SDLK_x, SDLK_SPACE, {}},
        {"broken", "[Keys]\nbomb=NOSUCHKEY\nup=LEFT\n[Buttons]\nleave=many\n", SDLK_SPACE, SDLK_x,
         {"Quillmoor.keys: unknown key name \"NOSUCHKEY\" for bomb: the default is kept",
          "Quillmoor.keys: The key \"LEFT\" is bound to more than one action (up, left): those actions keep their "
          "defaults",
          "Quillmoor.keys: unknown button \"many\" for leave: the default is kept"}},
    };
    for (const auto& c : cases) {
        TLogCapture log;
        const TScript keys = Joined({confirm, KeyWalk(),
                                     {{110, Key(c.Other, true)}, {111, Key(c.Other, false)}},
                                     {{130, Key(c.Bomb, true)}, {140, Key(c.Bomb, false)}}});
        EXPECT_EQ(Run(c.KeysFile, keys), WalkAndBomb) << c.What;
        for (const std::string& w : c.Warnings) EXPECT_NE(log.Text().find(w), std::string::npos) << c.What << ": " << w;
        if (c.Warnings.empty()) {
            EXPECT_EQ(log.Text().find("Quillmoor.keys: "), std::string::npos) << log.Text();
        }
    }
}

}  // namespace
