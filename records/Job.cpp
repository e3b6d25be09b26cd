/*
 * Turns outcomes and module states into the names the records keep and back, and makes job
 * identifiers. Each table is indexed by the enum's value, so its order must follow the
 * declaration.
 */
#include "records/Job.h"

#include <array>
#include <cstdio>
#include <random>

namespace nalvik::records {

namespace {

// Stored in the database: the store's SQL spells out 'running' and 'interrupted' itself, and a
// renamed outcome would make old rows read as Failed.
constexpr std::array<const char*, 6> OutcomeNames = {"running", "done",    "stopped",
                                                     "failed",  "refused", "interrupted"};
constexpr std::array<const char*, 4> StateNames = {"untouched", "update begun", "committed",
                                                   "unknown"};

// The position found is the enum's value; an unlisted name gives nothing.
template <typename T, std::size_t N>
std::optional<T> Named(const std::array<const char*, N>& names, const std::string& name) {
    for (std::size_t i = 0; i < N; ++i)
        if (name == names[i]) return static_cast<T>(i);
    return std::nullopt;
}

}  // namespace

const char* OutcomeName(TJobOutcome outcome) {
    return OutcomeNames[static_cast<std::size_t>(outcome)];
}

const char* ModuleStateName(TModuleState state) {
    return StateNames[static_cast<std::size_t>(state)];
}

std::optional<TJobOutcome> OutcomeNamed(const std::string& name) {
    return Named<TJobOutcome>(OutcomeNames, name);
}

std::optional<TModuleState> ModuleStateNamed(const std::string& name) {
    return Named<TModuleState>(StateNames, name);
}

std::string NewJobId() {
    std::random_device device;
    std::string id;
    for (int i = 0; i < 4; ++i) {
        char word[9];
        // Zero padding keeps the length fixed: 0x1f becomes "0000001f", so four words make 32
        // digits.
        std::snprintf(word, sizeof word, "%08x", static_cast<unsigned>(device()));
        id += word;
    }
    return id;
}

}  // namespace nalvik::records
