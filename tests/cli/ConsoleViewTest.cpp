/*
 * Runs the console view and its progress line on in-memory streams and checks the bytes they
 * write. The streams are closed, or flushed, before their text is read, since only then does
 * open_memstream bring its pointer and size up to date. Where time matters the progress line gets
 * a clock that the test moves by hand, so minutes of updates take no waiting. One test plays the
 * output through ConsoleScreen to see what a console without escape sequences would show.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/ConsoleView.h"
#include "cli/ProgressLine.h"

using namespace nalvik::cli;

TEST(ConsoleView, OnlyOkInAnyCaseIsOk) {
    const struct {
        const char* Line;
        bool Ok;
    } cases[] = {{"ok\n", true},
                 {"OK", true},
                 {"  Ok \r\n", true},
                 {"ок\n", true},
                 {"ОК", true},
                 {"o k\n", false},
                 {"okay\n", false},
                 {"yes\n", false},
                 {"\n", false},
                 {"", false},
                 {"cancel\n", false},
                 // The Cyrillic word as a Windows console (866) and Windows (1251) encode it.
                 {"\xAE\xAA\r\n", true},
                 {"\x8E\x8A", true},
                 {"\xEE\xEA\n", true},
                 {"\xCE\xCA", true},
                 {"\xAE\xAA\xAA", false},
                 {"\xD0\xBE", false},
                 {"да\n", true},
                 {" Да\r\n", true},
                 {"ДА", true},
                 {"\xA4\xA0\r\n", true},  // 866
                 {"\xC4\xC0", true},      // 1251
                 {"д", false},
                 {"дак", false},
                 {"нет", false}};
    for (const auto& c : cases) EXPECT_EQ(IsOkAnswer(c.Line), c.Ok) << '"' << c.Line << '"';
}

TEST(ConsoleView, LogGoesToStdoutAndQuestionsReadOneLineEach) {
    char* outText = nullptr;
    char* errText = nullptr;
    std::size_t outSize = 0, errSize = 0;
    std::FILE* out = open_memstream(&outText, &outSize);
    std::FILE* err = open_memstream(&errText, &errSize);
    char answers[] = "ok\nno\n";
    // The size leaves out the closing NUL, so the input ends after "no" and its newline, and the
    // third question meets the end of the file, which must count as Cancel.
    std::FILE* in = fmemopen(answers, sizeof answers - 1, "r");
    {
        TConsoleView view(in, out, err, TRedraw::None);
        view.ClearLog();
        view.AddLogLine("Начало программирования 12:00:00");
        EXPECT_TRUE(view.AskOkCancel("first?"));
        EXPECT_FALSE(view.AskOkCancel("second?"));
        EXPECT_FALSE(view.AskOkCancel("no more input?"));
        view.ShowError("error text");
    }
    std::fclose(in);
    std::fclose(out);
    std::fclose(err);
    // The whole of stdout is compared, so a question or an error that strayed there would show.
    EXPECT_EQ(std::string(outText), "Начало программирования 12:00:00\n");
    const std::string errors(errText);
    for (const char* text : {"first?", "second?", "no more input?", "error text"})
        EXPECT_NE(errors.find(text), std::string::npos) << text;
    std::free(outText);
    std::free(errText);
}

TEST(ProgressLine, WithoutTerminalALineForEveryTenth) {
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* err = open_memstream(&text, &size);
    {
        TProgressLine progress(err, TRedraw::None);
        // 0xEE00 is 60928, a multiple of 8, so the loop makes 7617 updates and the last one is
        // exactly 100%. Eleven lines are due: one at 0% and one for each tenth up to 100%.
        const int maximum = 0xEE00;
        for (int position = 0; position <= maximum; position += 8) {
            char percent[16];
            std::snprintf(percent, sizeof percent, "%.1f%%", 100.0 * position / maximum);
            progress.Update(position, maximum, percent);
        }
    }
    std::fclose(err);
    const std::string lines(text);
    std::free(text);
    std::size_t count = 0;
    for (char c : lines) count += c == '\n';
    EXPECT_EQ(count, 11u) << lines;
    for (const char* p : {"progress 0.0%, elapsed ", "progress 10.0%, elapsed ",
                          "progress 50.0%, elapsed ", "progress 100.0%, elapsed "})
        EXPECT_NE(lines.find(p), std::string::npos) << p;
}

TEST(ProgressLine, AnEmptyTextClearsTheBarOnATerminal) {
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* err = open_memstream(&text, &size);
    TProgressLine progress(err, TRedraw::Escapes);
    progress.Update(50, 100, "50,0%");
    std::fflush(err);
    // Kept as an offset, not a pointer: the buffer may move when the stream grows.
    const std::size_t drawn = size;
    progress.Update(50, 100, "");
    progress.Hide();  // as around a note: the bar must not come back
    progress.Show();
    progress.Finish();
    std::fclose(err);
    const std::string after(text + drawn);
    std::free(text);
    EXPECT_EQ(after, "\r\033[K") << "erased once, then nothing drawn again";
}

TEST(ProgressLine, OnATerminalRedrawnOnlyForANewTextAtMostTenTimesASecond) {
    using namespace std::chrono;
    // MostDraws is worked out from the times. The fast run takes 7616 ms, so 76 draws at ten a
    // second, plus the first and the one at Finish: 78. In the slow run 20 updates make a second,
    // so the text changes 7616 / 20 = 380 times, with 2 to spare: 382.
    const struct {
        const char* Name;
        milliseconds Step;  // the time between two updates
        bool SameText;      // every update shows the same bar and text
        std::size_t MostDraws;
    } cases[] = {
        {"a fast run", 1ms, false, 1 + 7616 / 100 + 1},  // 7.6 s of updates; the last at Finish
        // The elapsed time changes its text once a second: 381 s of updates.
        {"a slow run, one percentage", 50ms, true, 7616 / 20 + 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        char* text = nullptr;
        std::size_t size = 0;
        std::FILE* err = open_memstream(&text, &size);
        steady_clock::time_point now{};
        TProgressLine progress(err, TRedraw::Escapes, [&now] { return now; });
        const int maximum = 0xEE00;
        for (int position = 0; position < maximum; position += 8) {
            now += c.Step;
            // Reaches maximum in the last round; the slow case stays at 30464 of 60928, which is
            // 50.0%, so that only the elapsed time can change the text.
            const int shown = c.SameText ? maximum / 2 : position + 8;
            char percent[16];
            std::snprintf(percent, sizeof percent, "%.1f%%", 100.0 * shown / maximum);
            progress.Update(shown, maximum, percent);
        }
        progress.Finish();
        std::fclose(err);
        const std::string drawn(text);
        std::free(text);
        std::size_t draws = 0;
        // Only an erase followed at once by a bar's opening bracket is a draw; an erase alone is
        // not counted.
        for (std::size_t at = 0; (at = drawn.find("\r\033[K[", at)) != std::string::npos; ++at)
            ++draws;
        EXPECT_GE(draws, 1u);
        EXPECT_LE(draws, c.MostDraws);
        EXPECT_NE(drawn.rfind(c.SameText ? "] 50.0%, elapsed " : "] 100.0%, elapsed "),
                  std::string::npos)
            << "the last state";
        EXPECT_TRUE(c.SameText || drawn.ends_with(" left\n")) << "with the time left";
    }
}

namespace {

// What a console that acts on no escape sequence shows for text: a carriage return goes to the
// line's start, a newline to the next line, every other character overwrites one place. Lines
// without their trailing blanks.
std::vector<std::string> ConsoleScreen(const std::string& text) {
    std::vector<std::u32string> screen(1);
    std::size_t column = 0;
    for (std::size_t at = 0; at < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[at]);
        // The first byte tells the length: 0xD0 is below 0xE0, so 2 bytes. The mask then keeps its
        // 5 low bits, 0x10, and the next byte, 0x9F, adds 0x1F, which gives 0x41F. The text must
        // hold whole characters, as no byte is checked.
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t c = length == 1 ? lead : lead & (0x3F >> (length - 1));
        for (std::size_t i = 1; i < length; ++i) c = c << 6 | (text[at + i] & 0x3F);
        at += length;
        if (c == '\r') {
            column = 0;
        } else if (c == '\n') {
            screen.emplace_back();
            column = 0;
        } else {
            std::u32string& line = screen.back();
            // column is at most the line's length, so this adds one place at the end; after a
            // carriage return the old characters stay until they are overwritten.
            if (line.size() <= column) line.resize(column + 1, U' ');
            line[column++] = c;
        }
    }
    std::vector<std::string> lines;
    for (std::u32string& line : screen) {
        // On a line of blanks nothing is found, npos + 1 is 0 and the whole line goes.
        line.erase(line.find_last_not_of(U' ') + 1);
        std::string utf8;
        for (char32_t c : line) {
            if (c < 0x80) {
                utf8 += static_cast<char>(c);
            } else {  // two bytes are enough for the Cyrillic letters used here
                utf8 += static_cast<char>(0xC0 | c >> 6);
                utf8 += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
        lines.push_back(utf8);
    }
    return lines;
}

}  // namespace

TEST(ProgressLine, WithSpacesTheConsoleShowsOnlyTheLatestBar) {
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* err = open_memstream(&text, &size);
    std::chrono::steady_clock::time_point now{};
    {
        TProgressLine progress(err, TRedraw::Spaces, [&now] { return now; });
        const auto update = [&](int position, const std::string& percent) {
            // The three updates come at 1, 2 and 3 s, and the expected text counts 0:02 from the
            // first of them.
            now += std::chrono::seconds(1);
            progress.Update(position, 40, percent);
        };
        update(10, "25,0% запись");
        progress.Hide();  // a note between, as the view writes one
        WriteText(err, "заметка\n");
        progress.Show();
        update(30, "75%");  // shorter than the line it replaces
        update(40, "все");
        progress.Finish();
    }
    std::fclose(err);
    const std::string written(text, size);
    std::free(text);
    EXPECT_EQ(written.find('\033'), std::string::npos);
    // The note, the last bar with all 40 places filled, and the empty line opened by the newline
    // after it. A character left over from the longer first text would show behind the bar.
    const std::vector<std::string> expected = {
        "заметка", "[########################################] все, elapsed 0:02, about 0:00 left",
        ""};
    EXPECT_EQ(ConsoleScreen(written), expected) << written;
}
