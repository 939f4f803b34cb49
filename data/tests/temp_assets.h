/*
 * Gives each test object its own copy of the data and balance folders, which it can read,
 * overwrite or delete without touching the source tree. The constructor makes the copy and the
 * destructor removes it, and the names given in between are relative to the root of the copy.
 */
#pragma once
// A throwaway copy of the asset folder for tests that break one file and look at the answer.

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace chess::testing {

inline std::filesystem::path SourceAssets() {
    return std::filesystem::path(CHESS_SOURCE_DIR) / "assets";
}

class TempAssets {
  public:
    TempAssets() {
        static std::atomic<int> counter{0};
        // The process id keeps test programs that run side by side apart, and the counter keeps
        // objects within one program apart: the names for process 4711 end in 4711-0, then 4711-1.
        dir_ = std::filesystem::temp_directory_path() /
               ("chess-assets-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        // Process ids come round again, so a run that was killed may have left a folder of this
        // name.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        for (const char* folder : {"data", "balance"})
            std::filesystem::copy(SourceAssets() / folder, dir_ / folder,
                                  std::filesystem::copy_options::recursive);
    }
    ~TempAssets() {
        // With an error code the removal reports failure without throwing, since an exception
        // leaving a destructor would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    // A copy would share the folder, and the first of the two to go would delete it under the
    // other.
    TempAssets(const TempAssets&) = delete;
    TempAssets& operator=(const TempAssets&) = delete;

    const std::filesystem::path& dir() const { return dir_; }

    std::string Read(const std::string& name) const {
        std::ifstream in(dir_ / name, std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        return buffer.str();
    }
    void Write(const std::string& name, const std::string& text) const {
        std::ofstream out(dir_ / name, std::ios::binary | std::ios::trunc);
        out << text;
    }
    void Remove(const std::string& name) const { std::filesystem::remove(dir_ / name); }

  private:
    std::filesystem::path dir_;
};

}  // namespace chess::testing
