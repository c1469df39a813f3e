// A private folder per test, removed afterwards, and helpers to write and read whole files.
#pragma once

#include "kelvo/io/CFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// Tests alias this class as their own fixture. A derived SetUp or TearDown would have to call
// these.
class IoFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        CFileSp spec;
        // The spec is only a free name, which becomes a folder here. A fatal failure in SetUp
        // keeps the test body from running.
        ASSERT_EQ(CFile::MakeTemporarySpec(spec), 0);
        dir = std::filesystem::path(spec.PosixPath());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override
    {
        // Tests that stop at a failed ASSERT may leave their hook set, and it would then spoil
        // later tests.
        CFile::SetFaultHook(nullptr);
        std::error_code ec;
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(dir, ec);
    }
    std::string Path(const std::string &leaf) const { return (dir / leaf).string(); }
    CFileSp Spec(const std::string &leaf) const { return CFileSp(Path(leaf)); }
    void Write(const std::string &leaf, const std::string &bytes) const
    {
        // The temporary stream closes at the end of the statement, so the bytes are in the file on
        // return.
        std::ofstream(Path(leaf), std::ios::binary) << bytes;
    }
    std::string Read(const std::string &leaf) const
    {
        std::ifstream f(Path(leaf), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }

    std::filesystem::path dir;
};
