/*
 * Defines LoggingBoard's runtime class, derived from Board, which MakeBoard passes to
 * CreateInstance.
 */
#include "tests/game/shell/game/GameTestBoard.h"

namespace gametest {
TOLV_IMPLEMENT_RINSTANCECLASS(LoggingBoard, "LoggingBoard", Board, &CreateNew<LoggingBoard>, nullptr, nullptr)
} // namespace gametest
