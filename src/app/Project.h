// The program's entry, free of any platform: the Windows entry calls it.
#pragma once

// Runs Quorvel: one copy per session, the hidden main form with its tray icon
// and the four dialogs, the message loop until exit. Always returns 0.
int QuorvelMain();
