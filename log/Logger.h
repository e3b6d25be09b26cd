// TLogger: the bounded, filterable in-memory event log of the adapter connection.
//
// Records accumulate up to Capacity; the addition that finds the log full empties it and becomes
// its only record. View lists the positions of the records that the filters let through.
//
// Threads: the log is entered from the receive thread (AddText) and the user-interface thread
// (AddMessage, AddText). One mutex is held around each public operation, so operations never
// interleave on the lists. Notifications (OnChange, OnAdd, OnRecord) are called on the thread
// that caused them, after the operation's change is complete and the mutex is released: a
// notification may therefore call back into the log (read the last record, even add to it)
// without deadlock, and sees the log as the operation left it or later. What an operation has to
// notify is collected while locked and called afterwards, in this order (the
// OnChange of a full log's Clear before the OnAdd of the record that found it full). Two threads'
// notifications may run at the same time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "log/LogData.h"
#include "log/LogFilter.h"
#include "messages/BusMessage.h"

namespace nalvik {

class TLogger {
public:
    using Notification = std::function<void(TLogger&)>;
    using RecordObserver = std::function<void(const TLogData&)>;
    using Clock = std::function<double()>;  // local time of day as a fraction of a day

    // Room for capacity records and capacity view positions is reserved here, once. The clock
    // stamps records: empty means the local time of day (TimeOfDayFraction); tests give their own.
    explicit TLogger(std::int32_t capacity, Clock clock = {});
    // Frees the records, the view and the filters; calls no notification.
    ~TLogger();
    TLogger(const TLogger&) = delete;
    TLogger& operator=(const TLogger&) = delete;

    // Appends a new record of a bus message, without text; never folds. The filters judge the
    // message given, not the record.
    void AddMessage(const TLanMsg& message);
    // Appends a new record with the record's message and text (cut to MaxLogTextChars
    // characters), numbered and stamped anew; never folds.
    void AddRecord(const TLogData& record);
    // Records a text event: Src 0, Cmd = code, the first 255 characters of text; folds.
    void AddText(std::string_view text, std::uint8_t code);
    // Appends like AddMessage unless the message equals the last record's by Src, Dst, Cmd and
    // first data byte; then only refreshes the last record's Time and calls OnAdd.
    void AddOrFold(const TLanMsg& message);
    // Appends like AddRecord unless the record's text equals the last record's; then folds alike.
    void AddOrFold(const TLogData& record);
    // Frees all records, restarts the numbering and rebuilds the view.
    void Clear();
    // Recomputes View from the records and Filters.
    void RebuildView();
    // Whether the filters let the message into the view.
    bool IsVisible(const TLanMsg& message) const;
    // Bracket a change; OnChange is called when the outermost bracket closes. An EndUpdate
    // without a matching BeginUpdate calls OnChange as well.
    void BeginUpdate();
    void EndUpdate();

    // Read accessors, each a consistent copy taken under the lock.
    std::size_t RecordCount() const;
    TLogData Record(std::size_t index) const;  // std::out_of_range past the last record
    std::optional<TLogData> LastRecord() const;
    std::vector<std::int32_t> ViewPositions() const;  // positions into the records, ascending
    std::int32_t GetNextId() const;                   // number given to the last record
    std::int32_t GetUpdateCount() const;
    std::int32_t GetCapacity() const { return Capacity; }

    // Set directly by the owner, while no other thread uses the log (at set-up): the filters
    // (owned by the log, evaluated in order; a changed list takes effect for the view on the
    // next RebuildView), the inversion of their verdict and the notifications, each tested for
    // presence before it is called.
    std::vector<std::unique_ptr<TLogFilter>> Filters;
    bool InvertFilters = false;
    Notification OnChange;  // UpdateCount returned to 0
    Notification OnAdd;     // a record entered the view, or the last record was refreshed
    // A live monitor's observer: a copy of each record appended (whether or not in view) or
    // folded (with its new Time).
    RecordObserver OnRecord;

private:
    // What one operation has to notify, collected under the lock and called after it.
    enum class TNotice { Change, Add, Record };
    struct TNotices {
        std::array<TNotice, 4> Kinds{};
        std::size_t Count = 0;
        TLogData Record;  // for TNotice::Record (one at most per operation)
        void Push(TNotice kind) { Kinds[Count++] = kind; }
    };
    void Notify(const TNotices& notices);
    // Makes a change under the lock, then calls what it has to notify.
    template <typename Change>
    void Locked(Change change) {
        TNotices notices;
        {
            std::lock_guard<std::mutex> guard(Lock);
            change(notices);
        }
        Notify(notices);
    }

    // The operations without the lock, for use inside one another.
    void AddUnlocked(const TLanMsg& message, std::string_view text, TNotices& notices);
    // Refreshes the last record when equalsLast, else appends.
    void FoldOrAddUnlocked(bool equalsLast, const TLanMsg& message, std::string_view text,
                           TNotices& notices);
    void ClearUnlocked(TNotices& notices);
    void RebuildViewUnlocked(TNotices& notices);
    bool IsVisibleUnlocked(const TLanMsg& message) const;
    void BeginUpdateUnlocked();
    void EndUpdateUnlocked(TNotices& notices);
    void NoteRecord(const TLogData& record, TNotices& notices) const;

    mutable std::mutex Lock;
    std::vector<TLogData> Entries;   // oldest first; never more than Capacity
    std::vector<std::int32_t> View;  // positions in Entries of the records in view, ascending
    std::int32_t NextId = 0;
    std::int32_t UpdateCount = 0;
    const std::int32_t Capacity;
    const Clock Now;
};

}  // namespace nalvik
