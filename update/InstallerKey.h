#pragma once

// The maker's installer-signing public key (PEM), built in from the file the
// build's SNIFFER_UPDATE_PUBLIC_KEY option names; empty without one, and then
// no downloaded installer ever passes the authenticity check.
namespace installer_key {
extern const char kPublicKeyPem[];
}
