#pragma once

#include <string>

// Turns a port name as the programs use it ("\\.\\COM7", or plain "COM7") into
// the path of the device file: with SNIFFER_PORT_DIR set, "$SNIFFER_PORT_DIR/COM7"
// (a symlink to a tty or a pseudo-terminal); otherwise "/dev/ttyACM7", the
// device's USB serial port. An absolute path is taken as it is. Anything else
// gives an empty text (no such port).
std::string ResolvePortPath(const std::string& name);
