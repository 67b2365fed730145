/*
 * Static helpers for hex and number text, local-time stamps, the per-user data folder and a
 * five-point smoothing filter. Time texts go through localtime_r, which fills a caller-owned
 * struct, so no shared static buffer is involved. AppDataPath asks Qt's standard-paths lookup for
 * the data home and creates the program folder as a side effect. Smooth5 appends to the caller's
 * vector instead of replacing it, so successive calls concatenate their results.
 */
#include "CUtil.h"

#include <QDir>
#include <QStandardPaths>

#include <chrono>
#include <cstdio>
#include <sstream>

namespace {

// The program's folder name under the data home; the main program and its
// settings dialog, log and captures all use it.
const char kProgramFolder[] = "Vuvaziv";

std::tm Local(std::time_t t) {
    // Zeroed first, so a conversion that fails leaves zero fields rather than indeterminate ones.
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

std::string Strftime(const char* format, std::time_t t) {
    const std::tm tm = Local(t);
    char text[64];
    // strftime returns 0 when the text does not fit, giving an empty string; the formats used here
    // need 19 characters.
    const size_t n = std::strftime(text, sizeof text, format, &tm);
    return std::string(text, n);
}

}  // namespace

std::string CUtil::HexString(const unsigned char* bytes, int count) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    if (!bytes || count <= 0) return out;
    out.reserve(static_cast<size_t>(count) * 3);
    for (int i = 0; i < count; ++i) {
        // High nibble first, then low: 0x0A gives "0A ", and every byte, the last included, ends
        // with a space, hence 3 bytes reserved per byte.
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 0x0F];
        out += ' ';
    }
    return out;
}

std::string CUtil::ByteToHex(int value) {
    char text[4];
    // Masked to the low eight bits, so -1 gives "FF" and 0x1AB gives "AB".
    std::snprintf(text, sizeof text, "%02X", static_cast<unsigned>(value) & 0xFFu);
    return text;
}

std::string CUtil::LowerHex(unsigned int value) {
    char text[16];
    // %02x only pads to two digits, so larger values print all their digits (0x1ABC gives "1abc");
    // 16 bytes hold the 8 digits of any 32-bit value.
    std::snprintf(text, sizeof text, "%02x", value);
    return text;
}

std::string CUtil::IntToText(int value) { return std::to_string(value); }

std::string CUtil::FloatToText(float value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

std::string CUtil::FileTimeString() { return FileTimeString(std::time(nullptr)); }
std::string CUtil::FileTimeString(std::time_t t) { return Strftime("%Y_%m_%d %H_%M_%S", t); }

std::string CUtil::TimeString() { return TimeString(std::time(nullptr)); }
std::string CUtil::TimeString(std::time_t t) { return Strftime("%Y-%m-%d %H:%M:%S", t); }

std::string CUtil::DateTimeString() { return DateTimeString(std::time(nullptr)); }
std::string CUtil::DateTimeString(std::time_t t) {
    const std::tm tm = Local(t);
    char text[64];
    // tm_year counts from 1900 and tm_mon from 0, hence the offsets.
    std::snprintf(text, sizeof text, "%d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}

std::string CUtil::ClockString() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    // The milliseconds come from the same `now` as the seconds, so both describe one instant.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    const std::tm tm = Local(t);
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
    return text;
}

std::string CUtil::AppDataPath() {
    const QString home = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // No data home means no folder is made and the caller gets an empty path.
    if (home.isEmpty()) return {};
    const QString folder = home + QLatin1Char('/') + QLatin1String(kProgramFolder);
    QDir().mkpath(folder);
    // cleanPath drops doubled separators, and toLocal8Bit gives the byte form the standard file
    // calls take.
    return QDir::cleanPath(folder).toLocal8Bit().toStdString();
}

void CUtil::Smooth5(const std::vector<int>& in, std::vector<int>& out, int n) {
    // Clamped so the pointer overload never reads past the vector.
    if (n > static_cast<int>(in.size())) n = static_cast<int>(in.size());
    Smooth5(in.data(), out, n);
}

void CUtil::Smooth5(const int* x, std::vector<int>& out, int n) {
    if (!x || n <= 0) return;
    // The edge formulas read x[4] and x[n-5], so at least five points are needed; shorter runs are
    // copied unchanged.
    if (n <= 4) {
        out.insert(out.end(), x, x + n);
        return;
    }
    const size_t first = out.size();
    // The pointer is taken after the resize, which may reallocate.
    out.resize(first + static_cast<size_t>(n));
    int* y = out.data() + first;
    // One-sided weighted fits at both ends, weights (3,2,1,0,-1)/5 and (4,3,2,1)/10: for x =
    // 10,20,30,40,50, y0 = (30+40+30-50)/5 = 10 and y1 = (40+60+60+40)/10 = 20.
    y[0] = static_cast<int>((3.0 * x[0] + 2.0 * x[1] + x[2] - x[4]) / 5.0);
    y[1] = static_cast<int>((4.0 * x[0] + 3.0 * x[1] + 2.0 * x[2] + x[3]) / 10.0);
    // Integer division truncates toward zero like the conversion of sum / 5.0,
    // so the values are the same, without a floating-point divide per sample.
    for (int i = 2; i <= n - 3; ++i) {
        // The centred mean of five neighbours; for the same x, y2 = 150/5 = 30.
        y[i] = (x[i - 2] + x[i - 1] + x[i] + x[i + 1] + x[i + 2]) / 5;
    }
    y[n - 2] = static_cast<int>((4.0 * x[n - 1] + 3.0 * x[n - 2] + 2.0 * x[n - 3] + x[n - 4]) / 10.0);
    y[n - 1] = static_cast<int>((3.0 * x[n - 1] + 2.0 * x[n - 2] + x[n - 3] - x[n - 5]) / 5.0);
}
