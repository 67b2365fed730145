/*
 * Turns the simulator's argument list into SimOptions and supplies the usage text.
 * ParseSimCommandLine walks the arguments in order: switches stand alone, and every other option
 * takes the following argument as its value, so later options overwrite earlier ones. --fault
 * values go through ParseFault, which splits them at colons and sets fields of options.faults, or
 * options.buildDate for one fault. Numbers go through ParseInt with explicit ranges, and a final
 * check requires the three COM numbers to differ.
 */
#include "SimCommandLine.h"

#include <cstdlib>
#include <sstream>

namespace {

// Base 0 lets strtol read decimal, 0x hex and leading-zero octal, so "0x26" is 38 and "010" is 8.
// The whole text must be consumed, so "12a" fails. Empty text is rejected first, because strtol
// would return 0 with end at the terminator and pass the check.
bool ParseInt(const std::string& text, long min, long max, long& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 0);  // 0x.. for command codes
    if (*end != '\0' || v < min || v > max) return false;
    out = v;
    return true;
}

// Stores the SimPort value as an int; out stays untouched for an unknown name.
bool ParsePortName(const std::string& text, int& out) {
    if (text == "ask") out = static_cast<int>(SimPort::Ask);
    else if (text == "control") out = static_cast<int>(SimPort::Control);
    else if (text == "fsk") out = static_cast<int>(SimPort::Fsk);
    else return false;
    return true;
}

// getline drops a trailing empty field, so it is added back: "a,b," gives three parts, while ""
// gives none.
std::vector<std::string> Split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, sep)) parts.push_back(part);
    if (!text.empty() && text.back() == sep) parts.push_back("");
    return parts;
}

// Returns false for an unknown fault name, a wrong number of colon-separated parts or a value out
// of range.
bool ParseFault(const std::string& fault, SimOptions& options) {
    SimFaults& f = options.faults;
    const std::vector<std::string> p = Split(fault, ':');
    if (p.empty()) return false;
    const std::string& name = p[0];
    long v = 0;
    // Without a command code the fault applies to every command. With one, the code joins a set,
    // so repeating the option collects several codes, as with no-reply:0x26.
    if (name == "no-reply" || name == "error-status") {
        const bool all = p.size() == 1;
        if (!all && (p.size() != 2 || !ParseInt(p[1], 0, 255, v))) return false;
        if (name == "no-reply") {
            if (all) f.noReplyAll = true;
            else f.noReply.insert(static_cast<std::uint8_t>(v));
        } else {
            if (all) f.errorStatusAll = true;
            else f.errorStatus.insert(static_cast<std::uint8_t>(v));
        }
        return true;
    }
    // Only the last late-reply counts; the delay must be 1..60000 ms.
    if (name == "late-reply") {
        if (p.size() != 2 || !ParseInt(p[1], 1, 60000, v)) return false;
        f.lateReplyMs = static_cast<int>(v);
        return true;
    }
    // The assignment yields true, so these succeed after setting the flag; any extra part falls
    // through to the final false.
    if (name == "garble" && p.size() == 1) return f.garbleReplies = true;
    if (name == "duplicate" && p.size() == 1) return f.duplicateReplies = true;
    // This writes the build date directly, so its order against --build-date matters: whichever
    // comes later wins.
    if (name == "wrong-build-date" && p.size() == 1) {
        options.buildDate = "2023.01.01";
        return true;
    }
    // missing-port accepts any of the three ports; garbage accepts only the two data ports.
    if (name == "missing-port") return p.size() == 2 && ParsePortName(p[1], f.missingPort);
    if (name == "garbage") {
        return p.size() == 2 && ParsePortName(p[1], f.garbagePort) &&
               f.garbagePort != static_cast<int>(SimPort::Control);
    }
    // vanish:PORT:MS takes a time of 0..86400000 ms, which is one day.
    if (name == "vanish") {
        if (p.size() != 3 || !ParsePortName(p[1], f.vanishPort) || !ParseInt(p[2], 0, 86400000, v)) return false;
        f.vanishAfterMs = static_cast<double>(v);
        return true;
    }
    // drop-blocks:MS:COUNT stores a time of 0..86400000 ms and a count of at least one.
    if (name == "drop-blocks") {
        long count = 0;
        if (p.size() != 3 || !ParseInt(p[1], 0, 86400000, v) || !ParseInt(p[2], 1, 1000000, count)) return false;
        f.dropBlocksAfterMs = static_cast<double>(v);
        f.dropBlocks = static_cast<int>(count);
        return true;
    }
    return false;
}

}  // namespace

// The defaults named here are text only; the values actually used come from SimOptions.
std::string SimUsage() {
    return "Usage: sniffer-sim [options]\n"
           "Simulated sniffer device on three pseudo-terminals.\n"
           "  --port-dir DIR         link the ports as DIR/COM<n>; DIR/ready appears once it answers\n"
           "  --ports A,C,F          COM numbers of the ASK data, control and FSK data ports (3,4,5)\n"
           "  --ask-port N, --control-port N, --fsk-port N   the same one by one\n"
           "  --control-number N     number after the control role in Identify (100; >900: dump header)\n"
           "  --build-date TEXT      firmware build date in the device record (2024.08.04)\n"
           "  --serial HEX           serial number, 18 hex digits (000102030405060708)\n"
           "  --boot-loader          start in boot-loader mode (one port, role 0x13)\n"
           "  --stop-reply           answer StopCapture with success (by default: no reply)\n"
           "  --transcript FILE      write every command frame and reply as JSON lines\n"
           "  --scenario FILE        traffic from a scenario JSON file (default: a looping charging session)\n"
           "  --ask-dump FILE, --fsk-dump FILE   stream raw dumps (.2k.bin, .fsk.bin) instead\n"
           "  --speed X              signal time per real time (1; 10 streams ten times faster)\n"
           "  --dac N                DAC level at start (1700)\n"
           "  --seed N               noise seed (1)\n"
           "  --fault FAULT          for tests, repeatable: no-reply[:CMD], error-status[:CMD],\n"
           "                         late-reply:MS, garble, duplicate, wrong-build-date,\n"
           "                         missing-port:PORT, vanish:PORT:MS, garbage:ask|fsk,\n"
           "                         drop-blocks:MS:COUNT\n"
           "                         (PORT is ask, control or fsk; CMD a command code like 0x26)\n";
}

bool ParseSimCommandLine(const std::vector<std::string>& args, SimOptions& options, bool& help,
                         std::string* error) {
    // help is reset first and set by --help anywhere, but parsing continues, so a bad option after
    // it still fails.
    help = false;
    auto fail = [&](const std::string& message) {
        if (error) *error = message;
        return false;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            help = true;
            continue;
        }
        if (a == "--boot-loader") {
            options.bootLoader = true;
            continue;
        }
        if (a == "--stop-reply") {
            options.replyToStop = true;
            continue;
        }
        // Every option from here on needs a value. An unknown option that happens to be last gets
        // this message rather than "unknown option".
        if (i + 1 >= args.size()) return fail(a == "" ? "empty argument" : a + ": unknown or missing its value");
        const std::string& value = args[++i];
        long v = 0;
        if (a == "--port-dir") {
            options.portDir = value;
        } else if (a == "--ports") {
            const auto parts = Split(value, ',');
            if (parts.size() != 3) return fail("--ports wants three numbers, as 3,4,5");
            // The order is ASK, control, FSK, matching comNumbers indexes 0, 1 and 2.
            for (int k = 0; k < 3; ++k) {
                if (!ParseInt(parts[k], 0, 99, v)) return fail("--ports: " + parts[k] + " is not 0..99");
                options.comNumbers[k] = static_cast<int>(v);
            }
        } else if (a == "--ask-port" || a == "--control-port" || a == "--fsk-port") {
            if (!ParseInt(value, 0, 99, v)) return fail(a + ": " + value + " is not 0..99");
            options.comNumbers[a == "--ask-port" ? 0 : a == "--control-port" ? 1 : 2] = static_cast<int>(v);
        } else if (a == "--control-number") {
            if (!ParseInt(value, 0, 999999, v)) return fail(a + ": " + value + " is not a number");
            options.controlNumber = static_cast<int>(v);
        } else if (a == "--build-date") {
            options.buildDate = value;
        } else if (a == "--serial") {
            // The serial must be exactly 18 characters, all hex digits in either case, and is kept
            // as text.
            if (value.size() != 18 || value.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
                return fail("--serial wants 18 hex digits");
            options.serialHex = value;
        } else if (a == "--transcript") {
            options.transcriptPath = value;
        } else if (a == "--scenario") {
            options.scenarioPath = value;
        } else if (a == "--ask-dump") {
            options.askDumpPath = value;
        } else if (a == "--fsk-dump") {
            options.fskDumpPath = value;
        } else if (a == "--speed") {
            // The end check rejects trailing text; !(speed > 0) also rejects NaN, and the upper
            // bound rejects infinity.
            char* end = nullptr;
            const double speed = std::strtod(value.c_str(), &end);
            if (*end != '\0' || !(speed > 0) || speed > 1000) return fail("--speed wants a factor above 0, at most 1000");
            options.speed = speed;
        } else if (a == "--dac") {
            if (!ParseInt(value, -100000, 100000, v)) return fail("--dac: " + value + " is not a number");
            options.dacLevel = static_cast<int>(v);
        } else if (a == "--seed") {
            // The upper bound is the largest uint32 value, so the cast keeps every accepted seed.
            if (!ParseInt(value, 0, 0xFFFFFFFFL, v)) return fail("--seed: " + value + " is not a number");
            options.seed = static_cast<std::uint32_t>(v);
        } else if (a == "--fault") {
            if (!ParseFault(value, options)) return fail("--fault: cannot read \"" + value + "\"");
        } else {
            return fail(a + ": unknown option");
        }
    }
    // Checked after all options, so a port set to a number another port already has, from a
    // default or an earlier option, fails here.
    const int* c = options.comNumbers;
    if (c[0] == c[1] || c[1] == c[2] || c[0] == c[2]) return fail("the three ports need different COM numbers");
    return true;
}
