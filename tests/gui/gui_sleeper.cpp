// Stands in for another program (copied under the name SearchUI.exe): it only waits to be ended.
#include <windows.h>

int main() {
    Sleep(INFINITE);
    return 0;
}
