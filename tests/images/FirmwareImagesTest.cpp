// The images compiled into the program, the stand-in generator, and the build tool that embeds
// an image and refuses a malformed one or one for the other board.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "tests/images/HexRecords.h"
#include "update/Boards.h"
#include "update/FirmwareImages.h"
#include "update/IntelHex.h"
#include "update/ModuleCommands.h"

using namespace nalvik;
using namespace nalvik::test;

namespace {

// Binary mode, so that files can be compared byte for byte. A file that cannot be opened gives an
// empty string and no error; it is the caller's next check that fails.
std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct TRun {
    // -1 when the command could not be started or did not exit by itself, for example when a
    // signal ended it.
    int ExitCode;
    std::string Output;
};

// The shell runs the command with its error stream joined to its output, so a message is found
// whichever of the two it was written to. The output is read to its end before pclose, so a long
// one cannot fill the pipe and block the command.
TRun RunCommand(const std::string& command) {
    TRun run{-1, {}};
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return run;
    char chunk[512];
    while (std::size_t n = std::fread(chunk, 1, sizeof chunk, pipe)) run.Output.append(chunk, n);
    // pclose waits for the command and returns a wait status, not the exit code. On Linux, exit
    // code 1 arrives as 256, which WEXITSTATUS turns back into 1.
    const int status = pclose(pipe);
    run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Empties the folder first, so a file found in it was written by this run. Each test needs a name
// of its own, or one would delete the other's files.
std::filesystem::path FreshDir(const char* name) {
    const auto dir = std::filesystem::path(testing::TempDir()) / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace

// The image file of each board that the build embedded, by the board's name.
std::map<std::string, std::string> BuildImages() {
    std::map<std::string, std::string> files;
    // Entries are parted by '|' and each is split at its first '=': "V14=/a/v14.hex" gives the key
    // V14 and the path /a/v14.hex. A path may therefore contain '=' but not '|'.
    std::stringstream list(NALVIK_BUILD_IMAGES);
    for (std::string entry; std::getline(list, entry, '|');) {
        const auto equals = entry.find('=');
        files[entry.substr(0, equals)] = entry.substr(equals + 1);
    }
    return files;
}

TEST(FirmwareImages, EveryBoardHasTheImageFileTheBuildWasGiven) {
    const auto files = BuildImages();
    // Together with the lookup of each board below, the equal count means that no file was given
    // for a board without a row.
    EXPECT_EQ(files.size(), std::size(Boards));
    bool standIn = false;
    for (const TBoard& board : Boards) {
        const std::string name = BoardName(board.Code);
        SCOPED_TRACE(name);
        ASSERT_TRUE(files.contains(name));
        const TFlashImage* image = BoardImage(board.Code);
        ASSERT_NE(image, nullptr);
        const THexReadResult hex = ReadIntelHex(ReadText(files.at(name)));
        ASSERT_TRUE(hex.Ok()) << hex.Error;
        // The file is decoded again here and compared with the embedded array over the whole
        // image, so an array left over from another file would be noticed.
        EXPECT_TRUE(hex.Image == *image);
        // In the information block, 0xFFC1 holds the board code, and 0xFFC2 and 0xFFC3 hold the
        // major and minor version.
        EXPECT_EQ(ImageByte(board.Code, 0xFFC1), board.Code);
        EXPECT_TRUE(
            board.Updates.Holds(ImageByte(board.Code, 0xFFC2), ImageByte(board.Code, 0xFFC3)))
            << "the image's own version is one that its board updates";
        // Samples from the first address the programmer writes, the upper half and the last byte
        // of the flash. One address further, 0x10000, must read as 0 and not past the array.
        for (std::uint32_t a : {0x1100u, 0x8001u, 0xFFFFu})
            EXPECT_EQ(ImageByte(board.Code, a), (*image)[a]);
        EXPECT_EQ(ImageByte(board.Code, 0x10000), 0) << "beyond the flash";
        standIn = standIn || IsStandInImage(*image);
    }
    // Addresses are compared, not contents: BoardImage must return the embedded array itself.
    EXPECT_EQ(&ImageV14, BoardImage(0x14));
    EXPECT_EQ(&ImageV17, BoardImage(0x17));
    EXPECT_EQ(BoardImage(0x10), nullptr) << "a board without a row";
    EXPECT_EQ(ImageByte(0, 0x1100), 0) << "no board identified yet";
    EXPECT_EQ(UsesStandInImages(), standIn);
}

TEST(FirmwareImages, StandInsAreReproducibleAndCarryWhatTheProgrammerReliesOn) {
    const auto dir = FreshDir("stand-ins");
    const TRun run = RunCommand(std::string(NALVIK_SOURCE_DIR) + "/scripts/make-stand-in-images " +
                                dir.string());
    ASSERT_EQ(run.ExitCode, 0) << run.Output;
    for (const TBoard& row : Boards) {
        const int board = row.Code;
        std::string name = BoardName(board) + ".hex";
        // The script writes lower-case file names, so V14 becomes v14.hex. The parameter is
        // unsigned char because tolower is undefined for negative values.
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        SCOPED_TRACE(name);
        const std::string generated = ReadText(dir / name);
        // A change to the generator must be committed together with the files it writes, or this
        // comparison fails.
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
        // The stream is a temporary, closed at the end of this statement, so the text is fully on
        // disk before the tool reads it.
        std::ofstream(dir / name) << text;
        return (dir / name).string();
    };
    // Each faulty image is a copy of the good V14 image with one byte changed, so the tool has
    // only that reason to refuse it.
    TFlashImage oldVersion = image;
    oldVersion[0xFFC2] = 0x04;
    TFlashImage unmarked = image;
    unmarked[module::InfoBlockAddress] = 0xFF;
    // Its row passes 0x19 as the board too, so the codes agree and the refusal comes from the
    // missing row, not from a mismatch.
    TFlashImage unknownBoard = image;
    unknownBoard[0xFFC1] = 0x19;

    // A type 04 record sets the upper 16 address bits. With 0x0030 the 14 bytes that follow lie at
    // 0x300000 to 0x30000D, the range the note must name.
    const std::string configured =
        write("configured.hex", DataRecords(image, all) + Record(0x04, 0x0000, {0x00, 0x30}) +
                                    Record(0x00, 0x0000, std::vector<std::uint8_t>(14, 0x3F)) +
                                    EndOfFile);
    // Leaves out 0x2000 to 0x2FFF, 4096 bytes. The programmer writes 0x1100 to 0xFF7F, 61056
    // bytes, so 6.7% is lacking, which the tool reports as 6% and accepts.
    const std::string gappy = write("gappy.hex", DataRecords(image, [](std::uint32_t a) {
                                                     return a < 0x2000 || a >= 0x3000;
                                                 }) + EndOfFile);
    // Leaves out everything below 0x9000. Of the range written, 0x1100 to 0x8FFF is lacking: 32512
    // of 61056 bytes, or 53%, which is refused.
    const std::string halfEmpty =
        write("half-empty.hex",
              DataRecords(image, [](std::uint32_t a) { return a >= 0x9000; }) + EndOfFile);
    // Drops the whole record that starts at 0xFFC0, which is why the message shows all eight bytes
    // of the block as missing.
    const std::string noBlock =
        write("no-block.hex",
              DataRecords(image, [](std::uint32_t a) { return a != 0xFFC0; }) + EndOfFile);
    const std::string old = write("old.hex", DataRecords(oldVersion, all) + EndOfFile);
    const std::string unmarkedFile = write("unmarked.hex", DataRecords(unmarked, all) + EndOfFile);
    const std::string v19 = write("v19.hex", DataRecords(unknownBoard, all) + EndOfFile);
    const std::string broken = write("broken.hex", ":0100000012ED\n:0100010012EE\n:00000001FF\n");
    // Shared by the rows that must fail, and checked to be absent after the loop. A row that is
    // accepted needs an output file of its own.
    const std::string out = (dir / "x.cpp").string();

    const struct {
        const char* Name;
        std::string Arguments;
        // 0 when the image is accepted, with or without a note, 1 when it is refused, and 2 when
        // the arguments themselves are wrong.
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
        {"a board without a row", "0x19 " + v19 + " " + out, 1,
         "board V19 has no row in update/Boards.h"},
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
    // In C++ a const at namespace scope is visible only in its own source file unless an extern
    // declaration comes before it.
    const std::string declared = "extern const TFlashImage ImageV14;\nconst TFlashImage ImageV14";
    EXPECT_NE(ReadText(dir / "ok.cpp").find(declared), std::string::npos)
        << "declared extern, so that the array is seen from the file that finds it by board";
    // Cuts off the first line, which is allowed to differ between the two outputs; the rest must
    // be identical.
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
