#include "UiTestSupport.h"

#include "Oscillo.h"

#include <array>
#include <cmath>
#include <limits>
#include <memory>

namespace
{
constexpr int scopeSize = VovadarIzadAudioProcessor::scopeSize;
constexpr int width = 236; // the editor's view
constexpr int height = 83;
const juce::Colour leftColour (0xff3e6484);
const juce::Colour rightColour (0xffe10035);

using Samples = std::array<float, scopeSize>;

struct FeedFixture
{
    FeedFixture() { set ({}, {}); }

    void set (const Samples& left, const Samples& right)
    {
        feed[0].write (left.data(), scopeSize);
        feed[1].write (right.data(), scopeSize);
    }

    static Samples filled (float value)
    {
        Samples s;
        s.fill (value);
        return s;
    }

    juce::Image paint (int count, int w = width, int h = height)
    {
        Oscillo view (&feed, count);
        view.setSize (w, h);
        return uitest::renderComponent (view);
    }

    Oscillo::Feed feed;
};

// Painted length of a column's bar, in pixels (coverage summed down the column).
float barLength (const juce::Image& image, int x)
{
    float sum = 0.0f;
    for (int y = 0; y < image.getHeight(); ++y)
        sum += (float)image.getPixelAt (x, y).getAlpha() / 255.0f;
    return sum;
}

// Fade law at the view's width: columns 1..9 ramp in, the last seven ramp out.
float fade (int column, int w)
{
    const auto x = (float)column;
    const auto fw = (float)w;
    if (x < 10.0f)
        return x / 10.0f;
    if (x > fw - 8.0f)
        return (fw - x) * 0.125f;
    return 1.0f;
}

// The sample a column shows: nearest of samples 0 .. count - 2 spread over the width.
int sampleForColumn (int column, int count, int w)
{
    return (int)std::floor ((float)(count - 2) * (float)column / (float)w + 0.5f);
}
} // namespace

TEST (Oscillo, NullFeedAndSilenceDrawNothing)
{
    Oscillo empty (nullptr, scopeSize);
    empty.setSize (width, height);
    EXPECT_FALSE (uitest::anyPaintIn (uitest::renderComponent (empty), {0, 0, width, height}));

    FeedFixture fixture;
    EXPECT_FALSE (uitest::anyPaintIn (fixture.paint (scopeSize), {0, 0, width, height}));

    fixture.set (FeedFixture::filled (std::numeric_limits<float>::quiet_NaN()),
                 FeedFixture::filled (-std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FALSE (uitest::anyPaintIn (fixture.paint (scopeSize), {0, 0, width, height}));
}

// +1 reaches the top row and -1 the bottom row exactly, in full colour; column 0 is never drawn.
TEST (Oscillo, FullScaleBarsReachTheTopAndBottomRows)
{
    FeedFixture fixture;
    fixture.set (FeedFixture::filled (1.0f), FeedFixture::filled (-1.0f));
    const auto drawn = fixture.paint (scopeSize);

    for (int x : {10, 100, width - 8})
    {
        SCOPED_TRACE (x);
        EXPECT_EQ (drawn.getPixelAt (x, 0), leftColour);
        EXPECT_EQ (drawn.getPixelAt (x, height - 1), rightColour);
        EXPECT_EQ (drawn.getPixelAt (x, 20), leftColour);
        EXPECT_EQ (drawn.getPixelAt (x, 60), rightColour);
        // The two bars share the centre row half each; the second covers half of what the first left.
        EXPECT_NEAR (barLength (drawn, x), (float)height - 0.25f, 0.05f);
    }

    EXPECT_FALSE (uitest::anyPaintIn (drawn, {0, 0, 1, height}));
    EXPECT_TRUE (uitest::anyPaintIn (drawn, {width - 1, 0, 1, height}));
}

// Every column's bar: sample x fade x half the height.
TEST (Oscillo, BarLengthsFollowTheFades)
{
    FeedFixture fixture;
    fixture.set (FeedFixture::filled (0.8f), {});

    for (int w : {width, 120, 37})
    {
        SCOPED_TRACE (testing::Message() << "width " << w);
        const auto drawn = fixture.paint (scopeSize, w);
        const float mid = (float)height * 0.5f;

        for (int x = 1; x < w; ++x)
            EXPECT_NEAR (barLength (drawn, x), 0.8f * fade (x, w) * mid, 0.08f) << "column " << x;
    }

    // Column 5 reaches half-way of the full bar, column W - 3 three eighths.
    const auto drawn = fixture.paint (scopeSize);
    EXPECT_NEAR (barLength (drawn, 5), 0.5f * 0.8f * 41.5f, 0.08f);
    EXPECT_NEAR (barLength (drawn, width - 3), 0.375f * 0.8f * 41.5f, 0.08f);
}

// Where both channels cover a pixel only the right channel's colour shows.
TEST (Oscillo, RightChannelIsDrawnOverTheLeft)
{
    FeedFixture fixture;
    fixture.set (FeedFixture::filled (0.5f), FeedFixture::filled (1.0f));
    const auto drawn = fixture.paint (scopeSize);
    EXPECT_EQ (drawn.getPixelAt (100, 35), rightColour); // under both bars
    EXPECT_EQ (drawn.getPixelAt (100, 5), rightColour);  // right only
    EXPECT_FALSE (uitest::anyPaintIn (drawn, {1, 43, width - 1, height - 43}));

    fixture.set (FeedFixture::filled (1.0f), FeedFixture::filled (0.5f));
    const auto swapped = fixture.paint (scopeSize);
    EXPECT_EQ (swapped.getPixelAt (100, 35), rightColour);
    EXPECT_EQ (swapped.getPixelAt (100, 5), leftColour);
}

// Samples picked by nearest index, without averaging: one lone sample lights exactly the columns
// that pick it.
TEST (Oscillo, ColumnsPickTheNearestSample)
{
    struct Case
    {
        int count, w;
    };

    for (const auto& c : {Case{scopeSize, width}, Case{100, width}, Case{3, width}, Case{scopeSize, 50}})
    {
        SCOPED_TRACE (testing::Message() << "count " << c.count << ", width " << c.w);

        for (int sample : {0, 1, 2, c.count / 2, c.count - 3, c.count - 2, c.count - 1})
        {
            if (sample < 0)
                continue;

            SCOPED_TRACE (testing::Message() << "sample " << sample);
            Samples left{};
            left[(size_t)sample] = 1.0f;
            FeedFixture fixture;
            fixture.set (left, {});
            const auto drawn = fixture.paint (c.count, c.w);

            for (int x = 1; x < c.w; ++x)
                EXPECT_EQ (uitest::anyPaintIn (drawn, {x, 0, 1, height}), sampleForColumn (x, c.count, c.w) == sample)
                    << "column " << x;
        }
    }

    // At the editor's size, with a full feed: column 1 shows sample 2, column 235 sample 508.
    EXPECT_EQ (sampleForColumn (1, scopeSize, width), 2);
    EXPECT_EQ (sampleForColumn (235, scopeSize, width), 508);
}

TEST (Oscillo, TwoSamplesShowSampleZeroEverywhere)
{
    Samples left = FeedFixture::filled (1.0f);
    left[0] = 0.5f;
    FeedFixture fixture;
    fixture.set (left, {});
    const auto drawn = fixture.paint (2);

    for (int x = 1; x < width; ++x)
        EXPECT_NEAR (barLength (drawn, x), 0.5f * fade (x, width) * 41.5f, 0.08f) << x;
}

// Counts a host can cause (blocks of 0 or 1 samples) and counts that cannot come from the processor
// must never read outside the 512-sample arrays.
TEST (Oscillo, SampleCountsOutsideTheFeedAreSafe)
{
    FeedFixture fixture;
    fixture.set (FeedFixture::filled (0.7f), FeedFixture::filled (-0.4f));

    for (int count : {0, 1, -1, -100000, std::numeric_limits<int>::min()})
        EXPECT_FALSE (uitest::anyPaintIn (fixture.paint (count), {0, 0, width, height})) << count;

    // Above the feed's size: the whole feed, as with a full block.
    const auto full = fixture.paint (scopeSize);
    for (int count : {scopeSize + 1, 4096, std::numeric_limits<int>::max()})
        EXPECT_EQ (uitest::countDifferentPixels (fixture.paint (count), full), 0) << count;

    // A view one pixel wide has no column to draw (column 0 never is).
    EXPECT_FALSE (uitest::anyPaintIn (fixture.paint (scopeSize, 1), {0, 0, 1, height}));
}

// Huge or infinite samples stay within the view rather than making rectangles the renderer cannot take.
TEST (Oscillo, OutOfRangeSamplesAreClippedToTheView)
{
    FeedFixture fixture;
    fixture.set (FeedFixture::filled (std::numeric_limits<float>::infinity()), FeedFixture::filled (-1.0e30f));
    const auto drawn = fixture.paint (scopeSize);
    EXPECT_EQ (drawn.getPixelAt (100, 0), leftColour);
    EXPECT_EQ (drawn.getPixelAt (100, height - 1), rightColour);
}

TEST (Oscillo, IsNotOpaque)
{
    FeedFixture fixture;
    Oscillo view (&fixture.feed, scopeSize);
    EXPECT_FALSE (view.isOpaque());
}

// The editor's tick repaints the view only when what it would draw differs from what it drew last:
// twenty repaints a second of an unchanged picture (silence, audio stopped) cost the window's
// thread and the display for nothing.
TEST (Oscillo, ATickRepaintsOnlyWhenTheBarsWouldChange)
{
    FeedFixture fixture;
    uitest::HeadlessWindow window (width, height);
    Oscillo view (&fixture.feed, scopeSize);
    window.addAndMakeVisible (view);
    view.setBounds (0, 0, width, height);

    const auto tick = [&] (int count)
    {
        window.takeRepaints();
        view.update (count);
        const auto areas = window.takeRepaints();
        uitest::renderComponent (view); // the repaint (or a window's expose) paints it
        return !areas.isEmpty();
    };

    EXPECT_TRUE (tick (scopeSize)) << "never painted yet";
    EXPECT_FALSE (tick (scopeSize)) << "silence again";

    fixture.set (FeedFixture::filled (0.5f), {});
    EXPECT_TRUE (tick (scopeSize));
    EXPECT_FALSE (tick (scopeSize));

    // Samples that no column shows (0 and 1 with a full feed: column 1 shows sample 2) change nothing.
    auto left = FeedFixture::filled (0.5f);
    left[0] = left[1] = -0.9f;
    fixture.set (left, {});
    EXPECT_FALSE (tick (scopeSize));

    // One shown sample moving, the right channel changing, a new sample count: each is redrawn.
    left[255] = 0.25f; // column 118 shows sample 510 x 118 / 236 = 255
    fixture.set (left, {});
    EXPECT_TRUE (tick (scopeSize));
    fixture.set (left, FeedFixture::filled (-0.5f));
    EXPECT_TRUE (tick (scopeSize));
    EXPECT_TRUE (tick (100));
    EXPECT_TRUE (tick (1)) << "the bars vanish";
    EXPECT_FALSE (tick (0)) << "still nothing to draw";

    // A feed of NaN draws nothing and keeps drawing nothing.
    fixture.set (FeedFixture::filled (std::numeric_limits<float>::quiet_NaN()), {});
    EXPECT_FALSE (tick (scopeSize)) << "nothing drawn before, nothing now";

    // A new size is redrawn whatever the samples.
    view.setBounds (0, 0, width - 10, height);
    EXPECT_TRUE (tick (scopeSize));
}
