#include "config/SetupCommandUnit.h"

#include "config/QVINIFile.h"
#include "core/Exceptions.h"
#include "core/Logger.h"
#include "core/QVToolbox.h"
#include "core/Streams.h"
#include "core/SysUtils.h"

std::unique_ptr<TSetupCommandHandler> SetupCommandHandler;

namespace {

const char* const SrcAddOneCommand = "SetupCommandUnit, TSetupCommandHandler.AddOneCommand";

// The component types and their keys with value types: n number, s string,
// c one character, b boolean, rrggbb six hexadecimal digits, SDLK_keyname a
// key name. "+" marks a key that may be given many times.
const char* const SchemaText =
    "[*Components]\r\n"
    "EditBox\r\n"
    "ListBox\r\n"
    "Menu\r\n"
    "ScrollBox\r\n"
    "Button\r\n"
    "\r\n"
    "[*EditBox]\r\n"
    "X=n\r\n"
    "Y=n\r\n"
    "Width=n\r\n"
    "Height=n\r\n"
    "AlignX=s\r\n"
    "AlignY=s\r\n"
    "Font=n\r\n"
    "TextAlign=s\r\n"
    "TextOffsetY=n\r\n"
    "TextCase=s\r\n"
    "PasswordChar=c\r\n"
    "MaxLength=n\r\n"
    "Background=rrggbb\r\n"
    "Transparent=b\r\n"
    "CursorChar=c\r\n"
    "CursorBlinkRate=n\r\n"
    "\r\n"
    "[*ListBox]\r\n"
    "X=n\r\n"
    "Y=n\r\n"
    "Width=n\r\n"
    "Height=n\r\n"
    "AlignX=s\r\n"
    "AlignY=s\r\n"
    "Font=n\r\n"
    "TextAlign=s\r\n"
    "TextOffsetY=n\r\n"
    "RowHeight=n\r\n"
    "Background=rrggbb\r\n"
    "Background2=rrggbb\r\n"
    "Cursor1=rrggbb\r\n"
    "Cursor2=rrggbb\r\n"
    "ScrollBar=n\r\n"
    "SBColor1=rrggbb\r\n"
    "SBColor2=rrggbb\r\n"
    "KeyUp=SDLK_keyname\r\n"
    "KeyDown=SDLK_keyname\r\n"
    "KeySelect=SDLK_keyname\r\n"
    "KeyEscape=SDLK_keyname\r\n"
    "Item+=s\r\n"
    "\r\n"
    "[*Menu]\r\n"
    "X=n\r\n"
    "Y=n\r\n"
    "Width=n\r\n"
    "Height=n\r\n"
    "AlignX=s\r\n"
    "AlignY=s\r\n"
    "Font1=n\r\n"
    "Font2=n\r\n"
    "Font3=n\r\n"
    "TextAlign=s\r\n"
    "TextOffsetY=n\r\n"
    "RowHeight=n\r\n"
    "CycleOptions=b\r\n"
    "KeyUp=SDLK_keyname\r\n"
    "KeyDown=SDLK_keyname\r\n"
    "KeyLeft=SDLK_keyname\r\n"
    "KeyRight=SDLK_keyname\r\n"
    "KeySelect=SDLK_keyname\r\n"
    "KeyEscape=SDLK_keyname\r\n"
    "Background=rrggbb\r\n"
    "SelectedBackground=rrggbb\r\n"
    "HeaderBackground=rrggbb\r\n"
    "Item+=s\r\n"
    "ItemExt+=s\r\n"
    "\r\n"
    "[*ScrollBox]\r\n"
    "X=n\r\n"
    "Y=n\r\n"
    "Width=n\r\n"
    "Height=n\r\n"
    "AlignX=s\r\n"
    "AlignY=s\r\n"
    "RealWidth=n\r\n"
    "RealHeight=n\r\n"
    "ViewTop=n\r\n"
    "ViewLeft=n\r\n"
    "\r\n"
    "[*Button]\r\n"
    "X=n\r\n"
    "Y=n\r\n"
    "Width=n\r\n"
    "Height=n\r\n"
    "AlignX=s\r\n"
    "AlignY=s\r\n"
    "Font=n\r\n"
    "TextAlign=s\r\n"
    "TextOffsetY=n\r\n"
    "Caption=s\r\n"
    "Color=rrggbb\r\n"
    "Border=n\r\n"
    "OnClick=s\r\n"
    "OnMouseDown=s\r\n"
    "OnMouseUp=s\r\n"
    "OnMouseEnter=s\r\n"
    "OnMouseLeave=s\r\n";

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

const TStringList& TSetupCommandHandler::KeyNames() {
    static const std::unique_ptr<TStringList> names = [] {
        auto list = std::make_unique<TStringList>();
        list->SetText(KeyNameText);
        return list;
    }();
    return *names;
}

TSetupCommandHandler::TSetupCommandHandler()
    : TStringList(true),
      Schema(std::make_unique<TStringList>()),
      BooleanWords(std::make_unique<TStringList>()),
      MultiKeys(std::make_unique<TStringList>()) {
    TMemoryStream text{std::string(SchemaText)};
    TIniFile ini(text);
    int32_t types = ini.ListItemCount("Components");
    for (int32_t t = 0; t < types; ++t) {
        std::string type = ini.ReadListItem("Components", t);
        int32_t keys = ini.ListItemCount(type);
        for (int32_t k = 0; k < keys; ++k) Schema->Add(UpperCase(type + "." + ini.ReadListItem(type, k)));
    }
    for (int32_t i = 0; i < Schema->Count(); ++i) {
        if (Schema->Strings(i).find('+') == std::string::npos) continue;
        Schema->SetString(i, ReplaceAll(Schema->Strings(i), "+", ""));
        MultiKeys->Add(Schema->Names(i));
    }
    for (const char* word : {"TRUE", "YES", "Y", "I", "1", "FALSE", "NO", "N", "0"}) BooleanWords->Add(word);
}

TSetupCommandHandler::~TSetupCommandHandler() = default;

void TSetupCommandHandler::AddCommands(const std::string& componentType, const std::string& group,
                                       const std::string& text) {
    std::string command;
    bool quoted = false;
    for (char c : text) {
        if (c == '"') quoted = !quoted;
        if (c == '|' && !quoted) {
            // Empty commands (blank lines, "||") carry nothing to check or store.
            if (!command.empty()) AddOneCommand(componentType, group, command);
            command.clear();
        } else {
            command += c;
        }
    }
    // A quote left open keeps the rest of the text as one command rather
    // than losing it.
    if (!command.empty()) AddOneCommand(componentType, group, command);
}

void TSetupCommandHandler::Fail(const std::string& message, const std::string& key, const std::string& value) const {
    const std::string reason = message + key + "=" + value + ")";
    LogError(reason, SrcAddOneCommand);
    if (FatalExit) FatalExit(1);
    throw EFatalError(reason);
}

void TSetupCommandHandler::AddOneCommand(const std::string& componentType, const std::string& group,
                                         const std::string& command) {
    std::string upper = UpperCase(command);
    std::string key, value;
    size_t eq = upper.find('=');
    if (eq != std::string::npos) {
        key = upper.substr(0, eq);
        value = command.substr(eq + 1);
    } else {
        key = upper;
        value = "Y";
    }
    std::string typeKey = UpperCase(componentType) + "." + key;
    int32_t schemaIndex = Schema->IndexOfName(typeKey);
    std::string valueType = schemaIndex < 0 ? std::string() : Schema->ValueFromIndex(schemaIndex);

    if (valueType == "S") {
        // any text
    } else if (valueType == "B") {
        if (BooleanWords->IndexOf(value) < 0) Fail("Boolean value expected! (", key, value);
    } else if (valueType == "N") {
        if (!IsNumber(value, 0)) Fail("Numeric value expected! (", key, value);
    } else if (valueType == "C") {
        if (value.size() != 1) Fail("Char value expected! (", key, value);
    } else if (valueType == "RRGGBB") {
        if (!IsHexRGB(value)) Fail("RGB value expected (6 hex digits: rrggbb)! (", key, value);
    } else if (valueType == "SDLK_KEYNAME") {
        if (value.size() > 5 && UpperCase(value.substr(0, 5)) == "SDLK_") value.erase(0, 5);
        int32_t code;
        if (!TryStrToInt(KeyNames().Values(value), code))
            Fail("SDLK_KeyName value expected (see them in SDL.PAS)! (", key, value);
        value = IntToStr(code);
    } else {
        Fail("Unknown identifier! (", key, value);
    }

    std::string name = UpperCase(group + "." + key);
    int32_t index = IndexOf(name);
    if (index < 0) index = AddObject(name, new TSetupCommandItem());
    auto* item = static_cast<TSetupCommandItem*>(Objects(index));
    if (MultiKeys->IndexOf(typeKey) < 0) item->Values.clear();
    item->Values.push_back(value);
}

void TSetupCommandHandler::ClearGroup(const std::string& group) {
    std::string upper = UpperCase(group);
    for (int32_t i = Count() - 1; i >= 0; --i) {
        const std::string& name = Strings(i);
        // Keys never hold a full stop, so the group is everything before the last one.
        size_t dot = name.rfind('.');
        if (dot != std::string::npos && name.compare(0, dot, upper) == 0 && dot == upper.size()) Delete(i);
    }
}

TSetupCommandItem* TSetupCommandHandler::Find(const std::string& group, const std::string& key) const {
    int32_t index = IndexOf(UpperCase(group + "." + key));
    return index < 0 ? nullptr : static_cast<TSetupCommandItem*>(Objects(index));
}

std::string TSetupCommandHandler::GetValue(const std::string& group, const std::string& key) const {
    TSetupCommandItem* item = Find(group, key);
    return item && !item->Values.empty() ? item->Values.front() : std::string();
}

std::unique_ptr<TStringList> TSetupCommandHandler::GetValues(const std::string& group, const std::string& key) const {
    auto list = std::make_unique<TStringList>();
    if (TSetupCommandItem* item = Find(group, key))
        for (const std::string& v : item->Values) list->Add(v);
    return list;
}

namespace {

void InitSetupCommandUnit() { SetupCommandHandler = std::make_unique<TSetupCommandHandler>(); }
void DoneSetupCommandUnit() { SetupCommandHandler.reset(); }

}  // namespace

const TUnitInfo SetupCommandUnitInfo = {"SetupCommandUnit", "1.06", InitSetupCommandUnit, DoneSetupCommandUnit};
