// The choice of the adapter among the devices in reach, against a fake sysfs tree whose serial
// devices lead to nalvik-sim's pseudo-terminals.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/Commands.h"
#include "link/AdapterDescription.h"
#include "link/driver/TtyBackend.h"
#include "tests/driver/FakeSysfs.h"
#include "tests/support/ChildProcess.h"

using namespace nalvik;
using namespace nalvik::cli;
using namespace nalvik::test;
using namespace std::chrono_literals;

namespace {

// A simulated adapter on a pseudo-terminal, for as long as the test needs it.
struct TSimulatedAdapter {
    // Waits up to 10 seconds for the first line of output, which is the path of the
    // pseudo-terminal, and keeps it without its newline as Port.
    explicit TSimulatedAdapter(const std::vector<std::string>& options = {})
        : Process(NALVIK_SIM, options) {
        EXPECT_TRUE(Process.WaitForOutput("\n", 10s)) << Process.Err;
        Port = Process.Out.substr(0, Process.Out.find('\n'));
    }
    TChildProcess Process;
    std::string Port;
};

// Runs a command with stdout and stderr in files; its exit status, and what each held.
struct TRun {
    int Status;
    std::string Out, Err;
};

// Gives the command a console view over two temporary files and reads them back afterwards, so a
// test can check stdout and stderr apart from each other.
template <class F>
TRun RunCommand(F command) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    TRun run{};
    {
        TConsoleView view(stdin, out, err, TRedraw::None);
        run.Status = command(view);
    }
    // Reads from the start to the end of the file and closes it, which also deletes a file made by
    // tmpfile. The character is held as an int so that EOF differs from every byte value.
    auto read = [](std::FILE* f) {
        std::rewind(f);
        std::string text;
        for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
        std::fclose(f);
        return text;
    };
    run.Out = read(out);
    run.Err = read(err);
    return run;
}

class AdapterChoice : public ::testing::Test {
protected:
    // The tty row of the backend table, looking through the fake tree.
    TBackendChoice Choice() const {
        // The lambdas below copy the roots, because they are called after this function has
        // returned.
        const TDeviceRoots roots = Tree.Roots();
        TBackendChoice choice;
        // Assigning the whole table leaves this one row, so devices plugged into the machine that
        // runs the tests play no part.
        choice.Hardware = {{"tty", "among the serial devices",
                            TOpenBy::Description | TOpenBy::Serial | TOpenBy::Path, true,
                            [roots] { return ListTtys(roots); },
                            [roots](const TDeviceAddress& a) { return OpenTty(a, roots); }}};
        return choice;
    }
    // Adds a serial device that carries the adapter's description and leads to the given port;
    // only name, port and serial number differ between adapters.
    void Plug(const std::string& name, const std::string& port, const std::string& serial) {
        Tree.AddUsbTty(name, AdapterDescription, TtyKind::UsbSerial, port, serial);
    }

    TFakeSysfs Tree;
};

}  // namespace

TEST_F(AdapterChoice, ListShowsTheAdapterOnItsSerialDevice) {
    TSimulatedAdapter adapter;
    Plug("ttyUSB0", adapter.Port, "FT00A1");
    const TRun run = RunCommand([&](TConsoleView& view) { return RunList(Choice(), view); });
    EXPECT_EQ(run.Status, ExitCompleted);
    // The list on stdout is one line of tab-separated fields for a device; the advice on which one
    // a command takes goes to stderr.
    EXPECT_EQ(run.Out, "tty\tTavrin USB adapter\tFT00A1\t" + Tree.Dev("ttyUSB0").string() + "\n");
    EXPECT_NE(run.Err.find("a command without --serial or --port takes: tty\tTavrin USB "
                           "adapter\tFT00A1"),
              std::string::npos)
        << run.Err;

    // With an empty table the list is empty too, yet the command counts as completed and only
    // stderr says that nothing was found.
    const TRun none = RunCommand([](TConsoleView& view) {
        TBackendChoice empty;
        empty.Hardware = {};
        return RunList(empty, view);
    });
    EXPECT_EQ(none.Status, ExitCompleted);
    EXPECT_EQ(none.Out, "");
    EXPECT_NE(none.Err.find("no adapter found"), std::string::npos) << none.Err;
}

TEST_F(AdapterChoice, ListOfSerialDevicesWithoutTheAdapterSaysHowToNameOne) {
    // The description is not the adapter's, so the device is listed but not offered as the one a
    // command would take.
    Tree.AddUsbTty("ttyUSB3", "Other USB serial", TtyKind::UsbSerial, "/dev/null", "X9");
    const TRun run = RunCommand([&](TConsoleView& view) { return RunList(Choice(), view); });
    EXPECT_EQ(run.Status, ExitCompleted);
    EXPECT_EQ(run.Out, "tty\tOther USB serial\tX9\t" + Tree.Dev("ttyUSB3").string() + "\n");
    EXPECT_EQ(run.Err.find("takes:"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("none of these is the adapter \"Tavrin USB adapter\""),
              std::string::npos)
        << run.Err;
    EXPECT_NE(run.Err.find("--port /dev/ttyUSB0"), std::string::npos) << run.Err;
    EXPECT_EQ(run.Err.find("udev"), std::string::npos) << "nothing was unreadable: " << run.Err;
}

TEST_F(AdapterChoice, SeveralAdaptersAreRefusedAndASerialNumberChoosesOne) {
    // The second simulator has board 14, which lets the query below show which of the two
    // answered.
    TSimulatedAdapter first, second({"--board", "14"});
    Plug("ttyUSB0", first.Port, "FT00A1");
    Plug("ttyUSB1", second.Port, "FT00B2");

    // Two devices match and no serial number is set, so the command must stop with a usage error
    // that names both.
    const TRun refused = RunCommand([&](TConsoleView& view) { return RunQuery(Choice(), view); });
    EXPECT_EQ(refused.Status, ExitUsage);
    EXPECT_EQ(refused.Out, "") << "nothing was asked of either module";
    EXPECT_NE(refused.Err.find("several adapters"), std::string::npos) << refused.Err;
    EXPECT_NE(refused.Err.find("FT00A1"), std::string::npos);
    EXPECT_NE(refused.Err.find("FT00B2"), std::string::npos);
    const TRun listed = RunCommand([&](TConsoleView& view) { return RunList(Choice(), view); });
    EXPECT_NE(listed.Err.find("refuses to guess"), std::string::npos) << listed.Err;

    auto chosen = Choice();
    chosen.Serial = "FT00B2";
    const TRun query = RunCommand([&](TConsoleView& view) { return RunQuery(chosen, view); });
    EXPECT_EQ(query.Status, ExitCompleted) << query.Err;
    EXPECT_NE(query.Out.find("PCB: V14"), std::string::npos) << "the second one: " << query.Out;

    // Adapters are present but none has this serial number: that is a usage error, unlike the
    // empty table further down, which gives ExitNoAdapter even though a serial number is set there
    // too.
    auto unknown = Choice();
    unknown.Serial = "FT00C3";
    const TRun missing = RunCommand([&](TConsoleView& view) { return RunQuery(unknown, view); });
    EXPECT_EQ(missing.Status, ExitUsage);
    EXPECT_NE(missing.Err.find("no adapter has the serial number \"FT00C3\""), std::string::npos)
        << missing.Err;

    TBackendChoice unplugged;
    unplugged.Hardware = {};
    unplugged.Serial = "NOPE";
    const TRun none = RunCommand([&](TConsoleView& view) { return RunQuery(unplugged, view); });
    EXPECT_EQ(none.Status, ExitNoAdapter) << "none is plugged in: " << none.Err;
    EXPECT_NE(none.Err.find("no adapter is plugged in"), std::string::npos) << none.Err;
}
