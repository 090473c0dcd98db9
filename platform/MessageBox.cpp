/*
 * Records each message box, writes it to standard error and lets an installed presenter supply the
 * answer; without one the answer is IDOK.
 */
#include "platform/MessageBox.h"

#include <cstdio>
#include <mutex>

namespace platform {

namespace {
// The crash message is shown from a second thread, so the record is locked.
std::mutex g_mutex;
std::vector<MessageBoxRecord> g_records;
MessageBoxPresenter g_presenter;
} // namespace

int ShowMessageBox(const std::string& text, const std::string& caption, uint32_t style) {
    MessageBoxRecord record{text, caption, style};
    MessageBoxPresenter presenter;
    {
        std::lock_guard lock(g_mutex);
        g_records.push_back(record);
        // The presenter is copied and called after the lock is released, so it may show another
        // box or replace itself without deadlock, and a slow one does not hold up other threads.
        presenter = g_presenter;
    }
    std::fprintf(stderr, "message box: %s: %s\n", caption.c_str(), text.c_str());
    return presenter ? presenter(record) : IDOK;
}

void SetMessageBoxPresenter(MessageBoxPresenter presenter) {
    std::lock_guard lock(g_mutex);
    g_presenter = std::move(presenter);
}

std::vector<MessageBoxRecord> RecordedMessageBoxes() {
    std::lock_guard lock(g_mutex);
    return g_records;
}

void ClearRecordedMessageBoxes() {
    std::lock_guard lock(g_mutex);
    g_records.clear();
}

} // namespace platform
