// Hosts may switch their process to a locale whose decimal separator is a comma. Parameter texts and
// saved states must still read "0.9", and a state saved there must load with every value intact.

#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <clocale>
#include <sstream>
#include <locale>
#include <stdexcept>
#include <string>

using namespace testing_support;

namespace
{
// Switches the C++ global locale and the C locale to de_DE.UTF-8 (installed by
// tools/install-deps.sh) for one test, as a host would, and back afterwards.
class CommaDecimalLocale : public ::testing::Test
{
protected:
    void SetUp() override
    {
        try
        {
            previous = std::locale::global (std::locale ("de_DE.UTF-8"));
        }
        catch (const std::runtime_error&)
        {
            FAIL() << "the de_DE.UTF-8 locale is missing; tools/install-deps.sh generates it";
        }
        switched = true;
        std::setlocale (LC_ALL, "de_DE.UTF-8");
    }

    void TearDown() override
    {
        if (switched)
        {
            std::locale::global (previous);
            std::setlocale (LC_ALL, "C");
        }
    }

    std::locale previous;
    bool switched = false;
};

std::string savedText (VovadarIzadAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return std::string (static_cast<const char*> (block.getData()) + 8, block.getSize() - 9);
}
} // namespace

TEST_F (CommaDecimalLocale, TheLocaleReallyUsesACommaHere)
{
    // Guards the other tests: under this locale the C++ streams write a comma.
    std::ostringstream out;
    out.imbue (std::locale());
    out << 0.5;
    EXPECT_EQ (out.str(), "0,5");
}

TEST_F (CommaDecimalLocale, ParameterTextsKeepTheDecimalPoint)
{
    VovadarIzadAudioProcessor p;
    const struct
    {
        int index;
        float value;
        const char* text;
        float read; // the value the text stands for
    } cases[] = {{2, 0.33f, "0.33", 0.33f},
                 {8, 0.9f, "0.9", 0.9f},
                 {1, 0.123456789f, "0.123457", 0.123457f},
                 {4, 1.0e-5f, "1e-05", 1.0e-5f},
                 {7, 1234567.0f, "1.23457e+06", 1234570.0f},
                 {3, -0.25f, "-0.25", -0.25f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        p.setParameter (c.index, c.value);
        EXPECT_EQ (p.getParameterText (c.index), c.text);
        auto* parameter = p.getParameters()[c.index];
        EXPECT_EQ (parameter->getText (c.value, 1024), c.text);
        EXPECT_EQ (parameter->getCurrentValueAsText(), c.text);
        EXPECT_EQ (parameter->getValueForText (c.text), c.read);
    }
}

TEST_F (CommaDecimalLocale, SavedStateReloadsWithEveryValue)
{
    VovadarIzadAudioProcessor a;
    const float values[9] = {0.25f, 0.66f, 0.33f, 0.4f, 0.75f, 0.125f, 0.05f, 0.3f, 0.85f};
    for (int i = 0; i < 9; ++i)
        a.setParameter (i, values[i]);

    const std::string text = savedText (a);
    EXPECT_NE (text.find ("<Gain>0.85</Gain>"), std::string::npos) << text;
    EXPECT_NE (text.find ("<Mode>0.33</Mode>"), std::string::npos) << text;
    EXPECT_EQ (text.find (','), std::string::npos) << text;

    juce::MemoryBlock block;
    a.getStateInformation (block);
    VovadarIzadAudioProcessor b;
    load (b, block);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ (b.getParameter (i), values[i]) << i;
    EXPECT_EQ (b.delayMode.load(), 1); // 0.33 is Medium, not Short
}

TEST_F (CommaDecimalLocale, StatesFromOtherMachinesLoad)
{
    VovadarIzadAudioProcessor p;
    load (p, envelope ("<Root><DelayFeedback>0.66</DelayFeedback><Gain>8.5e-1</Gain><Mode>0.66</Mode></Root>"));
    EXPECT_EQ (p.getParameter (1), 0.66f);
    EXPECT_EQ (p.getParameter (8), 0.85f);
    EXPECT_EQ (p.delayMode.load(), 2);
}
