// The Windows GUI entry. The application object is the platform's and exists
// before the program's entry runs, as in the VCL; the entry's arguments are
// not used (the program has no command-line options).
#include "app/Project.h"
#include "vcl/Forms.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    TApplication application;  // becomes the global Application
    return QuorvelMain();
}
