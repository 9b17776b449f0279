// The remembered editor zoom: what a settings file in any state gives, and what choosing a zoom
// writes. Each test works in a folder of its own; the user's real settings are never touched.
#include "EditorScale.h"
#include "ZoomSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
class ZoomSettingsFile : public ::testing::Test
{
protected:
    juce::TemporaryFile folder;
    juce::File file;

    void SetUp() override
    {
        ASSERT_TRUE (folder.getFile().createDirectory());
        file = folder.getFile().getChildFile ("Quillon").getChildFile ("Quillon.settings");
    }

    void TearDown() override { folder.getFile().deleteRecursively(); }

    void writeRaw (const juce::String& text)
    {
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText (text));
    }

    static juce::String document (const juce::String& value)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"editorZoomPercent\" val=\"" +
               value + "\"/>\n</PROPERTIES>\n";
    }
};

TEST_F (ZoomSettingsFile, AMissingFileGivesOneHundredPercent)
{
    EXPECT_EQ (ZoomSettings::read (file), 100);
    EXPECT_FALSE (file.exists()) << "reading must not create the file";
}

TEST_F (ZoomSettingsFile, EachZoomStepIsReadBackAsWritten)
{
    for (const auto percent : EditorScale::zoomSteps)
    {
        ASSERT_TRUE (ZoomSettings::write (percent, file)) << percent;
        EXPECT_EQ (ZoomSettings::read (file), percent);
    }
}

TEST_F (ZoomSettingsFile, AnythingButAZoomStepGivesOneHundredPercent)
{
    // Out of range, between the steps, not a number, and documents that are not settings at all.
    const juce::String cases[] = {document ("300"),  document ("99"),     document ("0"),  document ("-150"),
                                  document ("130"),  document ("150.5"),  document ("abc"), document (""),
                                  document ("1e2"),  "not a settings file", "",             "<PROPERTIES><VALUE"};
    for (const auto& text : cases)
    {
        writeRaw (text);
        EXPECT_EQ (ZoomSettings::read (file), 100) << text;
    }
}

TEST_F (ZoomSettingsFile, AnUnreadableFileGivesOneHundredPercent)
{
    // A folder where the file should be: neither readable nor writable as a file.
    ASSERT_TRUE (file.createDirectory());
    EXPECT_EQ (ZoomSettings::read (file), 100);
    EXPECT_FALSE (ZoomSettings::write (150, file));
}

TEST_F (ZoomSettingsFile, ChoosingAZoomRewritesADamagedFile)
{
    for (const auto& damaged : {juce::String ("\x01\x02 garbage"), document ("999")})
    {
        writeRaw (damaged);
        ASSERT_TRUE (ZoomSettings::write (175, file));
        EXPECT_EQ (ZoomSettings::read (file), 175);
        EXPECT_TRUE (file.loadFileAsString().contains ("editorZoomPercent")) << file.loadFileAsString();
    }
}

TEST_F (ZoomSettingsFile, OnlyZoomStepsAreWritten)
{
    for (const auto percent : {0, 99, 120, 201, 400})
        EXPECT_FALSE (ZoomSettings::write (percent, file)) << percent;
    EXPECT_FALSE (file.exists());
}

TEST (ZoomSettingsLocation, IsTheQuillonFolderOfTheUsersSettings)
{
    juce::TemporaryFile folder;
    const auto previous = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    ::setenv ("XDG_CONFIG_HOME", folder.getFile().getFullPathName().toRawUTF8(), 1);
    EXPECT_EQ (ZoomSettings::defaultFile(), folder.getFile().getChildFile ("Quillon/Quillon.settings"));

    // A relative XDG_CONFIG_HOME is not a base directory: ~/.config is used instead.
    ::setenv ("XDG_CONFIG_HOME", "relative/folder", 1);
    EXPECT_EQ (ZoomSettings::defaultFile(), juce::File ("~/.config/Quillon/Quillon.settings"));

    ::setenv ("XDG_CONFIG_HOME", previous.toRawUTF8(), 1);
}
} // namespace
