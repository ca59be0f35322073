/*
 * A scoped temporary folder: created empty when constructed, removed with all its content when
 * destroyed, and not copyable.
 */
#pragma once
#include <atomic>
#include <filesystem>
#include <string>

#include "platform/durableFiles.h"

namespace nurvela::testing {

// A fresh folder under the system temporary folder, removed with its content.
class TempDir {
public:
    explicit TempDir(const std::string& tag) {
        static std::atomic<int> counter{0};
        path_ = std::filesystem::temp_directory_path() /
                ("nurvela-test-" + tag + "-" + std::to_string(platform::processId()) + "-" + std::to_string(counter++));
        // Clears a leftover of an earlier process that had the same process id and counter.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        // The error_code form keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace nurvela::testing
