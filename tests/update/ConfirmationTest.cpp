// A write counts only when the module answers "written": the start marker before any block, each
// block, and the commit before the run may call itself done. Every "not written" is bounded.
#include "tests/update/UpdateFixture.h"

using namespace nalvik;
using namespace nalvik::test;
using namespace nalvik::module;

namespace {

struct TNotWrittenCase {
    const char* Id;
    std::function<bool(const TLanMsg&)> Refused;  // the writes the module answers "not written"
    int Refusals;                                 // answered "not written" this often, then written
    bool Completes;
};

// A failing case is named by its Id, not shown as the bytes of its fields.
void PrintTo(const TNotWrittenCase& c, std::ostream* out) {
    *out << c.Id;
}

const TNotWrittenCase Cases[] = {
    {"StartMarkerTwice", IsStartMarker, 2, true},
    {"StartMarkerForEver", IsStartMarker, 1000, false},
    {"BlockForEver", [](const TLanMsg& m) { return IsBlockWrite(m, 0x2000); }, 1000, false},
    {"CommitTwice", IsCommit, 2, true},
    {"CommitForEver", IsCommit, 1000, false},
};

}  // namespace

class NotWrittenTest : public UpdateFixture,
                       public ::testing::WithParamInterface<TNotWrittenCase> {};

TEST_P(NotWrittenTest, CountsOnlyWhenWrittenAndIsBounded) {
    const auto& c = GetParam();
    int refused = 0;
    bool blockWrittenBeforeMarker = false;
    bool markerConfirmed = false;
    OnRequest([&](const TLanMsg& m) {
        if (m.Cmd == CmdMemoryWrite && m.DataLen == 10 && !IsCommit(m) && !markerConfirmed)
            blockWrittenBeforeMarker = true;
        // A run that never stops asking is cut off here, so that it fails instead of hanging.
        if (c.Refused(m) && refused < c.Refusals && refused < 50) {
            ++refused;
            return sim::TReaction{sim::TReaction::NotDone};
        }
        if (IsStartMarker(m)) markerConfirmed = true;
        return sim::TReaction{};
    });
    Program();

    EXPECT_FALSE(blockWrittenBeforeMarker);
    if (c.Completes) {
        EXPECT_TRUE(Done());
        EXPECT_EQ(refused, c.Refusals);
        EXPECT_EQ(FlashAt(InfoBlockAddress), 0x00);
        return;
    }
    EXPECT_EQ(refused, TFirmwareUpdate::NotWrittenAnswers) << "bounded";
    EXPECT_EQ(View.Log.back(), Stamp(texts::ProgrammingFailed()));
    EXPECT_EQ(Outcome, TRunOutcome::Failed);
    if (markerConfirmed) {
        EXPECT_EQ(FlashAt(InfoBlockAddress), 0xFF) << "never reads as committed";
    } else {
        EXPECT_EQ(Count(CmdMemoryWrite, [](const TLanMsg& m) { return m.DataLen == 10; }), 0)
            << "nothing written without a confirmed start marker";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, NotWrittenTest, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.Id); });
