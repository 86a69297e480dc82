// A fresh script host over a temporary script directory, with the player
// access replaced by recorders: administrators' lines and players' messages.
#pragma once

#include "support/fixtures.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

struct script_test : ::testing::Test {
    temp_dir dir;
    static std::vector<std::string> admin_lines;
    static std::vector<std::pair<int, std::string>> printed;
    static int admin_index;   // the one player who is an administrator

    // Starts the host; init.lua is the given text, or the library's own
    // when none is given.
    void start(const char *init = nullptr);
    std::string scpt(const std::string &name) const { return dir.file("scpt/" + name); }
    void SetUp() override;
    void TearDown() override;
};
