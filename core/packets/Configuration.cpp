/*
 * Decodes the receiver configuration packet into display text. Each GetSummary call also fills
 * three contract texts and writes the detected polarity into the shared AppParams instance and the
 * log. The constructor marks the payload present before forming the summary, so Payload returns
 * the bytes. A default-built object has no payload and yields empty text. Assign copies the bytes,
 * the texts and the flag from a kept packet.
 */
#include "Configuration.h"

#include "AppParams.h"
#include "LogFile.h"
#include "PacketText.h"

#include <iterator>

Configuration::Configuration() = default;

Configuration::Configuration(const PacketBytes& b) {
    LoadPacket(*this, b, kPayloadLength, true);
    // This must be set before GetSummary; otherwise Payload returns null, the summary is empty and
    // the contract texts stay unset.
    m_has_payload = true;
    // The summary first: forming it sets fields the text may depend on.
    const std::string summary = GetSummary();
    m_text = GetTypeString() + summary;
}

void Configuration::Assign(const Configuration& source) {
    CopyPacketBytes(*this, source, kPayloadLength);
    m_max_power_text = source.m_max_power_text;
    m_guaranteed_power_text = source.m_guaranteed_power_text;
    m_contract_text = source.m_contract_text;
    m_has_payload = source.m_has_payload;
}

const uint8_t* Configuration::Payload() const {
    return m_has_payload ? std::begin(m_data) : nullptr;
}

std::string Configuration::GetTypeString() const {
    return "Configuration ";
}

std::string Configuration::GetSummary() const {
    const uint8_t* p = Payload();
    if (p == nullptr) {
        return {};
    }
    // Bits 5..0 count half watts and the division truncates, so 0x2B (43) gives 21W.
    const int watts = (p[0] & 0x3F) / 2;
    const bool prop = (p[2] & 0x80) != 0;
    const bool negative = (p[4] & 0x80) != 0;
    // Bit 6 of b4 chooses both the depth tolerance text and the polarity below; bit 7 is the
    // separate Neg flag.
    const int depthIndex = (p[4] >> 6) & 1;

    std::string text = "Rx Configuration : ";
    text += IntToText(watts) + "W, ";
    text += std::string("Prop = ") + (prop ? "True" : "False") + ", ";
    text += "Count = " + IntToText(p[2] & 0x07) + ", ";
    // Bits 7..3 and bits 2..0 of b3 are each in 4 ms units, so 0x2A gives Wsize 20ms and Woff 8ms.
    text += "Wsize = " + IntToText((p[3] >> 3) * 4) + "ms, ";
    text += "Woff = " + IntToText((p[3] & 0x07) * 4) + "ms, ";
    text += std::string("Neg = ") + (negative ? "True" : "False") + ", ";
    text += FskDepthToleranceText(negative, depthIndex);

    m_max_power_text = "MaxPower=" + IntToText(watts) + "W";
    m_guaranteed_power_text = "GuarPower=" + IntToText(watts) + "W";
    m_contract_text = m_max_power_text + ", " + m_guaranteed_power_text + ", " + FskDepthText(negative, depthIndex);
    // The FSK packet loop hands the learnt polarity to the demodulator from
    // now on.
    if (depthIndex == 1) {
        m_contract_text += ", Polarity=Negative";
        // This runs on every summary, so the configuration formatted last decides the shared
        // polarity: 1 when b4 bit 6 is set, -1 otherwise.
        AppParams::Instance()->m_detected_polarity = 1;
        LogFile::Instance()->Write("Polarity is True");
    } else {
        m_contract_text += ", Polarity=Positive";
        AppParams::Instance()->m_detected_polarity = -1;
        LogFile::Instance()->Write("Polarity is False");
    }
    m_contract_text += ", PktTpye=8Bit";
    return text;
}
