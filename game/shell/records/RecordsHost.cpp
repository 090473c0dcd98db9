/*
 * Keeps the host that the saved records ask, falling back to a static one that has no book.
 */
#include "game/shell/records/RecordsHost.h"

namespace {

class NoGameHost final : public RecordsHost {
public:
    bool HasBook() const override { return false; }
};

NoGameHost s_defaultHost;
RecordsHost* s_host = nullptr;
} // namespace

RecordsHost& GetRecordsHost() { return s_host ? *s_host : s_defaultHost; }

void SetRecordsHost(RecordsHost* host) { s_host = host; }
