// ISB picture programs: the fuzzer's bytes are a program file. It is run
// twice (palette, points and stamps carry over, as the star map screens run
// their programs) and the picture is drawn onto a screen-sized image.
#include "FuzzSupport.h"
#include "core/Exceptions.h"
#include "graphics/ImageUnit.h"
#include "starmap/ISBInterpreterUnit.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartFuzzUnits({"ImageUnit", "ISBInterpreterUnit"});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto stream = FuzzStream(data, size);
    TISBInterpreter interpreter;
    interpreter.Load(*stream);
    // The header may ask for any canvas up to 65535 x 65535 (the star maps
    // are 640 x 480): the surface limit refuses the large ones and the
    // drawing budget ends long programs.
    TImage screen(64, 48);
    for (int round = 0; round < 2; ++round) {
        std::unique_ptr<TImage> picture;
        try {
            picture = interpreter.Run();
        } catch (const ESurfaceError&) {
            return 0;  // a canvas larger than a surface may be
        }
        if (!picture || !picture->HasPixels()) std::abort();
        if (interpreter.Width >= 0 &&
            (picture->Width() != interpreter.Width || picture->Height() != interpreter.Height))
            std::abort();
        screen.Draw(0, 0, *picture);
        screen.Draw(-picture->Width() / 2, 10, *picture);
    }
    return 0;
}
