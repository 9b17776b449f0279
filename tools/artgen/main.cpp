// quillon_artgen: writes the plug-in's artwork files.
//   quillon_artgen --font resources/RobotoRegular.ttf --out resources [--contact-sheet docs/artwork-contact-sheet.png]
#include "Artwork.h"

#include <cstdio>

// Returns 2 when the font or output folder is not given, 1 when reading or writing fails and 0 on
// success. The first artwork file that cannot be written ends the run, and those already written
// stay in place.
int main (int argc, char* argv[])
{
    juce::String fontPath, outDir, sheetPath;
    // Arguments are taken in pairs, so i lands on option names only. With argc 4 the pair at 1 and
    // 2 is read, and the loop ends at 3 because no value follows it.
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const juce::String option (argv[i]), value (argv[i + 1]);
        if (option == "--font")
            fontPath = value;
        else if (option == "--out")
            outDir = value;
        else if (option == "--contact-sheet")
            sheetPath = value;
    }

    if (fontPath.isEmpty() || outDir.isEmpty())
    {
        std::fputs ("usage: quillon_artgen --font FILE.ttf --out DIR [--contact-sheet FILE.png]\n", stderr);
        return 2;
    }

    juce::MemoryBlock font;
    if (!juce::File (fontPath).loadFileAsData (font) || font.isEmpty())
    {
        std::fprintf (stderr, "cannot read %s\n", fontPath.toRawUTF8());
        return 1;
    }

    const juce::File dir (outDir);
    dir.createDirectory();
    // Both sets go into one list, so a single loop writes and reports them.
    auto files = Artwork::generateAll (font);
    for (auto& file : Artwork::generateHighResolution (font))
        files.push_back (std::move (file));

    for (const auto& file : files)
    {
        const auto target = dir.getChildFile (file.fileName);
        // A file name may carry a subfolder, which has to exist before the write.
        target.getParentDirectory().createDirectory();
        if (!target.replaceWithData (file.data.getData(), file.data.getSize()))
        {
            std::fprintf (stderr, "cannot write %s\n", target.getFullPathName().toRawUTF8());
            return 1;
        }
        std::printf ("%-36s %8d bytes\n", file.fileName.toRawUTF8(), (int)file.data.getSize());
    }

    if (sheetPath.isNotEmpty())
    {
        const juce::File sheet (sheetPath);
        sheet.getParentDirectory().createDirectory();
        // The sheet is rendered afresh from the font, not from the files just written.
        const auto data = Artwork::encodeRgbaPng (Artwork::renderContactSheet (font));
        if (!sheet.replaceWithData (data.getData(), data.getSize()))
            return 1;
        std::printf ("%s\n", sheet.getFullPathName().toRawUTF8());
    }

    return 0;
}
