#pragma once
// A throwaway certificate authority and a server certificate for 127.0.0.1
// and localhost, written as PEM files for the loopback HTTPS servers of tests.
#include <filesystem>

namespace nurvela::testing {

struct TestPki {
    std::filesystem::path caFile;
    std::filesystem::path certFile;
    std::filesystem::path keyFile;
};

// Generates the files once per process, in a fresh temporary folder.
const TestPki& testPki();

}  // namespace nurvela::testing
