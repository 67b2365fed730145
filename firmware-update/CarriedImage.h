#pragma once

#include "Data.h"

// The carried image's bytes, copied into a new buffer; `size` gets the image
// size from its header. Every start of the write sequence takes a fresh copy.
DataPtr LoadFirmwareImage(int& size);

// Environment variable that lets a build carrying the generated test image
// write it to a device (value "1"). The tests and runs against the simulated
// device set it; a real device would be left without working firmware.
constexpr char kAllowTestFirmwareVariable[] = "SNIFFER_ALLOW_TEST_FIRMWARE";

// False only when the carried image is the test image and the variable above
// does not allow writing it.
bool MayWriteCarriedImage();

// The box text when MayWriteCarriedImage() refuses.
extern const char kTestImageRefusal[];
