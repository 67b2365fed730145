#pragma once

#include <cstdint>
#include <set>
#include <string>

// Which of the device's three ports.
enum class SimPort { Ask = 0, Control = 1, Fsk = 2 };

// Misbehaviour to switch on for tests. Commands are the one-byte codes.
struct SimFaults {
    bool noReplyAll = false;
    std::set<std::uint8_t> noReply;      // these commands get no reply
    int lateReplyMs = 0;                 // every reply sent this late
    bool errorStatusAll = false;
    std::set<std::uint8_t> errorStatus;  // replies to these carry status 'E'
    bool garbleReplies = false;          // reply bytes scrambled (zero end kept)
    bool duplicateReplies = false;       // every reply sent twice
    int missingPort = -1;                // a SimPort never created, -1 none
    int vanishPort = -1;                 // a SimPort removed during capture
    double vanishAfterMs = 0;            // ... this long after StartCapture
    int garbagePort = -1;                // a data port that also gets garbage
    // Blocks dropped on both data ports, as by a full buffer, from the first
    // block that begins this long after StartCapture (0 blocks: none).
    int dropBlocks = 0;
    double dropBlocksAfterMs = 0;
};

struct SimOptions {
    // Folder for the COM<n> links and the ready file; empty: no links (the
    // slave paths are still there, see SimDevice::SlavePath).
    std::string portDir;
    // COM numbers of the ASK data, control and FSK data ports.
    int comNumbers[3] = {3, 4, 5};
    // Decimal number after the control role in the Identify reply; above
    // 900 the program writes raw dumps with a header.
    int controlNumber = 100;
    std::string buildDate = "2024.08.04";
    // Nine bytes of serial number, as 18 hex digits.
    std::string serialHex = "000102030405060708";
    // Start in boot-loader mode (one port answering role 0x13).
    bool bootLoader = false;
    // Answer StopCapture with a success reply. The device owes it no reply,
    // so it stays silent unless asked.
    bool replyToStop = false;
    // JSON-lines transcript file; empty: memory only.
    std::string transcriptPath;
    // Scenario JSON file; empty: the built-in looping charging session.
    std::string scenarioPath;
    // Raw dumps to stream instead of a scenario (either may be empty).
    std::string askDumpPath;
    std::string fskDumpPath;
    // Signal time per real time: 1 real time, 10 ten times faster.
    double speed = 1.0;
    // DAC level the device starts with.
    int dacLevel = 1700;
    std::uint32_t seed = 1;
    SimFaults faults;
};
