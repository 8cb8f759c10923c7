#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

// A fresh folder, holding an empty `src/`, that stands for a crate's manifest folder: the
// environment variable CARGO_MANIFEST_DIR names it while a test runs.
class ManifestDir : public ::testing::Test {
protected:
    void SetUp() override {
        std::string name = (std::filesystem::temp_directory_path() / "torv-manifest-XXXXXX").string();
        ASSERT_NE(::mkdtemp(name.data()), nullptr);
        root_ = name;
        std::filesystem::create_directory(root_ / "src");
        ::setenv("CARGO_MANIFEST_DIR", root_.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("CARGO_MANIFEST_DIR");
        std::filesystem::current_path(std::filesystem::temp_directory_path());
        std::filesystem::remove_all(root_);
    }

    // Writes `text` to `path` below the folder.
    void write(const std::filesystem::path& path, const std::string& text) const {
        std::ofstream(root_ / path, std::ios::binary) << text;
    }

    std::filesystem::path root_;
};
