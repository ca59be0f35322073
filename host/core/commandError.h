#pragma once
#include <stdexcept>
#include <string>

namespace nurvela {

// A command body's failure: the text is sent to the page as is (French, no accents).
// Any other exception escaping a task is a worker failure and gets the task prefix.
struct CommandError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace nurvela
