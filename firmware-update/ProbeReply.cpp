/*
 * Sorts a probe's reply frames by their first two bytes; the earliest frame that matches decides
 * the verdict.
 */
#include "ProbeReply.h"

#include "DeviceCommand.h"
#include "PortRole.h"

ProbeVerdict ClassifyProbeReplies(const DataList& frames) {
    for (const DataPtr& frame : frames) {
        // A skipped frame lets a later one decide; if no frame matches, the result is None.
        if (!frame || frame->length < 2) continue;
        const unsigned char* b = frame->Bytes();
        if (b[0] == CommandByte(DeviceCommand::Identify) && b[1] == RoleByte(PortRole::BootLoader)) {
            return ProbeVerdict::BootLoader;
        }
        if (b[1] == RoleByte(PortRole::Control)) return ProbeVerdict::Normal;
    }
    return ProbeVerdict::None;
}
