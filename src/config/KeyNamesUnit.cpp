/*
 * Maps key names to key codes and back through one NAME=code table, parsed from a text constant
 * the first time it is asked for. Both lookups go through KeyNameTable, so every caller sees the
 * same list in the same order.
 */
#include "config/KeyNamesUnit.h"

#include <memory>

#include "core/SysUtils.h"

namespace {

// SDL 1.2 key names without their "SDLK_" prefix and their key codes.
const char* const KeyNameText =
    "UNKNOWN=0\r\nFIRST=0\r\nBACKSPACE=8\r\nTAB=9\r\nCLEAR=12\r\nRETURN=13\r\nPAUSE=19\r\nESCAPE=27\r\n"
    "SPACE=32\r\nEXCLAIM=33\r\nQUOTEDBL=34\r\nHASH=35\r\nDOLLAR=36\r\nAMPERSAND=38\r\nQUOTE=39\r\n"
    "LEFTPAREN=40\r\nRIGHTPAREN=41\r\nASTERISK=42\r\nPLUS=43\r\nCOMMA=44\r\nMINUS=45\r\nPERIOD=46\r\n"
    "SLASH=47\r\n0=48\r\n1=49\r\n2=50\r\n3=51\r\n4=52\r\n5=53\r\n6=54\r\n7=55\r\n8=56\r\n9=57\r\n"
    "COLON=58\r\nSEMICOLON=59\r\nLESS=60\r\nEQUALS=61\r\nGREATER=62\r\nQUESTION=63\r\nAT=64\r\n"
    "LEFTBRACKET=91\r\nBACKSLASH=92\r\nRIGHTBRACKET=93\r\nCARET=94\r\nUNDERSCORE=95\r\nBACKQUOTE=96\r\n"
    "A=97\r\nB=98\r\nC=99\r\nD=100\r\nE=101\r\nF=102\r\nG=103\r\nH=104\r\nI=105\r\nJ=106\r\nK=107\r\n"
    "L=108\r\nM=109\r\nN=110\r\nO=111\r\nP=112\r\nQ=113\r\nR=114\r\nS=115\r\nT=116\r\nU=117\r\nV=118\r\n"
    "W=119\r\nX=120\r\nY=121\r\nZ=122\r\nDELETE=127\r\n"
    "KP0=256\r\nKP1=257\r\nKP2=258\r\nKP3=259\r\nKP4=260\r\nKP5=261\r\nKP6=262\r\nKP7=263\r\nKP8=264\r\n"
    "KP9=265\r\nKP_PERIOD=266\r\nKP_DIVIDE=267\r\nKP_MULTIPLY=268\r\nKP_MINUS=269\r\nKP_PLUS=270\r\n"
    "KP_ENTER=271\r\nKP_EQUALS=272\r\n"
    "UP=273\r\nDOWN=274\r\nRIGHT=275\r\nLEFT=276\r\nINSERT=277\r\nHOME=278\r\nEND=279\r\nPAGEUP=280\r\n"
    "PAGEDOWN=281\r\n"
    "F1=282\r\nF2=283\r\nF3=284\r\nF4=285\r\nF5=286\r\nF6=287\r\nF7=288\r\nF8=289\r\nF9=290\r\nF10=291\r\n"
    "F11=292\r\nF12=293\r\nF13=294\r\nF14=295\r\nF15=296\r\n"
    "NUMLOCK=300\r\nCAPSLOCK=301\r\nSCROLLOCK=302\r\nRSHIFT=303\r\nLSHIFT=304\r\nRCTRL=305\r\nLCTRL=306\r\n"
    "RALT=307\r\nLALT=308\r\nRMETA=309\r\nLMETA=310\r\nLSUPER=311\r\nRSUPER=312\r\nMODE=313\r\n"
    "COMPOSE=314\r\nHELP=315\r\nPRINT=316\r\nSYSREQ=317\r\nBREAK=318\r\nMENU=319\r\nPOWER=320\r\n"
    "EURO=321\r\nUNDO=322\r\n";

}  // namespace

// The function-local static is built once, on first use, and lives until program exit, so the
// returned reference stays valid throughout.
const TStringList& KeyNameTable() {
    static const std::unique_ptr<TStringList> names = [] {
        auto list = std::make_unique<TStringList>();
        list->SetText(KeyNameText);
        return list;
    }();
    return *names;
}

// Blanks and case are dropped before the optional prefix is removed. So " sdlk_up " becomes UP and
// gives 273, while "SDLK_" alone leaves nothing and gives -1.
int32_t KeyCodeFromName(std::string name) {
    name = UpperCase(Trim(name));
    if (name.rfind("SDLK_", 0) == 0) name.erase(0, 5);
    if (name.empty()) return -1;
    const TStringList& names = KeyNameTable();
    const int32_t i = names.IndexOfName(name);
    return i < 0 ? -1 : StrToIntDef(names.ValueFromIndex(i), -1);
}

// Codes of 0 or less give "", so UNKNOWN and FIRST are never returned. Otherwise the scan returns
// the first name whose value is the code.
std::string KeyNameFromCode(int32_t code) {
    if (code <= 0) return "";
    const TStringList& names = KeyNameTable();
    for (int32_t i = 0; i < names.Count(); ++i)
        if (StrToIntDef(names.ValueFromIndex(i), -1) == code) return names.Names(i);
    return "";
}
