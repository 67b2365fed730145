/*
 * Thin accessors that read the process-wide AppParams record on each call and return its values.
 * The stored strings become QString, and the device record becomes the texts of an EventDevice.
 */
#include "ViewSettings.h"

#include "AppParams.h"
#include "CUtil.h"
#include "DeviceInfo.h"

FrequencyRange ViewSettings::Frequency() {
    const AppParams* p = AppParams::Instance();
    // A bound of 0 or less (a broken settings file) falls back to its default.
    return FrequencyRange{p->MinFreqOrDefault(), p->MaxFreqOrDefault()};
}

int ViewSettings::WindowTimeMinutes() {
    return AppParams::Instance()->WindowTimeClamped();
}

bool ViewSettings::LogHex() {
    return AppParams::Instance()->m_b_log_hex;
}

QString ViewSettings::EventDir() {
    return QString::fromStdString(AppParams::Instance()->m_event_dir);
}

QString ViewSettings::LogDir() {
    return QString::fromStdString(AppParams::Instance()->m_log_dir);
}

EventDevice ViewSettings::DeviceTexts() {
    const DeviceInfo& d = AppParams::Instance()->m_device_info;
    EventDevice e;
    e.bootLoaderVersion = DeviceInfo::Text(d.bootLoaderVersion);
    e.deviceType = DeviceInfo::Text(d.deviceType);
    e.firmwareBuildDate = DeviceInfo::Text(d.firmwareBuildDate);
    e.firewareVersion = DeviceInfo::Text(d.firewareVersion);
    e.hardwareVersion = DeviceInfo::Text(d.hardwareVersion);
    e.softwareVersion = DeviceInfo::Text(d.softwareVersion);
    // The serial number is raw bytes rather than text, so it goes through CUtil::HexString for
    // DeviceInfo::kSerialBytes bytes, while the other fields use DeviceInfo::Text.
    e.serialNumber = CUtil::HexString(d.serialNumber, DeviceInfo::kSerialBytes);
    return e;
}
