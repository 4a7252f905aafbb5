/*
 * Checks setup commands against a schema of component types and stores the accepted values per
 * group and key. The constructor reads the schema text through TIniFile into Schema entries of the
 * form TYPE.KEY=VALUETYPE, moves keys marked '+' into MultiKeys and fills BooleanWords.
 * AddCommands splits a command text on '|' and hands each piece to AddOneCommand. AddOneCommand
 * validates the value by component type, turns key names into codes and files the value under
 * GROUP.KEY in the handler's own list. Find, GetValue and GetValues read those entries back, and
 * ClearGroup drops a group.
 */
#include "config/SetupCommandUnit.h"

#include "config/KeyNamesUnit.h"
#include "config/QVINIFile.h"
#include "core/Exceptions.h"
#include "core/Logger.h"
#include "core/QVToolbox.h"
#include "core/Streams.h"
#include "core/SysUtils.h"

// Created by the unit's init routine and reset by its done routine.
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

}  // namespace

const TStringList& TSetupCommandHandler::KeyNames() { return KeyNameTable(); }

TSetupCommandHandler::TSetupCommandHandler()
    : TStringList(true),
      Schema(std::make_unique<TStringList>()),
      BooleanWords(std::make_unique<TStringList>()),
      MultiKeys(std::make_unique<TStringList>()) {
    // The blank separator lines in the schema text fall at the ends of list sections, where the
    // reader drops them. So Components lists exactly the five type names.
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
        // The '+' is stripped so that lookups by key match. The bare name, such as LISTBOX.ITEM,
        // goes into MultiKeys.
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
    // Quote characters toggle the quoted state and stay in the command, so Caption="A|B"|X=5 gives
    // the two commands Caption="A|B" and X=5.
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
    // If FatalExit is set it is called first; should it return, or when none is set, the error is
    // raised as EFatalError. Messages read like Numeric value expected! (X=abc).
    if (FatalExit) FatalExit(1);
    throw EFatalError(reason);
}

void TSetupCommandHandler::AddOneCommand(const std::string& componentType, const std::string& group,
                                         const std::string& command) {
    // Only the key is upper-cased; the value keeps its case because it is cut from the original
    // command at the same offset. Neither part is trimmed, so blanks around '=' make the key
    // unknown. A bare key takes the value Y, one of the boolean words.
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
    // The schema is looked up by component type while the value is stored by group, so all groups
    // of one type share that type's keys. A key with no schema entry fails as unknown.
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
        // The key name is turned into its code through the key table and stored as decimal text,
        // so KeyUp=SDLK_UP stores 273. A name for which the table gives no number fails.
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
    // A plain key keeps only its latest value, while a multi key appends. X=1|X=2 leaves 2, but
    // Item=A|Item=B on a ListBox leaves both A and B.
    if (MultiKeys->IndexOf(typeKey) < 0) item->Values.clear();
    item->Values.push_back(value);
}

void TSetupCommandHandler::ClearGroup(const std::string& group) {
    std::string upper = UpperCase(group);
    // The walk runs backwards so that Delete does not shift entries not yet visited. Matching on
    // the last full stop lets groups contain dots. So group a.b removes A.B.X, while group MENU1
    // leaves MENU10.X.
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
    // For a multi key only the first value is returned.
    return item && !item->Values.empty() ? item->Values.front() : std::string();
}

// The caller owns the returned copy; a missing entry gives an empty list.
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
