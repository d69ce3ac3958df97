// Forms: the top-level windows of the program. (Minimal for now: the window
// commands only need the main form's window handle.)
#pragma once

#include "platform/wintypes.h"
#include "vcl/System.h"

class TForm : public TObject {
public:
    qv::HWND Handle = nullptr;
};
