// A temporary folder for tests that work on real files, removed with
// everything in it (read-only parts included) when the test ends.
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <stdexcept>
#include <system_error>
#include <vector>

// Ties a uniquely named folder on disk to the life of an object: the constructor makes it and the
// destructor deletes it. root_ is the folder that gets removed, while path_ is where the test
// works, the same place unless a leaf was asked for. The static Write and Read take whole paths,
// usually built with Path(name).
class TempFolder {
public:
    explicit TempFolder(const std::string& leaf = "") {
        std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-test-XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs the string's own writable buffer.
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        root_ = pattern;
        path_ = root_;
        if (!leaf.empty()) {
            path_ = root_ + "/" + leaf;
            std::filesystem::create_directories(path_);
        }
    }
    ~TempFolder() {
        // The error code keeps filesystem failures from throwing out of the destructor, which
        // would end the program.
        std::error_code ec;
        // Read-only folders would keep their contents from being removed.
        for (auto it = std::filesystem::recursive_directory_iterator(root_, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            // Runs before the iterator steps into this folder, so its contents can be listed and
            // removed.
            if (it->is_directory(ec)) ::chmod(it->path().c_str(), 0755);
        }
        ::chmod(root_.c_str(), 0755);
        std::filesystem::remove_all(root_, ec);
    }
    // A copy would remove the same folder a second time, under the other's feet.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string Path(const std::string& name) const { return path_ + "/" + name; }

    static void Write(const std::string& path, const std::string& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    static std::optional<std::string> Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        if (!in) return std::nullopt;
        // An empty file gives an empty string, distinct from the nullopt of one that can't be
        // opened.
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The names in the folder, sorted.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(path_)) names.push_back(e.path().filename().string());
        // Directory iteration has no specified order.
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string root_;
    std::string path_;
};
