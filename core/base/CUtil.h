#pragma once

#include <ctime>
#include <string>
#include <vector>

// Text, time and smoothing helpers. Stateless: every operation is static, so
// both `CUtil::HexString(...)` and a `CUtil` made on the stack work.
// Time texts without an argument use the local time of the current second.
class CUtil {
public:
    // Each byte as two upper-case hex digits and a space ("0A FF "); empty
    // for count <= 0.
    static std::string HexString(const unsigned char* bytes, int count);
    // The two upper-case hex digits of the low eight bits.
    static std::string ByteToHex(int value);
    // "%02x".
    static std::string LowerHex(unsigned int value);
    // Decimal text as a standard stream writes it.
    static std::string IntToText(int value);
    // As a standard stream writes a float by default: 6 significant digits,
    // printf's %g (127.5, 110000, 1.23457e+06).
    static std::string FloatToText(float value);

    // "%Y_%m_%d %H_%M_%S": the time part of file and folder names.
    static std::string FileTimeString();
    static std::string FileTimeString(std::time_t t);
    // "%Y-%m-%d %H:%M:%S".
    static std::string TimeString();
    static std::string TimeString(std::time_t t);
    // "%d-%02d-%02d %02d:%02d:%02d" (the raw-dump header).
    static std::string DateTimeString();
    static std::string DateTimeString(std::time_t t);
    // Local time of day with milliseconds, "%02d:%02d:%02d.%03d".
    static std::string ClockString();

    // The program's own folder under the XDG data home ("~/.local/share/Vuvaziv"),
    // created when missing, without a trailing separator; empty when there is
    // no data home at all.
    static std::string AppDataPath();

    // Appends n five-point-smoothed values of in[0..n) to `out`; n <= 4 copies.
    // Reads at most in.size() values.
    static void Smooth5(const std::vector<int>& in, std::vector<int>& out, int n);
    static void Smooth5(const int* in, std::vector<int>& out, int n);

    // The first (oldest) element, or 0.0 for an empty container.
    template <class Container>
    static double FrontValue(const Container& values) {
        return values.empty() ? 0.0 : static_cast<double>(values.front());
    }
};
