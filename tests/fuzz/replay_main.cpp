// Runs a fuzz target's entry point once per file, as libFuzzer does with a corpus but without its
// runtime, so that the release build (GCC) replays the committed corpus as an ordinary test.
//
// Usage: <target>_replay FILE_OR_FOLDER...

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

namespace
{
int runFile (const std::filesystem::path& path)
{
    std::ifstream in (path, std::ios::binary);
    if (!in)
    {
        std::fprintf (stderr, "cannot read %s\n", path.c_str());
        return 1;
    }
    const std::vector<char> bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput (reinterpret_cast<const uint8_t*> (bytes.data()), bytes.size());
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    int files = 0, failures = 0;
    for (int i = 1; i < argc; ++i)
    {
        const std::filesystem::path path (argv[i]);
        if (std::filesystem::is_directory (path))
        {
            std::vector<std::filesystem::path> entries;
            for (const auto& entry : std::filesystem::directory_iterator (path))
                if (entry.is_regular_file())
                    entries.push_back (entry.path());
            std::sort (entries.begin(), entries.end());
            for (const auto& entry : entries)
            {
                failures += runFile (entry);
                ++files;
            }
        }
        else
        {
            failures += runFile (path);
            ++files;
        }
    }
    std::printf ("replayed %d inputs\n", files);
    return files > 0 && failures == 0 ? 0 : 1;
}
