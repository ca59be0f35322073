#pragma once
#include <optional>
#include <string>

namespace nurvela {

// How the host's core reports a failure below the command bodies: a function
// that can fail returns a Fault, empty when it succeeded, else the cause as
// one text ("disque plein [path]") that a command may pass on to the page
// after a prefix of its own. A value comes back as the return of another
// function or through an out parameter, never beside a bool. Command bodies
// turn a Fault into a CommandError (the page's text); exceptions are for that
// layer (CommandError, ArgumentError, TaskCancelled) and for faults of the
// program itself.
using Fault = std::optional<std::string>;

}  // namespace nurvela
