// The notification-area services on the real shell, and what the form
// backend needs from them: translating our record to shell32's, and putting
// the icons back after the shell has restarted.
#pragma once

#include "platform/shell.h"

#include <windows.h>
#include <shellapi.h>

namespace qv::win32 {

// shell32's record for our ANSI record: the fields uFlags names are copied,
// the others left zero, and cbSize is the original (version 1) size, which is
// 88 bytes on 32-bit Windows. The tip is cut to fit and always ends in a zero.
::NOTIFYICONDATAA ToNativeNotifyIcon(const qv::NOTIFYICONDATAA& data);

// The shell broadcasts this registered message ("TaskbarCreated") to every
// top-level window when its taskbar comes up again after a restart; icons it
// had are gone by then.
UINT TaskbarCreatedMessage();

// Adds again every icon of `window` that was added and not deleted since;
// the window's procedure calls it on TaskbarCreated. Returns how many the
// shell took.
int RestoreNotifyIcons(::HWND window);

}  // namespace qv::win32
