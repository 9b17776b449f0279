// The Windows version resource script that CMake generates from the product identity: every field
// that the Windows build compiles into the plug-in module, read from the script text.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

namespace
{
// A file that cannot be opened gives an empty string, which the Exists test reports together with
// the path.
std::string readScript()
{
    std::ifstream in (QUILLON_VERSION_RC_PATH);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Returns the rest of the first line that starts with keyword, or an empty string if there is
// none. The lazy group leaves trailing blanks out: "FILEVERSION 1,1,0,0  " gives "1,1,0,0". The
// keyword goes into the pattern as it is, so it must hold no regex characters.
std::string statement (const std::string& script, const std::string& keyword)
{
    std::smatch match;
    const std::regex pattern ("^\\s*" + keyword + "\\s+([^\\r\\n]*?)\\s*$", std::regex::multiline);
    return std::regex_search (script, match, pattern) ? match[1].str() : std::string();
}

// Collects the VALUE lines whose value is quoted. The Translation line has bare numbers after its
// comma, so it does not get in and has a test of its own.
std::map<std::string, std::string> stringValues (const std::string& script)
{
    std::map<std::string, std::string> values;
    // The iterator keeps a pointer to the pattern, so the regex must be a named object that
    // outlives the loop.
    const std::regex pattern ("VALUE\\s+\"([A-Za-z]+)\"\\s*,\\s*\"([^\"]*)\"");
    for (std::sregex_iterator it (script.begin(), script.end(), pattern), end; it != end; ++it)
        values[(*it)[1].str()] = (*it)[2].str();
    return values;
}
} // namespace

class VersionScript : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture for each test, so each one reads the script afresh.
    std::string script = readScript();
};

TEST_F (VersionScript, Exists)
{
    ASSERT_FALSE (script.empty()) << QUILLON_VERSION_RC_PATH;
    EXPECT_NE (script.find ("VS_VERSION_INFO VERSIONINFO"), std::string::npos);
}

TEST_F (VersionScript, FixedVersions)
{
    const struct
    {
        const char* keyword;
        const char* value;
    } cases[] = {
        { "FILEVERSION", "1,1,0,0" },
        { "PRODUCTVERSION", "0,0,0,0" },
        { "FILETYPE", "VFT_DLL" },
    };

    // The text is compared exactly, so "1, 1, 0, 0" with spaces would fail.
    for (const auto& c : cases)
        EXPECT_EQ (statement (script, c.keyword), c.value) << c.keyword;
}

TEST_F (VersionScript, UsEnglishUtf8)
{
    EXPECT_NE (script.find ("BLOCK \"0409FDE9\""), std::string::npos);

    // Anchoring at the line end rejects a second language and code page pair after the first.
    const std::regex translation ("VALUE\\s+\"Translation\"\\s*,\\s*0x0409\\s*,\\s*65001\\s*$", std::regex::multiline);
    EXPECT_TRUE (std::regex_search (script, translation));
}

TEST_F (VersionScript, ExactlyTheProductStrings)
{
    const std::map<std::string, std::string> expected {
        { "CompanyName", "Marrowfield" },
        { "FileDescription", "Quillon" },
        { "FileVersion", "1.1" },
        { "ProductName", "Quillon" },
        { "ProductVersion", "1.1" },
    };

    // Comparing whole maps makes an extra string fail as well as a missing or changed one.
    EXPECT_EQ (stringValues (script), expected);
}
