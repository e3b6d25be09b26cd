/*
 * Checks the JSON events of a run and the tab-separated lines of the device list. Both are
 * compared as whole texts, so the order of keys, the spacing and the number format count too.
 */
#include <gtest/gtest.h>

#include <clocale>

#include "front/DeviceList.h"
#include "runs/JsonEvents.h"

using namespace nalvik;
using namespace nalvik::cli;
using namespace nalvik::front;

TEST(JsonEvents, TextsAreValidJsonStrings) {
    // In the row with two D0 bytes the first begins a letter that the next byte does not continue,
    // so it alone is replaced and the pair after it stays.
    const struct {
        std::string Text, Json;
    } cases[] = {
        {"plain", "\"plain\""},
        {"say \"OK\"", "\"say \\\"OK\\\"\""},
        {"C:\\path", "\"C:\\\\path\""},
        {"line\nnext\ttab\x01", "\"line\\u000anext\\u0009tab\\u0001\""},
        {"Проверка", "\"Проверка\""},
        {"\xF0\x9F\x94\xA7 \xE2\x82\xAC", "\"\xF0\x9F\x94\xA7 \xE2\x82\xAC\""},
        // Bytes that are not UTF-8: each one replaced, what follows kept.
        {"/tmp/\xFF\xFE.hex", "\"/tmp/\\ufffd\\ufffd.hex\""},
        {"cut \xD0", "\"cut \\ufffd\""},
        {"\xD0\xD0\x9F", "\"\\ufffd\xD0\x9F\""},
        {"stray \x9F", "\"stray \\ufffd\""},
        {"overlong \xC0\xAF", "\"overlong \\ufffd\\ufffd\""},
        {"surrogate \xED\xA0\x80", "\"surrogate \\ufffd\\ufffd\\ufffd\""},
        {"beyond \xF4\x90\x80\x80", "\"beyond \\ufffd\\ufffd\\ufffd\\ufffd\""},
    };
    for (const auto& c : cases) EXPECT_EQ(JsonString(c.Text), c.Json);
    EXPECT_EQ(TextEvent("question", "ok?"), R"({"event":"question","text":"ok?"})");
    EXPECT_EQ(EndEvent(2), R"({"event":"end","exit":2})");
}

TEST(JsonEvents, ProgressNamesPassAndAddressWithAPointWhateverTheLocale) {
    // A locale with a decimal comma, where one is installed, must not reach the JSON numbers.
    std::setlocale(LC_NUMERIC, "ru_RU.UTF-8");
    // Two passes of 61056 bytes each, counted as one. Position 488 lies in the write pass at 4352
    // + 488 = 4840; 8 past the middle is the verify pass at 4352 + 8 = 4360.
    const int max = 122112;
    const struct {
        int Position;
        std::string Json;
    } cases[] = {
        {0, R"({"event":"progress","pass":"write","address":4352,"percent":0.0})"},
        {488, R"({"event":"progress","pass":"write","address":4840,"percent":0.4})"},
        {max / 2 - 8, R"({"event":"progress","pass":"write","address":65400,"percent":50.0})"},
        {max / 2 + 8, R"({"event":"progress","pass":"verify","address":4360,"percent":50.0})"},
        {max, R"({"event":"progress","pass":"verify","address":65408,"percent":100.0})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProgressEvent(ProgramRunPlace(c.Position, max), c.Position, max), c.Json);
    // The locale belongs to the whole process, so later tests would see it.
    std::setlocale(LC_NUMERIC, "C");
}

TEST(DeviceList, LinesAndTheCountOfAdapters) {
    const std::string adapter = "Tavrin USB adapter";
    const std::vector<TListedDevice> devices = {
        {"ftdi", {adapter, "A1", "USB device 001/004"}},
        {"ftdi", {"", "", "USB device 001/009", true}},
        {"tty", {adapter, "A1", "/dev/ttyUSB0"}},  // the same chip through the kernel driver
        {"tty", {"Other", "", "/dev/ttyACM0"}},
    };
    EXPECT_EQ(DeviceLine(devices[0]), "ftdi\tTavrin USB adapter\tA1\tUSB device 001/004");
    EXPECT_EQ(DeviceLine(devices[1]), "ftdi\t-\t-\tUSB device 001/009");
    // Two rows carry the serial number A1 and count as one adapter; the B2 added below makes it
    // two.
    EXPECT_EQ(AdapterCount(devices, adapter), 1u);
    EXPECT_TRUE(SomeDeviceUnreadable(devices));

    auto two = devices;
    two.push_back({"tty", {adapter, "B2", "/dev/ttyUSB1"}});
    EXPECT_EQ(AdapterCount(two, adapter), 2u);
    EXPECT_FALSE(SomeDeviceUnreadable({devices[0], devices[2]}));
    // Empty texts alone do not make a device unreadable; the flag in the second row above does,
    // and here it is not set.
    EXPECT_FALSE(SomeDeviceUnreadable({{"com", {"", "", "COM7"}}}))
        << "a COM port whose description the system does not know";
}
