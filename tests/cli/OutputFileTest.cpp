// The file that `read` writes, against what else could stand under its name.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "cli/OutputFile.h"

using namespace nalvik::cli;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string, the
// same as an empty file.
std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The stream is a temporary, so the text is flushed and the file closed before Put returns. An
// existing file is truncated first.
void Put(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A fresh folder for each case.
fs::path Folder(const std::string& name) {
    // The path depends on the name alone, so a second call with the same name empties the folder;
    // the loops below rely on that to start each case clean.
    const fs::path folder = fs::path(testing::TempDir()) / ("nalvik-output-" + name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

}  // namespace

TEST(OutputFile, OnlyAMissingOrRegularFileIsWritten) {
    // What stands under the name before the read; the check must refuse it (or not).
    const struct {
        const char* Name;
        std::function<void(const fs::path& file)> Plant;
        bool Force;
        const char* Problem;  // "" : may be written
    } cases[] = {
        {"missing", [](const fs::path&) {}, false, ""},
        {"regular file", [](const fs::path& f) { Put(f, "old"); }, false, "give --force"},
        {"regular file, forced", [](const fs::path& f) { Put(f, "old"); }, true, ""},
        {"folder", [](const fs::path& f) { fs::create_directory(f); }, true, "is a folder"},
        {"fifo", [](const fs::path& f) { mkfifo(f.c_str(), 0600); }, true, "not a regular file"},
        {"link to a device", [](const fs::path& f) { fs::create_symlink("/dev/null", f); }, true,
         "not a regular file"},
        {"link to a file",
         [](const fs::path& f) {
             // The link's target is a regular file, so a refusal even with force shows that the
             // link itself is judged, not what it points to.
             Put(f.string() + ".other", "other");
             fs::create_symlink(f.string() + ".other", f);
         },
         true, "not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const fs::path file = Folder("check") / "memory.hex";
        c.Plant(file);
        EXPECT_NE(OutputFileProblem(file.string(), c.Force).find(c.Problem), std::string::npos)
            << OutputFileProblem(file.string(), c.Force);
        // Searching for an empty string succeeds at position 0 in any text, so the check above
        // proves nothing for the permitted cases; they need this exact comparison.
        if (*c.Problem == 0) {
            EXPECT_EQ(OutputFileProblem(file.string(), c.Force), "");
        }
        for (const auto& entry : fs::directory_iterator(file.parent_path()))
            EXPECT_FALSE(entry.path().string().ends_with(".part")) << "the check leaves nothing";
    }
    // A folder that takes no new file, whoever asks (root included).
    EXPECT_NE(OutputFileProblem("/proc/memory.hex", false)
                  .find("cannot create a file in the "
                        "folder /proc"),
              std::string::npos)
        << OutputFileProblem("/proc/memory.hex", false);
}

TEST(OutputFile, PlantedTemporaryNamesAreLeftAlone) {
    const fs::path folder = Folder("planted");
    const fs::path file = folder / "memory.hex";
    Put(folder / "victim", "victim");
    // Writing through this link would overwrite "victim", which the check of its contents below
    // would show.
    fs::create_symlink(folder / "victim", file.string() + ".part");
    fs::create_directory(file.string() + ".tmp");
    std::string whyNot;
    ASSERT_TRUE(WriteWholeFile(file.string(), "memory", false, whyNot)) << whyNot;
    EXPECT_EQ(Contents(file), "memory");
    EXPECT_EQ(Contents(folder / "victim"), "victim");
    EXPECT_TRUE(fs::is_symlink(file.string() + ".part"));
    EXPECT_TRUE(fs::is_directory(file.string() + ".tmp"));
    // The four entries are victim, memory.hex, memory.hex.part and memory.hex.tmp; a fifth would
    // be a leftover of the write.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 4) << "no temporary left";
}

TEST(OutputFile, WhatAppearsDuringTheReadIsReplacedOnlyWhenForced) {
    for (const bool force : {false, true}) {
        SCOPED_TRACE(force);
        const fs::path folder = Folder("appeared");
        const fs::path file = folder / "memory.hex";
        // The name is still free here, so the check passes with and without force. The file
        // planted next can be noticed only by WriteWholeFile.
        ASSERT_EQ(OutputFileProblem(file.string(), force), "");
        Put(file, "theirs");  // during the read
        std::string whyNot;
        // The expected result equals force: without it the write fails and "theirs" stays, with it
        // the write succeeds and "memory" takes its place.
        EXPECT_EQ(WriteWholeFile(file.string(), "memory", force, whyNot), force) << whyNot;
        EXPECT_EQ(Contents(file), force ? "memory" : "theirs");
        if (!force) {
            EXPECT_NE(whyNot.find("kept in"), std::string::npos) << whyNot;
        }
    }
    const fs::path fifo = Folder("appeared-fifo") / "memory.hex";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);  // during the read
    std::string whyNot;
    EXPECT_FALSE(WriteWholeFile(fifo.string(), "memory", true, whyNot));
    // The type is tested rather than the contents, because opening a pipe for reading blocks while
    // it has no writer.
    EXPECT_TRUE(fs::is_fifo(fifo)) << "a pipe is never replaced";
}
