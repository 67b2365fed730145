// The test-point file's JSON form and the test log of QDetectWindow.
#include "QDetectWindow.h"

#include "JsonText.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cmath>
#include <limits>

namespace {

// Builds a JSON array with one object per point and returns its styled text. Each object gets
// "freq" when `mode` is nonzero and "duty" when it is zero, plus "mode" taken from the argument
// rather than from the point. For example, mode 1 with volate 5, current 2 and freq 100 gives
// {"volate":5,"current":2,"freq":100,"mode":1}. `withDiff` adds "diff".
QByteArray PointsJson(const TestPointList& points, int mode, bool withDiff) {
    Json::Value array(Json::arrayValue);
    for (const CTestPoint& p : points) {
        Json::Value item(Json::objectValue);
        item["volate"] = static_cast<double>(p.volate);
        item["current"] = static_cast<double>(p.current);
        if (mode != 0) item["freq"] = static_cast<double>(p.freq);
        else item["duty"] = static_cast<double>(p.duty);
        item["mode"] = mode;
        if (withDiff) item["diff"] = static_cast<double>(p.diff);
        array.append(item);
    }
    return QByteArray::fromStdString(StyledJson(array));
}

// A number member as float: missing reads 0, a boolean 1 or 0. False for
// strings, arrays, objects and numbers beyond float's range.
bool ReadFloat(const Json::Value& object, const char* key, float& out) {
    const Json::Value& v = object[key];
    if (!v.isConvertibleTo(Json::realValue)) return false;
    const double d = v.asDouble();
    if (std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) return false;
    out = static_cast<float>(d);
    return true;
}

// A member as int32. A missing member reads 0 and a boolean reads 1 or 0. A real within int's
// range is taken through asInt. A string, array or object gives false.
bool ReadInt(const Json::Value& object, const char* key, int32_t& out) {
    const Json::Value& v = object[key];
    if (!v.isConvertibleTo(Json::intValue)) return false;  // also refuses reals beyond int's range
    out = v.asInt();
    return true;
}

// The current local time in `pattern`, as UTF-8 bytes, used to start each log entry.
QByteArray Now(const char* pattern) {
    return QDateTime::currentDateTime().toString(QLatin1String(pattern)).toUtf8();
}

}  // namespace

QByteArray QDetectWindow::TestPointsToJson(const TestPointList& points, int mode) {
    return PointsJson(points, mode, false);
}

// The same as TestPointsToJson but with each point's "diff" added, for result entries.
QByteArray QDetectWindow::TestResultsToJson(const TestPointList& points, int mode) {
    return PointsJson(points, mode, true);
}

// All or nothing: a non-array root, a non-object element or any unreadable member returns an empty
// list. An empty array also returns an empty list, so the two cases look the same to the caller.
TestPointList QDetectWindow::ParseTestPoints(const QByteArray& text) {
    Json::Value root;
    if (!ParseJson(text.constData(), static_cast<std::size_t>(text.size()), root) || !root.isArray()) return {};
    TestPointList points;
    for (const Json::Value& element : root) {
        if (!element.isObject()) return {};
        CTestPoint p;
        if (!ReadFloat(element, "volate", p.volate) || !ReadFloat(element, "current", p.current) ||
            !ReadInt(element, "mode", p.mode))
            return {};
        // The element's own "mode" decides whether "freq" or "duty" is read. The other field keeps
        // CTestPoint's default.
        if (!ReadFloat(element, p.mode != 0 ? "freq" : "duty", p.mode != 0 ? p.freq : p.duty)) return {};
        points.push_back(p);
    }
    return points;
}

// Closes any current log first, so `open` false only closes and `open` true always starts a new
// file.
void QDetectWindow::OpenLog(bool open) {
    // Named before the lock; the folder is the caller's to create.
    const QString stem = QDir::homePath() + QStringLiteral("/Vuvaziv/") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyy_MM_dd hh_mm_ss"));
    std::lock_guard<std::mutex> lock(m_log_mutex);
    if (m_log_file) {
        std::fclose(m_log_file);
        m_log_file = nullptr;
        m_log_path.clear();
    }
    if (!open) return;
    // Never empty a log of the same second: "x" creates only a new file.
    for (int n = 1; n < 1000; ++n) {
        // n = 1 gives "<stem>.txt" and n = 2 gives "<stem>_2.txt", up to _999. If all of them
        // exist, no log is opened.
        const QString path = stem + (n == 1 ? QString() : QStringLiteral("_%1").arg(n)) + QStringLiteral(".txt");
        m_log_file = std::fopen(QFile::encodeName(path).constData(), "wbx");
        if (m_log_file) {
            m_log_path = path;
            return;
        }
        // Any other failure, such as a missing folder, leaves m_log_file null. WriteLogEntry then
        // drops every entry.
        if (errno != EEXIST) return;
    }
}

QString QDetectWindow::LogPath() const {
    std::lock_guard<std::mutex> lock(m_log_mutex);
    return m_log_path;
}

void QDetectWindow::WriteLogEntry(const QByteArray& entry) {
    std::lock_guard<std::mutex> lock(m_log_mutex);
    if (!m_log_file) return;
    std::fwrite(entry.constData(), 1, static_cast<size_t>(entry.size()), m_log_file);
    // Flushed after every entry, so a log cut short by a crash still holds every entry written
    // before it.
    std::fflush(m_log_file);
}

void QDetectWindow::LogStart() {
    // The time is followed directly by the label, with no space between them. The points are the
    // table's, written without "diff".
    WriteLogEntry(Now("yyyy-MM-dd hh:mm:ss") + "Start: " + TestPointsToJson(TablePoints(), m_mode) + "\r\n");
}

void QDetectWindow::LogStop() { WriteLogEntry(Now("yyyy-MM-dd hh:mm:ss") + "Stop: \r\n"); }

void QDetectWindow::LogResult(const CTestPoint& point) {
    // Labelled "Stop: " like the stop entry, as result entries have always been.
    WriteLogEntry(Now("yyyy-MM-dd hh:mm:ss ddd") + "Stop: " + TestResultsToJson({point}, m_mode) + "\r\n");
}
