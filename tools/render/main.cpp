/*
 * Parses the arguments, runs the render and turns its outcome into the exit status. SIGINT and
 * SIGTERM only raise a flag, which is handed to run by reference, so stopping follows the same
 * path as an error.
 */
#include "CommandLine.h"
#include "Render.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace
{
std::atomic<bool> interrupted{false};

extern "C" void onSignal (int)
{
    interrupted.store (true);
}
} // namespace

int main (int argc, char* argv[])
{
    // Ctrl-C ends the render between blocks, so the temporary output is removed on the way out.
    std::signal (SIGINT, onSignal);
    std::signal (SIGTERM, onSignal);

    const std::vector<std::string> arguments (argv + 1, argv + argc);
    try
    {
        const auto options = quillon::render::parseCommandLine (arguments);
        return quillon::render::run (options, interrupted);
    }
    catch (const quillon::render::RenderError& error)
    {
        // A RenderError brings its own exit status; other standard exceptions end with
        // failureStatus.
        std::fprintf (stderr, "quillon-render: %s\n", error.what());
        return error.status;
    }
    catch (const std::exception& error)
    {
        std::fprintf (stderr, "quillon-render: %s\n", error.what());
        return quillon::render::failureStatus;
    }
}
