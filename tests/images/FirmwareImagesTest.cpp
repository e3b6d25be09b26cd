// The images compiled into the program, the stand-in generator, and the build tool that embeds
// an image and refuses a malformed one or one for the other board.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/images/HexRecords.h"
#include "update/FirmwareImages.h"
#include "update/IntelHex.h"
#include "update/ModuleCommands.h"

using namespace nalvik;
using namespace nalvik::test;

namespace {

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct TRun {
    int ExitCode;
    std::string Output;
};

TRun RunCommand(const std::string& command) {
    TRun run{-1, {}};
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return run;
    char chunk[512];
    while (std::size_t n = std::fread(chunk, 1, sizeof chunk, pipe)) run.Output.append(chunk, n);
    const int status = pclose(pipe);
    run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::filesystem::path FreshDir(const char* name) {
    const auto dir = std::filesystem::path(testing::TempDir()) / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace

TEST(FirmwareImages, CompiledImagesAreTheFilesTheBuildWasGiven) {
    const struct {
        int Board;
        const char* File;
        const TFlashImage& Image;
    } boards[] = {{0x14, NALVIK_BUILD_IMAGE_V14, ImageV14},
                  {0x17, NALVIK_BUILD_IMAGE_V17, ImageV17}};
    for (const auto& b : boards) {
        SCOPED_TRACE(b.File);
        const THexReadResult hex = ReadIntelHex(ReadText(b.File));
        ASSERT_TRUE(hex.Ok()) << hex.Error;
        EXPECT_TRUE(hex.Image == b.Image);
        EXPECT_EQ(ImageByte(b.Board, 0xFFC1), b.Board);
        for (std::uint32_t a : {0x1100u, 0x8001u, 0xFFFFu})
            EXPECT_EQ(ImageByte(b.Board, a), b.Image[a]);
        EXPECT_EQ(ImageByte(b.Board, 0x10000), 0) << "beyond the flash";
    }
    EXPECT_EQ(ImageByte(0, 0x1100), 0) << "no board identified yet";
    EXPECT_EQ(UsesStandInImages(), IsStandInImage(ImageV14) || IsStandInImage(ImageV17));
}

TEST(FirmwareImages, StandInsAreReproducibleAndCarryWhatTheProgrammerReliesOn) {
    const auto dir = FreshDir("stand-ins");
    const TRun run = RunCommand(std::string(NALVIK_SOURCE_DIR) + "/scripts/make-stand-in-images " +
                                dir.string());
    ASSERT_EQ(run.ExitCode, 0) << run.Output;
    for (const auto& [name, board] : {std::pair{"v14.hex", 0x14}, std::pair{"v17.hex", 0x17}}) {
        SCOPED_TRACE(name);
        const std::string generated = ReadText(dir / name);
        EXPECT_EQ(generated, ReadText(std::filesystem::path(NALVIK_SOURCE_DIR) / "firmware" / name))
            << "the committed stand-in differs from what the script writes";
        const THexReadResult hex = ReadIntelHex(generated);
        ASSERT_TRUE(hex.Ok()) << hex.Error;
        EXPECT_EQ(hex.Image[0x1100], 0x12);
        EXPECT_EQ(hex.Image[module::InfoBlockAddress], 0x00)
            << "the information block clears the update marker";
        EXPECT_EQ(hex.Image[0xFFC1], board);
        EXPECT_TRUE(IsStandInImage(hex.Image));
    }
}

TEST(FirmwareImages, EmbedToolAcceptsOnlyAWholeWellFormedImageOfItsBoard) {
    const auto dir = FreshDir("embed");
    const std::string v14 = std::string(NALVIK_SOURCE_DIR) + "/firmware/v14.hex";
    const TFlashImage image = ReadIntelHex(ReadText(v14)).Image;
    const auto all = [](std::uint32_t) { return true; };
    const auto write = [&](const char* name, const std::string& text) {
        std::ofstream(dir / name) << text;
        return (dir / name).string();
    };
    TFlashImage oldVersion = image;
    oldVersion[0xFFC2] = 0x04;
    TFlashImage unmarked = image;
    unmarked[module::InfoBlockAddress] = 0xFF;

    const std::string configured =
        write("configured.hex", DataRecords(image, all) + Record(0x04, 0x0000, {0x00, 0x30}) +
                                    Record(0x00, 0x0000, std::vector<std::uint8_t>(14, 0x3F)) +
                                    EndOfFile);
    const std::string gappy = write("gappy.hex", DataRecords(image, [](std::uint32_t a) {
                                                     return a < 0x2000 || a >= 0x3000;
                                                 }) + EndOfFile);
    const std::string halfEmpty =
        write("half-empty.hex",
              DataRecords(image, [](std::uint32_t a) { return a >= 0x9000; }) + EndOfFile);
    const std::string noBlock =
        write("no-block.hex",
              DataRecords(image, [](std::uint32_t a) { return a != 0xFFC0; }) + EndOfFile);
    const std::string old = write("old.hex", DataRecords(oldVersion, all) + EndOfFile);
    const std::string unmarkedFile = write("unmarked.hex", DataRecords(unmarked, all) + EndOfFile);
    const std::string broken = write("broken.hex", ":0100000012ED\n:0100010012EE\n:00000001FF\n");
    const std::string out = (dir / "x.cpp").string();

    const struct {
        const char* Name;
        std::string Arguments;
        int ExitCode;
        std::string Says;
    } cases[] = {
        {"good", "0x14 " + v14 + " " + (dir / "ok.cpp").string(), 0, ""},
        {"configuration words beyond 64 KiB",
         "0x14 " + configured + " " + (dir / "ok2.cpp").string(), 0,
         "note: " + configured +
             ": data beyond the 64 KiB of program memory is left out of "
             "the image (configuration words and the like, which the programmer never writes): "
             "0x300000 to 0x30000D (14 bytes)"},
        {"a gap", "0x14 " + gappy + " " + (dir / "ok3.cpp").string(), 0,
         "4096 of the 61056 bytes from 0x1100 to 0xFF7F, which the programmer writes, are given "
         "by no record (6%); they are written as FF"},
        {"mostly undefined", "0x14 " + halfEmpty + " " + out, 1,
         "32512 of the 61056 bytes from 0x1100 to 0xFF7F, which the programmer writes, are "
         "given by no record (53%): this is not a whole firmware image"},
        {"no information block", "0x14 " + noBlock + " " + out, 1,
         "information block at 0xFFC0 reads -- -- -- -- -- -- -- --"},
        {"implausible version", "0x14 " + old + " " + out, 1,
         "information block at 0xFFC0 reads 00 14 04 30 02 23 09 20; an image for board V14 "
         "holds 00 14 05, then a minor version from 23 to 30"},
        {"update marker set", "0x14 " + unmarkedFile + " " + out, 1,
         "information block at 0xFFC0 reads FF 14 05 30"},
        {"other board", "0x17 " + v14 + " " + out, 1, "board code at 0xFFC1 is 0x14, not 0x17"},
        {"malformed", "0x14 " + broken + " " + out, 1, "line 2: checksum mismatch"},
        {"missing", "0x14 " + (dir / "none.hex").string() + " " + out, 1, "cannot read"},
        {"a folder", "0x14 " + dir.string() + " " + out, 1,
         dir.string() + " is a folder; name the Intel HEX file in it"},
        {"bad board argument", "0x100 " + v14 + " " + out, 2, "usage:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TRun run = RunCommand(std::string(EMBED_IMAGE_TOOL) + " " + c.Arguments);
        EXPECT_EQ(run.ExitCode, c.ExitCode) << run.Output;
        EXPECT_NE(run.Output.find(c.Says), std::string::npos) << run.Output;
    }
    EXPECT_FALSE(std::filesystem::exists(out)) << "no output for a refused image";
    EXPECT_NE(ReadText(dir / "ok.cpp").find("const TFlashImage ImageV14"), std::string::npos);
    const auto afterFirstLine = [](const std::string& text) {
        return text.substr(text.find('\n'));
    };
    EXPECT_EQ(afterFirstLine(ReadText(dir / "ok2.cpp")), afterFirstLine(ReadText(dir / "ok.cpp")))
        << "the data beyond 64 KiB changes nothing in the image";
}

TEST(FirmwareImages, StandInImagesProgramOnlyTheSimulatorUnlessAllowed) {
    const struct {
        bool Simulated, Allowed, StandIn, Refused;
    } cases[] = {
        {false, false, true, true},
        {true, false, true, false},
        {false, true, true, false},
        {false, false, false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RefusesToProgram(c.Simulated, c.Allowed, c.StandIn), c.Refused)
            << c.Simulated << c.Allowed << c.StandIn;
}
