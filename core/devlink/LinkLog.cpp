/*
 * An atomic pointer holds the sink; LinkLog drops messages while it is null.
 */
#include "LinkLog.h"

#include <atomic>

namespace {
std::atomic<LinkLogSink> g_sink{nullptr};
}

void SetLinkLogSink(LinkLogSink sink) { g_sink.store(sink); }

void LinkLog(const std::string& message) {
    if (LinkLogSink sink = g_sink.load()) sink(message);
}
