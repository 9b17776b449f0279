#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// The command line of quillon-render, parsed into plain settings, and the one error type of the tool:
// a one-line message with the exit status it ends in (2 for a wrong command line, 1 for a failure).
namespace quillon::render
{
constexpr int usageStatus = 2;
constexpr int failureStatus = 1;

class RenderError : public std::runtime_error
{
public:
    RenderError (int exitStatus, const std::string& message) : std::runtime_error (message), status (exitStatus) {}
    const int status;
};

[[noreturn]] void usageError (const std::string& problem, const std::string& argument);
[[noreturn]] void failure (const std::string& problem, const std::string& argument);

struct ParameterSetting
{
    std::string name; // as typed; matched against the host names case-insensitively later
    float value = 0.0f;
    std::string argument; // NAME=VALUE as given, for messages
};

struct Options
{
    std::string input, output;
    std::vector<ParameterSetting> settings;
    std::string preset; // a factory preset's name, applied after --state and before --set
    std::string stateFile, saveStateFile, midiFile;
    double bpm = 120.0;
    int timeSignatureNumerator = 4;
    int timeSignatureDenominator = 4;
    int blockSize = 512;
    bool monoOut = false;
    std::optional<double> tailSeconds; // empty: until the echo has died away
    std::optional<int> bits;           // empty: the format's default
    bool listParameters = false;
    bool listPresets = false;
    bool quiet = false;
    bool timing = false;
    bool help = false;
};

// Throws RenderError with usageStatus for anything the command line itself gets wrong.
Options parseCommandLine (const std::vector<std::string>& arguments);

std::string usageText();
} // namespace quillon::render
