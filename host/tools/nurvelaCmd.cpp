// nurvela-cmd <command> '<json args>': runs one command of the command
// surface, prints the JSON answer (exit 0) or the failure text on stderr
// (exit 1).
//
// Like the program, each run starts by removing the temporary files that a
// killed run left behind.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "cmdCursor.h"
#include "config.h"
#include "dispatch.h"
#include "files/tempSweep.h"
#include "platform/environment.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments = nurvela::platform::commandLineArguments(argc, argv);
    if (arguments.size() < 2 || arguments.size() > 3) {
        std::cerr << "usage: nurvela-cmd <command> '<json args>'\n";
        return 2;
    }
    const std::string command = arguments[1];
    const std::string args = arguments.size() == 3 ? arguments[2] : "";

    const nurvela::CursorSource cursor = nurvela::tool::cursorSourceFor(command, argv[0]);
    const nurvela::Config config = nurvela::loadConfig();
    nurvela::files::sweepStrayTemporaryFiles(config.dataDir);
    nurvela::Dispatcher dispatcher(config, cursor);
    const nurvela::CommandOutcome out = dispatcher.runNow(command, args);
    if (out.ok) {
        std::cout << out.text << '\n';
        return 0;
    }
    std::cerr << out.text << '\n';
    return 1;
}
