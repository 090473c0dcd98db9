// The program's entry: what wWinMain is on Windows.
#include "app/GameMain.h"
#include "platform/Process.h"

int main(int argc, char** argv) {
    platform::SetCommandLineFromArgs(argc, argv);
    return GameMain();
}
