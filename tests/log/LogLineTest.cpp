/*
 * Checks the one-line text that FormatLogRecord makes from a log record. The records are filled in
 * by hand, with no logger involved, so each case picks its own time, number and message. The first
 * test relies on the default English words, the second passes a full set of replacements.
 */
#include <gtest/gtest.h>

#include "log/LogLine.h"
#include "tests/support/MessageBuilder.h"

using namespace nalvik;
using test::Msg;

TEST(LogLine, StatusReportsAndBusMessages) {
    TLogData status;
    // Time is a fraction of a day: 14:03:07.512 is 50587.512 seconds, divided by the 86400 seconds
    // of a day.
    status.Time = (14 * 3600 + 3 * 60 + 7.512) / 86400.0;
    status.Id = 12;
    status.Message.Cmd = 10;
    status.SetText("адаптер обнаружен");
    EXPECT_EQ(FormatLogRecord(status), "14:03:07.512 #12 status 10: адаптер обнаружен");

    TLogData broadcast;
    broadcast.Message.AssignFrom(Msg(2, 0, 7, {0x01, 0xAB}));
    broadcast.Id = 13;
    broadcast.Message.Data[2] = 0x77;  // beyond DataLen: not shown
    EXPECT_EQ(FormatLogRecord(broadcast),
              "00:00:00.000 #13 Main module (2) -> all (0) cmd 7 data 01 AB");

    TLogData request;
    request.Message.AssignFrom(Msg(3, 1, 1, {}, true));
    // This lies 8.64 microseconds before midnight, so plain rounding to milliseconds would print
    // 24:00:00.000.
    request.Time = 0.9999999999;  // rounds up to midnight: kept on the same day
    request.Id = 14;
    EXPECT_EQ(FormatLogRecord(request), "23:59:59.999 #14 GSM (3) -> PC (1) cmd 1 wants-reply");

    request.Message.ReplyWanted = 0;
    request.Message.IsReply = 1;
    EXPECT_EQ(FormatLogRecord(request), "23:59:59.999 #14 GSM (3) -> PC (1) cmd 1 reply");
}

TEST(LogLine, TheWordsGivenReplaceEveryEnglishWord) {
    const TLogLineWords words{.All = "все",
                              .Status = "состояние",
                              .Command = "команда",
                              .Reply = "ответ",
                              .WantsReply = "ждёт-ответа",
                              .Data = "данные"};
    TLogData status;
    status.Message.Cmd = 2;
    status.SetText("адаптер не найден");
    EXPECT_EQ(FormatLogRecord(status, words), "00:00:00.000 #0 состояние 2: адаптер не найден");

    TLogData message;
    message.Message.AssignFrom(Msg(2, 0, 7, {0x01}, true));
    // Both flags are set to pin their order, reply before wants-reply. The node name is not one of
    // the words, so it stays as it was.
    message.Message.IsReply = 1;
    EXPECT_EQ(FormatLogRecord(message, words),
              "00:00:00.000 #0 Main module (2) -> все (0) команда 7 ответ ждёт-ответа данные 01");
}
