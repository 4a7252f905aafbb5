// The browser's key symbols in the key table's codes: each is checked
// against desktop SDL 1.2's own symbol for the key, so the browser build
// sees exactly the codes the desktop game does.
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/KeysUnit.h"
#include "platform/WebKeysUnit.h"

namespace {

TEST(WebKeys, KeysWithoutACharacterArriveAsScanCodesAndBecomeSDLSymbols) {
    // USB scan code of the key in the browser -> SDL 1.2's symbol.
    const struct {
        int32_t Scan;
        SDLKey Key;
    } cases[] = {
        {82, SDLK_UP},       {81, SDLK_DOWN},     {80, SDLK_LEFT},     {79, SDLK_RIGHT},
        {88, SDLK_KP_ENTER}, {58, SDLK_F1},       {69, SDLK_F12},      {104, SDLK_F13},
        {74, SDLK_HOME},     {77, SDLK_END},      {75, SDLK_PAGEUP},   {78, SDLK_PAGEDOWN},
        {73, SDLK_INSERT},   {98, SDLK_KP0},      {97, SDLK_KP9},      {99, SDLK_KP_PERIOD},
        {225, SDLK_LSHIFT},  {229, SDLK_RSHIFT},  {224, SDLK_LCTRL},   {226, SDLK_LALT},
        {230, SDLK_RALT},    {57, SDLK_CAPSLOCK}, {83, SDLK_NUMLOCK},  {72, SDLK_PAUSE},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WebKeyCode(WebScanCodeBase + c.Scan), static_cast<int32_t>(c.Key)) << "scan code " << c.Scan;
        EXPECT_LT(WebKeyCode(WebScanCodeBase + c.Scan), KeyTableSize);
    }
    EXPECT_EQ(WebKeyCode(WebScanCodeBase + 82), kcUp);
    EXPECT_EQ(WebKeyCode(WebScanCodeBase + 80), kcLeft);
}

TEST(WebKeys, CharacterKeysKeepTheirCodesAndUnknownKeysHaveNoPlace) {
    for (const int32_t key : {int32_t{kcReturn}, int32_t{kcEscape}, int32_t{kcSpace}, int32_t{kcP}, int32_t{'a'},
                              int32_t{'z'}, int32_t{'0'}, int32_t{kcBackspace}, int32_t{kcTab}, 127})
        EXPECT_EQ(WebKeyCode(key), key);
    // Outside the key table, an unknown scan code, below zero: no key.
    for (const int32_t sym : {KeyTableSize, WebScanCodeBase - 1, WebScanCodeBase, WebScanCodeBase + 500, -1})
        EXPECT_EQ(WebKeyCode(sym), -1) << sym;
}

}  // namespace
