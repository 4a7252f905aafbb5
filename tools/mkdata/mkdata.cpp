// mkdata DATADIR OUTPUT TEXTFONT DISPLAYFONT [DUMPDIR]
// mkdata --icons OUTDIR
//
// Builds the game's data archive OUTPUT from the sources in DATADIR, with
// the two outline fonts rasterised for the bitmap fonts and logos. With
// DUMPDIR every file of the archive is also written there as a loose file.
// With --icons it writes the desktop icons quillmoor-32.png ... -256.png
// into OUTDIR instead.
#include <cstdio>
#include <exception>

#include "DataBuilder.h"
#include "ToolUnits.h"
#include "core/Streams.h"

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--icons") {
        try {
            for (const TDataFile& f : BuildIcons()) {
                TMemoryStream m(f.Bytes);
                m.SaveToFile(std::string(argv[2]) + "/" + f.Name);
            }
        } catch (const std::exception& e) {
            std::fprintf(stderr, "mkdata: %s\n", e.what());
            return 1;
        }
        return 0;
    }
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr, "usage: mkdata DATADIR OUTPUT TEXTFONT DISPLAYFONT [DUMPDIR]\n       mkdata --icons OUTDIR\n");
        return 2;
    }
    std::string output = argv[2];
    TToolUnits units(argv[0], output + ".log");
    try {
        TBuildOptions options{argv[1], argv[3], argv[4]};
        std::vector<TDataFile> files = BuildGameFiles(options);
        WriteArchive(output, files);
        if (argc == 6) {
            for (const TDataFile& f : files) {
                TMemoryStream m(f.Bytes);
                m.SaveToFile(std::string(argv[5]) + "/" + f.Name);
            }
        }
        std::printf("mkdata: %zu files packed into %s\n", files.size(), output.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mkdata: %s\n", e.what());
        return 1;
    }
    return 0;
}
