#include "log/Logger.h"

#include <algorithm>
#include <utility>

#include "platform/LocalTime.h"

namespace nalvik {

namespace {

// A bus message repeats a record's when sender, receiver, command and first data byte agree.
bool SameBusMessage(const TLanMsg& a, const TLanMsg& b) {
    return a.Src == b.Src && a.Dst == b.Dst && a.Cmd == b.Cmd &&
           a.FirstDataByte() == b.FirstDataByte();
}

}  // namespace

TLogger::TLogger(std::int32_t capacity, Clock clock)
    : Capacity(capacity), Now(clock ? std::move(clock) : Clock(&TimeOfDayFraction)) {
    Entries.reserve(std::max<std::int32_t>(Capacity, 0));
    View.reserve(std::max<std::int32_t>(Capacity, 0));
}

TLogger::~TLogger() {
    Entries.clear();
    View.clear();
    Filters.clear();
}

// ---- public operations: lock, change, unlock, notify ----

void TLogger::AddMessage(const TLanMsg& message) {
    Locked([&](TNotices& notices) { AddUnlocked(message, {}, notices); });
}

void TLogger::AddRecord(const TLogData& record) {
    Locked([&](TNotices& notices) { AddUnlocked(record.Message, record.Text, notices); });
}

void TLogger::AddText(std::string_view text, std::uint8_t code) {
    TLogData event;  // every field 0
    event.Message.Src = 0;
    event.Message.Cmd = code;
    event.SetText(text);
    AddOrFold(event);
}

void TLogger::AddOrFold(const TLanMsg& message) {
    Locked([&](TNotices& notices) {
        const bool equal = !Entries.empty() && SameBusMessage(Entries.back().Message, message);
        FoldOrAddUnlocked(equal, message, {}, notices);
    });
}

void TLogger::AddOrFold(const TLogData& record) {
    Locked([&](TNotices& notices) {
        // Compared as it would be stored: cut to MaxLogTextChars characters.
        const bool equal =
            !Entries.empty() && Utf8Prefix(record.Text, MaxLogTextChars) == Entries.back().Text;
        FoldOrAddUnlocked(equal, record.Message, record.Text, notices);
    });
}

void TLogger::Clear() {
    Locked([&](TNotices& notices) { ClearUnlocked(notices); });
}

void TLogger::RebuildView() {
    Locked([&](TNotices& notices) { RebuildViewUnlocked(notices); });
}

bool TLogger::IsVisible(const TLanMsg& message) const {
    std::lock_guard<std::mutex> guard(Lock);
    return IsVisibleUnlocked(message);
}

void TLogger::BeginUpdate() {
    std::lock_guard<std::mutex> guard(Lock);
    BeginUpdateUnlocked();
}

void TLogger::EndUpdate() {
    Locked([&](TNotices& notices) { EndUpdateUnlocked(notices); });
}

std::size_t TLogger::RecordCount() const {
    std::lock_guard<std::mutex> guard(Lock);
    return Entries.size();
}

TLogData TLogger::Record(std::size_t index) const {
    std::lock_guard<std::mutex> guard(Lock);
    return Entries.at(index);
}

std::optional<TLogData> TLogger::LastRecord() const {
    std::lock_guard<std::mutex> guard(Lock);
    if (Entries.empty()) return std::nullopt;
    return Entries.back();
}

std::vector<std::int32_t> TLogger::ViewPositions() const {
    std::lock_guard<std::mutex> guard(Lock);
    return View;
}

std::int32_t TLogger::GetNextId() const {
    std::lock_guard<std::mutex> guard(Lock);
    return NextId;
}

std::int32_t TLogger::GetUpdateCount() const {
    std::lock_guard<std::mutex> guard(Lock);
    return UpdateCount;
}

// Outside the lock: each notification is tested for presence just before its call.
void TLogger::Notify(const TNotices& notices) {
    for (std::size_t i = 0; i < notices.Count; ++i) {
        switch (notices.Kinds[i]) {
            case TNotice::Change:
                if (OnChange) OnChange(*this);
                break;
            case TNotice::Add:
                if (OnAdd) OnAdd(*this);
                break;
            case TNotice::Record:
                if (OnRecord) OnRecord(notices.Record);
                break;
        }
    }
}

// ---- the operations themselves, called with the lock held ----

void TLogger::AddUnlocked(const TLanMsg& message, std::string_view text, TNotices& notices) {
    TLogData record;
    record.Message.AssignFrom(message);  // the data bytes past DataLen stay 0
    record.SetText(text);
    record.Time = Now();
    ++NextId;
    record.Id = NextId;
    if (Capacity > 0 && static_cast<std::int64_t>(Entries.size()) == Capacity) {
        ClearUnlocked(notices);  // the record keeps the number it received
    }
    Entries.push_back(std::move(record));
    NoteRecord(Entries.back(), notices);
    if (IsVisibleUnlocked(message)) {  // the message given, not the record, is judged
        View.push_back(static_cast<std::int32_t>(Entries.size() - 1));
        notices.Push(TNotice::Add);
    }
}

void TLogger::FoldOrAddUnlocked(bool equalsLast, const TLanMsg& message, std::string_view text,
                                TNotices& notices) {
    if (!equalsLast) {
        AddUnlocked(message, text, notices);
        return;
    }
    TLogData& last = Entries.back();
    last.Time = Now();  // fold: Id, the other fields, NextId and View stay
    NoteRecord(last, notices);
    notices.Push(TNotice::Add);  // whether or not the last record is in view
}

void TLogger::ClearUnlocked(TNotices& notices) {
    BeginUpdateUnlocked();
    Entries.clear();  // keeps the reserved room
    Entries.reserve(std::max<std::int32_t>(Capacity, 0));
    NextId = 0;
    RebuildViewUnlocked(notices);  // nested: notifies nothing itself
    EndUpdateUnlocked(notices);
}

void TLogger::RebuildViewUnlocked(TNotices& notices) {
    BeginUpdateUnlocked();
    View.clear();  // keeps the reserved room
    for (std::size_t i = 0; i < Entries.size(); ++i) {
        if (IsVisibleUnlocked(Entries[i].Message)) View.push_back(static_cast<std::int32_t>(i));
    }
    EndUpdateUnlocked(notices);
}

bool TLogger::IsVisibleUnlocked(const TLanMsg& message) const {
    for (const auto& filter : Filters) {
        if (filter && !filter->Passes(message)) return InvertFilters;
    }
    return !InvertFilters;
}

void TLogger::BeginUpdateUnlocked() {
    ++UpdateCount;
}

void TLogger::EndUpdateUnlocked(TNotices& notices) {
    if (UpdateCount > 0) --UpdateCount;
    if (UpdateCount == 0) notices.Push(TNotice::Change);
}

void TLogger::NoteRecord(const TLogData& record, TNotices& notices) const {
    if (!OnRecord) return;  // no copy when nobody watches
    notices.Record = record;
    notices.Push(TNotice::Record);
}

}  // namespace nalvik
