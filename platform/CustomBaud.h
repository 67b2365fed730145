#pragma once

// Sets any baud rate (such as 1,024,000) on an open tty with the kernel's
// termios2/BOTHER call, which the C library's speed functions refuse. Lives in
// its own source because <asm/termbits.h> cannot be included beside <termios.h>.
// Returns false with errno set when the driver refuses.
bool SetCustomBaud(int fd, int baud);
