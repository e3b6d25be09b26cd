#include <gtest/gtest.h>

#include "log/LogLine.h"

using namespace nalvik;

TEST(LogLine, StatusReportsAndBusMessages) {
    TLogData status;
    status.Time = (14 * 3600 + 3 * 60 + 7.512) / 86400.0;
    status.Id = 12;
    status.Cmd = 10;
    status.SetText("адаптер обнаружен");
    EXPECT_EQ(FormatLogRecord(status), "14:03:07.512 #12 status 10: адаптер обнаружен");

    TLogData broadcast;
    broadcast.Id = 13;
    broadcast.Src = 2;
    broadcast.Cmd = 7;
    broadcast.DataLen = 2;
    broadcast.Data[0] = 0x01;
    broadcast.Data[1] = 0xAB;
    broadcast.Data[2] = 0x77;  // beyond DataLen: not shown
    EXPECT_EQ(FormatLogRecord(broadcast),
              "00:00:00.000 #13 Главный модуль (2) -> all (0) cmd 7 data 01 AB");

    TLogData request;
    request.Time = 0.9999999999;  // rounds up to midnight: kept on the same day
    request.Id = 14;
    request.Src = 3;
    request.Dst = 1;
    request.Cmd = 1;
    request.ReplyWanted = 1;
    EXPECT_EQ(FormatLogRecord(request), "23:59:59.999 #14 GSM (3) -> PC (1) cmd 1 wants-reply");

    request.ReplyWanted = 0;
    request.IsReply = 1;
    EXPECT_EQ(FormatLogRecord(request), "23:59:59.999 #14 GSM (3) -> PC (1) cmd 1 reply");
}
