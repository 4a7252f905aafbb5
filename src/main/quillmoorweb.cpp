// The game in a web browser (built with emscripten only). The page
// (web/shell.html) loads the game data package, then calls main: the saved
// files are brought back from IndexedDB into the current directory, and the
// program starts with the page's arguments; the browser then calls one
// program frame 60 times a second (emscripten_set_main_loop), and the page
// is told when the progress was saved (to copy it to IndexedDB at once),
// when the first frame was shown and what each frame cost.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <string>
#include <vector>

#include "app/Program.h"
#include "editor/LevelEditorUnit.h"
#include "platform/PlatformUnit.h"
#include "platform/WebPlatformUnit.h"
#include "progress/KVLVMUUnit.h"
#include "storage/QVStream.h"
#include "units/UnitTable.h"

namespace {

// Where the page's file system keeps the game data and the player's files.
constexpr char ProgramPath[] = "/game/quillmoor";  // Quillmoor.data lies beside it
constexpr char SaveDirectory[] = "/save";          // IndexedDB; the current directory

TWebPlatform Web;
std::vector<std::string> Arguments;
std::vector<char*> ArgumentPointers;

void Frame() {
    const double start = emscripten_get_now();
    const bool going = ProgramFrame();
    const double spent = emscripten_get_now() - start;
    EM_ASM({ Module.qmFrameDone($0); }, spent);
    if (going) return;
    emscripten_cancel_main_loop();
    const int code = StopProgram();
    EM_ASM({ Module.qmProgramEnded($0); }, code);
}

EM_BOOL VisibilityChanged(int, const EmscriptenVisibilityChangeEvent* event, void*) {
    // A hidden page stands still: no frames, no sound.
    Web.SetHidden(event->hidden);
    if (event->hidden) emscripten_pause_main_loop();
    else emscripten_resume_main_loop();
    return EM_TRUE;
}

}  // namespace

// Called by the page once the saved files are back in the current directory.
extern "C" EMSCRIPTEN_KEEPALIVE void qm_start() {
    SetPlatform(&Web);
    TVMU::AfterSave = [](bool saved) { EM_ASM({ Module.qmProgressSaved($0); }, saved); };
    TLevelEditor::AfterSave = [](const std::string& name) { EM_ASM({ Module.qmLevelsSaved(UTF8ToString($0)); }, name.c_str()); };
    ArgumentPointers.clear();
    for (std::string& argument : Arguments) ArgumentPointers.push_back(argument.data());
    ArgumentPointers.push_back(nullptr);
    if (!StartProgram(static_cast<int>(Arguments.size()), ArgumentPointers.data(), ProgramUnits())) {
        const int code = StopProgram();
        EM_ASM({ Module.qmProgramEnded($0); }, code);
        return;
    }
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, VisibilityChanged);
    emscripten_set_main_loop(Frame, 60, 0);
}

// Called by the page when a dropped file was written to the current
// directory: the stream opener's cache forgets what it read, so every file
// is looked up anew (the loose file first) from the next screen on.
extern "C" EMSCRIPTEN_KEEPALIVE void qm_file_laid() {
    if (StreamOpener) StreamOpener->Cache->Clear();
}

int main(int argc, char** argv) {
    Arguments.assign(1, ProgramPath);
    for (int i = 1; i < argc; ++i) Arguments.emplace_back(argv[i]);
    // The page mounts IndexedDB at the save directory, loads it and then
    // calls qm_start; main returns at once and the program lives on.
    EM_ASM({ Module.qmLoadSaves(UTF8ToString($0)); }, SaveDirectory);
    return 0;
}
