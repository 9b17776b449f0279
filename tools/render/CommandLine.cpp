/*
 * Turns the tool's argument list into an Options value, and supplies the help text and the two
 * throwing helpers. parseCommandLine walks the arguments once: options are converted and
 * range-checked on the spot, while plain words are collected and judged only after the walk. A
 * rejected argument leaves through usageError as an exception, so the caller gets either a
 * finished Options or a RenderError. Parameter, preset and file names are passed on as text,
 * without being looked up.
 */
#include "CommandLine.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace quillon::render
{
// Does not return, and the parsers below lean on that: they dereference an optional straight after
// the check that calls this.
void usageError (const std::string& problem, const std::string& argument)
{
    throw RenderError (usageStatus, problem + ": " + argument);
}

// The counterpart for trouble with the files themselves, such as an input that cannot be read.
void failure (const std::string& problem, const std::string& argument)
{
    throw RenderError (failureStatus, problem + ": " + argument);
}

namespace
{
// Whole-text, locale-independent number parsing: "0.5" is a number, "0.5x", " 0.5", "nan" are not.
std::optional<double> parseReal (const std::string& text)
{
    double value = 0.0;
    const char* end = text.data() + text.size();
    // from_chars stops at the first character that does not fit, so comparing last with end is
    // what refuses "0.5x". It skips no leading space and takes no plus sign. It does accept "nan"
    // and "inf", hence the isfinite test, and reports "1e999" as out of range.
    const auto [last, error] = std::from_chars (text.data(), end, value);
    if (text.empty() || error != std::errc() || last != end || !std::isfinite (value))
        return std::nullopt;
    return value;
}

// The same whole-text rule for integers: "512.0" stops at the dot and is refused. The wide result
// lets callers check their range before narrowing to int.
std::optional<long long> parseInteger (const std::string& text)
{
    long long value = 0;
    const char* end = text.data() + text.size();
    const auto [last, error] = std::from_chars (text.data(), end, value);
    if (text.empty() || error != std::errc() || last != end)
        return std::nullopt;
    return value;
}

ParameterSetting parseSetting (const std::string& argument)
{
    // The first equals sign splits the text, so "DryWet=0.5" gives "DryWet" and 0.5. A second one
    // would land in the value and fail as a number, as does the empty value of "DryWet=".
    const auto equals = argument.find ('=');
    if (equals == std::string::npos || equals == 0)
        usageError ("--set expects NAME=VALUE", argument);

    const auto value = parseReal (argument.substr (equals + 1));
    if (!value.has_value())
        usageError ("parameter value is not a decimal number", argument);
    // Hosts only ever send normalised values; anything else is a typing mistake.
    if (*value < 0.0 || *value > 1.0)
        usageError ("parameter value must lie between 0 and 1", argument);

    // Narrowing cannot leave the checked range, since 0 and 1 are exact as floats.
    return {argument.substr (0, equals), static_cast<float> (*value), argument};
}

void parseTimeSignature (const std::string& text, Options& options)
{
    const auto slash = text.find ('/');
    if (slash == std::string::npos)
        usageError ("--time-signature expects N/D", text);
    // In "6/8/4" the second half is "8/4", which is not a whole number, so extra slashes are
    // refused here.
    const auto numerator = parseInteger (text.substr (0, slash));
    const auto denominator = parseInteger (text.substr (slash + 1));
    if (!numerator || !denominator || *numerator < 1 || *denominator < 1 || *numerator > 1024 || *denominator > 1024)
        usageError ("--time-signature expects two positive whole numbers N/D", text);
    // Written only once both halves have passed; the limit of 1024 makes the casts lossless.
    options.timeSignatureNumerator = static_cast<int> (*numerator);
    options.timeSignatureDenominator = static_cast<int> (*denominator);
}
} // namespace

// Options not given keep their defaults. A repeated option replaces the earlier value, except
// --set, which appends in order.
Options parseCommandLine (const std::vector<std::string>& arguments)
{
    Options options;
    std::vector<std::string> positional;
    bool optionsEnded = false;

    for (size_t i = 0; i < arguments.size(); ++i)
    {
        std::string argument = arguments[i];
        // An empty argument and a lone "-" count as positional. After "--" everything does, so a
        // file named "-x.wav" can still be given.
        if (optionsEnded || argument.size() < 2 || argument[0] != '-')
        {
            positional.push_back (argument);
            continue;
        }
        if (argument == "--")
        {
            optionsEnded = true;
            continue;
        }

        // --name=value and --name value are the same.
        std::string name = argument;
        std::optional<std::string> attached;
        // Only the first equals sign counts: "--set=Gain=0.5" yields "--set" with "Gain=0.5"
        // attached. Short options are not split, so "-q=1" ends as unknown.
        if (const auto equals = argument.find ('='); argument.rfind ("--", 0) == 0 && equals != std::string::npos)
        {
            name = argument.substr (0, equals);
            attached = argument.substr (equals + 1);
        }

        // Takes the next argument whatever it looks like, so "--tail -1" reaches the range check.
        // It may advance i, so each branch must call it just once and keep the text if a message
        // needs it.
        auto value = [&]() -> std::string
        {
            if (attached.has_value())
                return *attached;
            if (i + 1 >= arguments.size())
                usageError ("missing value after option", name);
            return arguments[++i];
        };
        // Refuses "--quiet=no" instead of switching the option on.
        auto flag = [&]()
        {
            if (attached.has_value())
                usageError ("option takes no value", argument);
            return true;
        };

        if (name == "--set")
            options.settings.push_back (parseSetting (value()));
        else if (name == "--preset")
        {
            // An empty string in Options means no preset was asked for, so an explicitly empty
            // name has to be refused here.
            options.preset = value();
            if (options.preset.empty())
                usageError ("--preset expects a preset's name", "--preset");
        }
        else if (name == "--state")
            options.stateFile = value();
        else if (name == "--save-state")
            options.saveStateFile = value();
        else if (name == "--midi")
            options.midiFile = value();
        else if (name == "--bpm")
        {
            const auto text = value();
            const auto bpm = parseReal (text);
            if (!bpm || *bpm <= 0.0 || *bpm > 10000.0)
                usageError ("--bpm expects a tempo above 0", text);
            options.bpm = *bpm;
        }
        else if (name == "--time-signature")
            parseTimeSignature (value(), options);
        else if (name == "--block")
        {
            const auto text = value();
            const auto block = parseInteger (text);
            if (!block || *block < 1 || *block > std::numeric_limits<int>::max())
                usageError ("--block expects a whole number of samples, 1 or more", text);
            // The range was tested on the wide value: 3000000000 parses but is refused, not
            // wrapped.
            options.blockSize = static_cast<int> (*block);
        }
        else if (name == "--tail")
        {
            const auto text = value();
            const auto tail = parseReal (text);
            if (!tail || *tail < 0.0 || *tail > 86400.0)
                usageError ("--tail expects seconds, 0 or more", text);
            // An explicit 0 is stored and so differs from leaving the option out, which keeps
            // tailSeconds empty.
            options.tailSeconds = *tail;
        }
        else if (name == "--bits")
        {
            const auto text = value();
            const auto bits = parseInteger (text);
            if (!bits || (*bits != 16 && *bits != 24 && *bits != 32))
                usageError ("--bits expects 16, 24 or 32", text);
            options.bits = static_cast<int> (*bits);
        }
        else if (name == "--mono-out")
            options.monoOut = flag();
        else if (name == "--list-parameters")
            options.listParameters = flag();
        else if (name == "--list-presets")
            options.listPresets = flag();
        else if (name == "--quiet" || name == "-q")
            options.quiet = flag();
        else if (name == "--timing")
            options.timing = flag();
        else if (name == "--help" || name == "-h")
            options.help = flag();
        else
            usageError ("unknown option", argument);
    }

    // Help needs no file names, so it skips the checks below. A bad option beside it has already
    // thrown.
    if (options.help)
        return options;

    if (positional.size() > 2)
        usageError ("too many arguments", positional[2]);
    if (positional.size() == 1)
        usageError ("missing OUTPUT after INPUT", positional[0]);
    // Running without files is accepted only for a listing or --save-state; --state or --set alone
    // is not enough.
    if (positional.empty() && !options.listParameters && !options.listPresets && options.saveStateFile.empty())
        usageError ("missing INPUT and OUTPUT", "quillon-render [options] INPUT OUTPUT (see --help)");
    // Only none or two can remain here, so input and output are filled together or both stay
    // empty.
    if (positional.size() == 2)
    {
        options.input = positional[0];
        options.output = positional[1];
        if (options.input.empty() || options.output.empty())
            usageError ("empty file name", options.input.empty() ? "INPUT" : "OUTPUT");
    }
    return options;
}

std::string usageText()
{
    // Written by hand: a change to the option chain above, or to the defaults in Options (120,
    // 4/4, 512), must be repeated here.
    return R"(Usage: quillon-render [options] INPUT OUTPUT
       quillon-render [--state FILE] [--preset NAME] [--set NAME=VALUE ...] --list-parameters
       quillon-render --list-presets

Runs an audio file through Quillon as a host would and writes the result.

  --set NAME=VALUE        set a parameter (DelayTime, DelayFeedback, Mode, Balance, PingPong,
                          HighCut, LowCut, DryWet, Gain; any letter case) to a normalised value
                          0..1; repeatable, applied in the order given, after --state
                          and --preset
  --preset NAME           start from a factory preset (any letter case; see --list-presets),
                          applied after --state; the MIDI bindings and channel stay as they were
  --state FILE            load a saved state first (host bytes or the bare XML document)
  --save-state FILE       write the state as it stands after processing
  --bpm X                 tempo of the play head that Sync mode follows (default 120)
  --time-signature N/D    time signature of that play head (default 4/4)
  --block N               samples per processing block (default 512); the last one is shorter
  --mono-out              one output channel (mono input only); otherwise the output is stereo
  --tail SECONDS          silence appended after the input so the echo rings out (default: until
                          the output has stayed below -96 dB for longer than the delay, at most 30 s)
  --midi FILE.mid         MIDI events delivered in the block that contains their time
  --bits 16|24|32         output sample format (default: 32-bit float for WAV, 24-bit for AIFF
                          and FLAC; Ogg Vorbis has none)
  --list-parameters       print index, name, default, value and text of every parameter
  --list-presets          print the factory presets: category, name and what each is for
  --timing                report the time spent reading, processing and writing
  --quiet                 no progress bar
  --help                  this text

The output format follows OUTPUT's extension: .wav, .aif/.aiff, .flac, .ogg. The output has the
input's sample rate. Exit status: 0 done, 1 failure, 2 wrong command line.
)";
}
} // namespace quillon::render
