// The images compiled into the program, the stand-in generator, and the build tool that embeds
// an image and refuses a malformed one or one for the other board.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "update/FirmwareImages.h"
#include "update/IntelHex.h"

using namespace nalvik;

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
    } boards[] = {{0x14, NALVIK_BUILD_IMAGE_V14, ImageV14}, {0x17, NALVIK_BUILD_IMAGE_V17, ImageV17}};
    for (const auto& b : boards) {
        SCOPED_TRACE(b.File);
        const THexReadResult hex = ReadIntelHex(ReadText(b.File));
        ASSERT_TRUE(hex.Ok()) << hex.Error;
        EXPECT_TRUE(hex.Image == b.Image);
        EXPECT_EQ(ImageByte(b.Board, 0xFFC1), b.Board);
        for (std::uint32_t a : {0x1100u, 0x8001u, 0xFFFFu}) EXPECT_EQ(ImageByte(b.Board, a), b.Image[a]);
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
        EXPECT_EQ(hex.Image[0xFFC0], 0x00) << "the information block clears the update marker";
        EXPECT_EQ(hex.Image[0xFFC1], board);
        EXPECT_TRUE(IsStandInImage(hex.Image));
    }
}

TEST(FirmwareImages, EmbedToolAcceptsOnlyAWellFormedImageOfItsBoard) {
    const auto dir = FreshDir("embed");
    const std::string v14 = std::string(NALVIK_SOURCE_DIR) + "/firmware/v14.hex";
    std::ofstream(dir / "broken.hex") << ":0100000012ED\n:0100010012EE\n:00000001FF\n";
    const struct {
        const char* Name;
        std::string Arguments;
        int ExitCode;
        std::string Says;
    } cases[] = {
        {"good", "0x14 " + v14 + " " + (dir / "ok.cpp").string(), 0, ""},
        {"other board", "0x17 " + v14 + " " + (dir / "x.cpp").string(), 1,
         "board code at 0xFFC1 is 0x14, not 0x17"},
        {"malformed", "0x14 " + (dir / "broken.hex").string() + " " + (dir / "x.cpp").string(), 1,
         "line 2: checksum mismatch"},
        {"missing", "0x14 " + (dir / "none.hex").string() + " " + (dir / "x.cpp").string(), 1,
         "cannot read"},
        {"bad board argument", "0x100 " + v14 + " " + (dir / "x.cpp").string(), 2, "usage:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TRun run = RunCommand(std::string(EMBED_IMAGE_TOOL) + " " + c.Arguments);
        EXPECT_EQ(run.ExitCode, c.ExitCode) << run.Output;
        EXPECT_NE(run.Output.find(c.Says), std::string::npos) << run.Output;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "x.cpp")) << "no output for a refused image";
    EXPECT_NE(ReadText(dir / "ok.cpp").find("const TFlashImage ImageV14"), std::string::npos);
}
