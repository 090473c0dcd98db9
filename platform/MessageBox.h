#pragma once
// Message boxes. Headless, each box is recorded and written to standard error;
// the window backend installs a presenter that shows it on screen.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

constexpr uint32_t MB_OK = 0x0;
constexpr int IDOK = 1;

struct MessageBoxRecord {
    std::string text;
    std::string caption;
    uint32_t style = MB_OK;
};

// Shows the box and returns the button pressed (IDOK).
int ShowMessageBox(const std::string& text, const std::string& caption, uint32_t style = MB_OK);

using MessageBoxPresenter = std::function<int(const MessageBoxRecord&)>;
void SetMessageBoxPresenter(MessageBoxPresenter presenter);

std::vector<MessageBoxRecord> RecordedMessageBoxes();
void ClearRecordedMessageBoxes();

} // namespace platform
