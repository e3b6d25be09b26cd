// The Windows build carries no PostgreSQL client (no libpq is built for it here): the shared
// server is never reached, and every call says why.
#include "records/ServerLink.h"

namespace nalvik::records {

namespace {

constexpr const char* NoClient =
    "this build of the program has no PostgreSQL client; the jobs stay on this station";

}  // namespace

bool ServerClientBuilt() {
    return false;
}

std::string ServerNameProblem(const std::string&) {
    return {};
}

TServerLink::TServerLink(std::string server) : Server(std::move(server)) {}

TServerLink::~TServerLink() = default;

bool TServerLink::Connect(std::string& whyNot) {
    whyNot = NoClient;
    return false;
}

bool TServerLink::InitSchema(std::string& whyNot) {
    whyNot = NoClient;
    return false;
}

bool TServerLink::Put(const TJob&, std::string& whyNot) {
    whyNot = NoClient;
    return false;
}

bool TServerLink::SchemaReady(std::string& whyNot) {
    whyNot = NoClient;
    return false;
}

std::optional<std::vector<TJob>> TServerLink::Find(const TJobFilter&, std::string& whyNot) {
    whyNot = NoClient;
    return std::nullopt;
}

std::optional<std::map<TJobOutcome, int>> TServerLink::Count(const TJobFilter&,
                                                             std::string& whyNot) {
    whyNot = NoClient;
    return std::nullopt;
}

}  // namespace nalvik::records
