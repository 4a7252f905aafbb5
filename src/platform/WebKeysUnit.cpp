#include "platform/WebKeysUnit.h"

#include "platform/KeysUnit.h"

namespace {

// USB scan code -> SDL 1.2 key symbol, for the keys without a character.
struct TScanKey {
    int32_t Scan;
    int32_t Key;
};

constexpr TScanKey ScanKeys[] = {
    {57, 301},                                  // caps lock
    {58, 282}, {59, 283}, {60, 284}, {61, 285}, {62, 286}, {63, 287},
    {64, 288}, {65, 289}, {66, 290}, {67, 291}, {68, 292}, {69, 293},  // F1-F12
    {70, 316}, {71, 302}, {72, 19},             // print screen, scroll lock, pause
    {73, 277}, {74, 278}, {75, 280}, {76, 127}, {77, 279}, {78, 281},  // insert, home, page up, delete, end, page down
    {79, kcRight}, {80, kcLeft}, {81, kcDown}, {82, kcUp},
    {83, 300},                                  // num lock
    {84, 267}, {85, 268}, {86, 269}, {87, 270}, {88, kcKeypadEnter},  // keypad / * - + Enter
    {89, 257}, {90, 258}, {91, 259}, {92, 260}, {93, 261},
    {94, 262}, {95, 263}, {96, 264}, {97, 265}, {98, 256}, {99, 266},  // keypad 1-9, 0, .
    {103, 272},                                 // keypad =
    {104, 294}, {105, 295}, {106, 296},         // F13-F15
    {224, 306}, {225, 304}, {226, 308}, {227, 311},  // left ctrl, shift, alt, super
    {228, 305}, {229, 303}, {230, 307}, {231, 312},  // right ctrl, shift, alt, super
};

}  // namespace

int32_t WebKeyCode(int32_t sym) {
    if (sym >= 0 && sym < WebScanCodeBase) return sym < KeyTableSize ? sym : -1;
    for (const TScanKey& key : ScanKeys)
        if (sym - WebScanCodeBase == key.Scan) return key.Key;
    return -1;
}
