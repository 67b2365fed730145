// The main window's acquisition threads: the ASK and FSK packet loops, which
// carry bursts into the data hub, and the 500 ms display tick, which carries
// the hub's events and statistics to the views and keeps the device alive.

#include "MainWindow.h"

#include "AppParams.h"
#include "CDataManager.h"
#include "CFskDemod.h"
#include "ChargeMonitor.h"
#include "DeviceCommand.h"
#include "LogFile.h"
#include "MsgInfo.h"
#include "PacketLoopSteps.h"
#include "PercentMonitor.h"
#include "SampleGui.h"
#include "TriggerData.h"
#include "QEventWindow.h"
#include "QWindowReal.h"

#include <QFile>
#include <QLoggingCategory>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace {

// The burst count the device is told twice a second: a developer's aid, off
// unless QT_LOGGING_RULES="vuvaziv.bursts.debug=true" turns it on.
Q_LOGGING_CATEGORY(lcBursts, "vuvaziv.bursts", QtInfoMsg)

constexpr int kIdleMs = 200;       // a loop's pass while not acquiring
constexpr int kEmptyPassMs = 10;   // a loop's pass that found nothing
constexpr int kTickMs = 500;
// ASK packets before the automatic DAC control steps, and its pace.
constexpr int64_t kDacWarmUpPackets = 10;
constexpr uint32_t kDacStepPaceMs = 200;

}  // namespace

void MainWindow::Start() {
    m_stopping = false;
    MyThread::Start();
}

void MainWindow::Stop() {
    {
        std::lock_guard<std::mutex> lock(m_wake_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    MyThread::Stop();
}

void MainWindow::StopThreads() {
    const bool wasRunning = IsRunning();
    Stop();
    if (wasRunning || m_tick_thread.joinable()) {
        if (m_tick_thread.joinable()) m_tick_thread.join();
    }
}

void MainWindow::IdleWait(int ms) {
    std::unique_lock<std::mutex> lock(m_wake_mutex);
    m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stopping.load(); });
}

void MainWindow::ResetDataManager() { m_hub->Reset(); }

void MainWindow::PostSliderValue(int level) {
    // After SetDac went out; off the GUI thread the scope posts the value
    // to its slider.
    m_ask_scope->SetDacValue(level);
}

void MainWindow::StepDac(int range) {
    const DacStepResult step = DacStep(m_dac_level.load(), range);
    m_dac_level = step.level;
    if (step.changed && !AppParams::Instance()->m_dac_manual.load()) {
        const int level = static_cast<int>(step.level);
        DAC_ValueChange(level);
        PostSliderValue(level);
    }
}

void MainWindow::ResetDacAfterCepTimeout() {
    if (AppParams::Instance()->m_dac_manual.load()) return;
    const int level = AppParams::Instance()->DacValueClamped();
    DAC_ValueChange(level);
    m_dac_level = level;
    PostSliderValue(level);
}

void MainWindow::Run() {
    // After every pass, with no burst in hand: how far the ASK stream is decoded.
    const auto publishThrough = [this] {
        m_hub->NoteDecodedThrough(CDataManager::Stream::Ask, AskStreamThroughUs(m_ask_reader.Collector(), m_ask_busy));
    };
    while (IsRunning()) {
        if (!m_acquiring) {
            IdleWait(kIdleMs);
            continue;
        }
        ReportSignalGaps(*m_hub, m_ask_reader);
        // Busy from before the pop until the burst's packet is noted: the
        // CEP check must not take a burst in hand for silence.
        m_ask_busy = true;
        const std::shared_ptr<TriggerData> burst = m_ask_reader.Collector().Pop();
        if (!burst) {
            m_ask_busy = false;
            publishThrough();
            IdleWait(kEmptyPassMs);
            continue;
        }
        const AskBurstOutcome outcome = RunAskBurst(*m_hub, m_flow, burst);
        m_ask_busy = false;
        publishThrough();
        if (outcome.cepTimeout) ResetDacAfterCepTimeout();
        if (!outcome.fed) continue;

        const uint32_t now = TickCount();
        m_burst_counter.Add(now, outcome.bytes >= 1 ? 1 : 0);
        if (outcome.bytes >= 1) {
            const int64_t packets = ++m_hub->m_ask_packet_count;
            const uint32_t lastStep = static_cast<uint32_t>(m_hub->m_last_dac_adjust_tick.load());
            if (m_ask_scope->IsAutoDac() && packets > kDacWarmUpPackets &&
                TickElapsed(lastStep, now) > kDacStepPaceMs) {
                m_hub->m_last_dac_adjust_tick = now;
                StepDac(outcome.range);
            }
        } else {
            // A burst that decoded nothing may be clipped or too faint: step at once.
            StepDac(outcome.range);
        }
    }
}

void MainWindow::Run2() {
    while (IsRunning()) {
        if (!m_acquiring) {
            IdleWait(kIdleMs);
            continue;
        }
        // The polarity learnt from the receiver's Configuration (or assumed
        // in the settings) for the bursts the reader finishes from now on.
        const AppParams* params = AppParams::Instance();
        m_fsk_reader.SetPolarity(CFskDemod::PolarityOf(params->m_detected_polarity.load(), params->m_Polarity.load()));
        const FskPassOutcome outcome =
            RunFskPass(*m_hub, m_fsk_reader, m_flow, AskStreamNowMs(m_ask_reader.Collector(), m_ask_busy));
        m_hub->NoteDecodedThrough(CDataManager::Stream::Fsk, FskStreamThroughUs(m_fsk_reader));
        if (outcome.cepTimeout) ResetDacAfterCepTimeout();
        if (!outcome.tookBurst) IdleWait(kEmptyPassMs);
    }
}

void MainWindow::TickLoop() {
    while (IsRunning() && !m_stopping) {
        std::unique_lock<std::mutex> tick(m_tick_mutex, std::try_to_lock);
        if (tick.owns_lock()) {
            if (m_pending_ticks.load() == 0) {
                m_pending_ticks = 1;
                tick.unlock();
                emit timeout_signal();
            } else {
                tick.unlock();
            }
        }
        IdleWait(kTickMs);
    }
    LogFile::Instance()->Printf("Run2 exit %d", m_pending_ticks.load());
}

void MainWindow::ShowEvents(CRealTimeSample& sample) {
    for (SampleGui* scope : {m_ask_scope, m_fsk_scope}) {
        if (scope->isVisible() && !scope->IsFreeRunning()) scope->ShowLastEvent(sample.events);
    }
    sample.m_reserved = m_hub->GetRecentValue();
    sample.m_frequency_hz = m_hub->GetOperatingFrequency();
    sample.m_power_percent = m_hub->GetReceivedPowerPercent();
    sample.m_control_error = m_hub->GetControlError();
    sample.m_packet_counts = static_cast<int64_t>(m_hub->GetPacketCounts());
    sample.m_time_s = static_cast<float>(m_acquisition_clock.elapsed()) / 1000.0f;
    sample.m_rx_charge = m_hub->GetReceiverCharge();
    sample.m_tx_charge = m_hub->GetTransmitterCharge();
    sample.m_power_w = m_hub->GetReceivedPowerWatts();
    m_real->AddSample(sample);
    m_real->Refresh();
    const int64_t monitorMs = m_monitor_clock.elapsed();
    m_power_monitor->UpdatePower(monitorMs, m_hub->GetMaxPower(), m_hub->GetReceivedPowerWatts(),
                                 m_hub->GetReceivedPowerPercent(),
                                 static_cast<int64_t>(m_hub->GetReceivedPowerValue()));
    m_charge_monitor->UpdateCharge(monitorMs, static_cast<int64_t>(m_hub->GetReceiverCharge()),
                                   static_cast<int64_t>(m_hub->GetTransmitterCharge()));
}

void MainWindow::KeepDecodedEvents() {
    // The loops are joined: the decoders and the hub are this thread's now.
    ReportSignalGaps(*m_hub, m_ask_reader);
    const int bursts = FeedLastBursts(*m_hub, m_ask_reader.Collector(), m_fsk_reader, m_flow);
    CRealTimeSample sample;
    m_hub->TakeAllEvents(sample.events);
    LogFile::Instance()->Printf("capture end: %d bursts decoded, %d events kept", bursts,
                                static_cast<int>(sample.events.size()));
    if (!sample.events.empty()) ShowEvents(sample);
}

void MainWindow::ReportFileFailures() {
    // The dumps fail on their readers' threads, the others here; each file's
    // first failure is handed out once.
    std::vector<std::string> failures = m_real->EventWindow()->TakeFileFailures();
    for (const std::vector<std::string>& more :
         {m_ask_reader.TakeDumpFailures(), m_fsk_reader.TakeDumpFailures(), m_power_monitor->TakeFileFailures(),
          m_charge_monitor->TakeFileFailures()}) {
        failures.insert(failures.end(), more.begin(), more.end());
    }
    if (failures.empty()) return;
    // The box waits for the user; the tick and the device operations must
    // not, so the capture (and the device's keep-alive) goes on meanwhile.
    QTimer::singleShot(0, this, [this, failures] {
        for (const std::string& text : failures)
            m_services->ShowMessage(this, ShellServices::Box::Warning, QStringLiteral("Waring"),
                                    QFile::decodeName(text.c_str()));
    });
}

void MainWindow::TimeOut_slot() {
    if (m_acquiring) {
        if (m_tabs->currentIndex() == 0 && m_acquiring) {
            CRealTimeSample sample;
            m_hub->TakeEvents(sample.events);
            ShowEvents(sample);
        }

        const std::vector<uint16_t> askSamples = m_ask_reader.TakeDisplaySamples();
        if (m_ask_scope->isVisible() && m_ask_scope->IsFreeRunning() && m_acquiring) {
            m_ask_scope->AppendSamples(askSamples);
        }
        const std::vector<uint16_t> fskSamples = m_fsk_reader.TakeDisplaySamples();
        if (!fskSamples.empty() && m_acquiring) {
            const int first = fskSamples.front();
            m_fsk_scope->SetYRange(first - 150, first + 150);
            if (m_fsk_scope->isVisible() && m_fsk_scope->IsFreeRunning()) m_fsk_scope->AppendSamples(fskSamples);
        }

        if (m_review == 0 && m_acquiring) {
            // Skipped while another thread holds the port: they wait for the next tick.
            DataList replies;
            m_control.TryTakeReplies(replies);
            HandleControlReplies(replies);
        }

        if (m_acquiring) {
            const int sum = m_burst_counter.Sum();
            qCDebug(lcBursts) << "packet bursts in the last second:" << sum;
            const unsigned char rate = static_cast<unsigned char>(3 * std::clamp(sum, 1, 10));
            m_control.Send(DeviceCommand::KeepAlive);
            // PacketRate alone carries its byte raw, not as Base64.
            const unsigned char packetRate[] = {CommandByte(DeviceCommand::PacketRate), rate, 0};
            m_control.SendRaw(packetRate, sizeof packetRate);
        }
        ReportFileFailures();
    }
    std::lock_guard<std::mutex> lock(m_tick_mutex);
    if (m_pending_ticks.load() > 0) --m_pending_ticks;
}
