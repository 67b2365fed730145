/*
 * Runs one port's reader loop and lets the owner collect what it read. ReadAvailable moves driver
 * bytes into the locked block queue (mode 0) or the frame splitter (mode 1). WaitFor and Drain
 * take from the side chosen at Open. Open closes first and sets the mode before Start.
 */
#include "QSerialThread.h"

#include <QCoreApplication>

#include <chrono>
#include <cstring>
#include <thread>

// A null clock falls back to TickCount, so WaitFor and Drain always have a time source.
QSerialThread::QSerialThread(TickClock clock) : m_clock(clock ? std::move(clock) : TickClock(TickCount)) {}

QSerialThread::~QSerialThread() {
    // Stop the reader before the port and queues it uses go.
    Stop();
}

bool QSerialThread::Open(const std::string& name, int baud, int mode, bool flowControl) {
    // A reader reopened while running would race its own port.
    Close();
    if (m_port.Open(name.c_str(), baud, flowControl) != 1) {
        m_port.Close();
        return false;
    }
    m_mode = mode;
    m_framer.SetMode(mode);
    Start();
    return true;
}

void QSerialThread::SetReadGranularity(int n) { m_granularity.store(n > 0 ? n : 1); }

int QSerialThread::Write(const void* bytes, int length) { return m_port.Write(bytes, length); }

void QSerialThread::Run() {
    while (IsRunning()) {
        ReadAvailable();
        // The 5 ms sleep between passes sets how soon new bytes and a lost link are noticed.
        std::this_thread::sleep_for(std::chrono::milliseconds(kPassSleepMs));
    }
}

void QSerialThread::ReadAvailable() {
    if (IsLost()) return;
    const int waiting = m_port.BytesQueued();
    if (waiting <= 0) {
        // Nothing to read: ask whether the link is still there, since a
        // hung-up port reports no bytes and no error.
        m_port.CheckLink();
        return;
    }
    const int granularity = m_granularity.load();
    // Example: 7 bytes waiting and granularity 2 read 6; the odd byte waits for the next pass, and
    // 1 byte alone gives want 0.
    const int want = waiting - waiting % granularity;
    if (want <= 0) return;
    auto block = std::make_shared<Data>(want);
    block->length = m_port.Read(block->Bytes(), want);
    if (block->length <= 0) return;
    if (m_mode == 0) {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_queue.push_back(std::move(block));
    } else {
        m_framer.Append(block);
    }
}

void QSerialThread::WaitReply(DataList& out, int minMs, int maxMs) {
    WaitFor(out, minMs, maxMs, [&out] { return !out.empty(); });
}

void QSerialThread::WaitReplyTo(DataList& out, unsigned char first, int minMs, int maxMs) {
    WaitFor(out, minMs, maxMs, [&out, first] {
        for (const DataPtr& frame : out) {
            if (frame && frame->length >= 1 && frame->Bytes()[0] == first) return true;
        }
        return false;
    });
}

template <class Done>
void QSerialThread::WaitFor(DataList& out, int minMs, int maxMs, Done done) {
    const std::uint32_t start = m_clock();
    for (;;) {
        if (m_mode == 1) {
            // The splitter locks itself, so frames are taken with a plain Extract.
            out.splice(out.end(), m_framer.Extract());
        } else {
            // Only tried: a sample thread never waits for the reader.
            std::unique_lock<std::mutex> lock(m_queueMutex, std::try_to_lock);
            if (lock.owns_lock()) out.splice(out.end(), m_queue);
        }
        std::uint32_t elapsed = TickElapsed(start, m_clock());
        // Example: minMs 100 and maxMs 500 test done only on passes after 100 ms and return at 500
        // ms at the latest; minMs -1 tests it from the first pass.
        if (minMs < 0 || elapsed > static_cast<std::uint32_t>(minMs)) {
            if (done()) return;
        }
        if (maxMs > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kReplyPollMs));
            elapsed = TickElapsed(start, m_clock());
        }
        // maxMs 0 or less ends after the first pass without sleeping, whatever done says.
        if (maxMs <= 0 || elapsed >= static_cast<std::uint32_t>(maxMs)) return;
    }
}

void QSerialThread::Drain(int ms) {
    const std::uint32_t start = m_clock();
    // A do-while loop, so even ms 0 makes one discarding pass.
    do {
        if (QCoreApplication::instance()) QCoreApplication::processEvents();
        if (m_mode == 0) {
            std::lock_guard<std::mutex> lock(m_queueMutex);
            m_queue.clear();
        } else {
            m_framer.Extract();
        }
        // A short sleep: the GUI stays responsive without spinning a core.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (ms > 0 && TickElapsed(start, m_clock()) < static_cast<std::uint32_t>(ms));
    // Runs in both modes; in mode 1 it drops bytes still waiting for their zero byte.
    m_framer.Clear();
}

std::string QSerialThread::LostReason() const {
    const int error = m_port.LostError();
    // strerror turns the errno kept by the port into the system's text.
    return error != 0 ? std::strerror(error) : std::string();
}

bool QSerialThread::Close() {
    // Stop joins the reader before the port closes, so no pass reads a closed port.
    Stop();
    m_port.Close();
    return true;
}
