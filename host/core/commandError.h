#pragma once
#include <stdexcept>
#include <string>

namespace nurvela {

// A command body's failure: the text is sent to the page as is (French, no accents).
// Any other exception escaping a task is a worker failure and gets the task prefix.
struct CommandError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A task ended early on purpose (a later request superseded it): the page gets
// the task prefix and this cause.
struct TaskCancelled : std::runtime_error {
    TaskCancelled() : std::runtime_error("requete remplacee") {}
};

}  // namespace nurvela
