/*
 * Checks small pieces of the bench: QLoading's progress clamp, its frame and its cross-thread
 * updates, the empty QLogWindow, and which packet kinds CProcessCmd prints by itself. Packets
 * reach CProcessCmd through CallbackInterface, as a dispatcher would deliver them. Because
 * CProcessCmd is abstract, a subclass supplies each callback it leaves open.
 */
#include "CProcessCmd.h"
#include "ChargeStatus.h"
#include "ControlError.h"
#include "QLoading.h"
#include "QLogWindow.h"
#include "ReceivedPower.h"
#include "SignalStrength.h"

#include <QCoreApplication>
#include <QProgressBar>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

namespace {

TEST(QLoading, ClampsProgressToPercent) {
    QLoading loading;
    const struct {
        int given, shown;
    } cases[] = {{-5, 0}, {0, 0}, {100, 100}, {250, 100}, {37, 37}};
    for (const auto& c : cases) {
        loading.slot_updateprogress(c.given);
        EXPECT_EQ(loading.Progress(), c.shown) << c.given;
    }
}

TEST(QLoading, FrameHasNoMinimiseOrMaximise) {
    QLoading loading;
    EXPECT_FALSE(loading.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(loading.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(loading.windowTitle(), QStringLiteral("QLoading"));
    EXPECT_EQ(loading.findChild<QProgressBar*>(QStringLiteral("progressBar"))->maximum(), 100);
}

TEST(QLoading, ProgressFromAWorkerReachesTheBarOnTheGuiThread) {
    QLoading loading;
    // Emitting from a worker thread posts the 250 to the GUI thread. processEvents runs it there,
    // and the clamp turns it into 100.
    std::thread worker([&] { emit loading.UpdateProgress(250); });
    worker.join();
    // Queued, not run on the worker: nothing moves before the GUI thread runs it.
    EXPECT_EQ(loading.Progress(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(loading.Progress(), 100);
}

TEST(QLogWindow, IsAnEmptyWindow) {
    QLogWindow window;
    EXPECT_EQ(window.objectName(), QStringLiteral("QLogWindow"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("QLogWindow"));
    // findChildren searches recursively, so an empty result means no widget at all under the
    // window.
    EXPECT_TRUE(window.findChildren<QWidget*>().isEmpty());
}

// The operations a subclass has to add before CProcessCmd can be used.
class PrintingCallback : public CProcessCmd {
public:
    // Each override does nothing, so any output in the capture comes from CProcessCmd itself.
    void OnChecksumError(std::shared_ptr<CMsgData>) override {}
    void OnReceivedPower1_2_2(ReceivedPower1_2_2&) override {}
    void OnGeneralRequest(GeneralRequest&) override {}
    void OnRenegotiate(Renegotiate&) override {}
    void OnSpecificRequest(SpecificRequest&) override {}
    void OnFODStatus(FODStatus&) override {}
    void OnWPIDMost(WPIDMost&) override {}
    void OnWPIDLast(WPIDLast&) override {}
    void OnReportPLA(REPORT_PLA&) override {}
    void OnProprietary(std::shared_ptr<CMsgData>) override {}
    void OnExControlError(ExControlError&) override {}
    void OnSimultaneousDataStreamResponse(SimultaneousDataStreamResponse&) override {}
    void OnSimultaneousAuxiliaryDataControl(SimultaneousAuxiliaryDataControl&) override {}
    void OnFSKDataNotAvailable(FSKDataNotAvailable&) override {}
    void OnFSKIdentification(FSKIdentification&) override {}
    void OnFSKCapability(FSKCapability&) override {}
    void OnFSKChargeStatus(FSKChargeStatus&) override {}
    void OnOtherPacket(CMsgData&) override {}
};

TEST(CProcessCmd, PrintsControlErrorAndReceivedPowerOnly) {
    PacketBytes control = {0x03, 0x05, 0x06};
    PacketBytes power = {0x04, 0x40, 0x44};
    PacketBytes signal = {0x01, 0x80, 0x81};
    PacketBytes charge = {0x05, 0x32, 0x37};
    ControlError controlError(control);
    ReceivedPower receivedPower(power, 5);
    SignalStrength signalStrength(signal);
    ChargeStatus chargeStatus(charge);
    PrintingCallback callback;
    CallbackInterface& dispatcherView = callback;

    // Flushing first keeps earlier buffered output out of the capture. Flushing afterwards pushes
    // printf output into the capture before it is read.
    std::fflush(stdout);
    ::testing::internal::CaptureStdout();
    dispatcherView.OnSignalStrength(signalStrength);
    dispatcherView.OnControlError(controlError);
    dispatcherView.OnChargeStatus(chargeStatus);
    dispatcherView.OnReceivedPower(receivedPower);
    std::fflush(stdout);
    // Only ControlError and ReceivedPower print, each as one line ending in CRLF; SignalStrength
    // and ChargeStatus print nothing.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "recv msg: ControlError \r\nrecv msg: ReceivedPower \r\n");
}

static_assert(std::is_abstract<CProcessCmd>::value, "CProcessCmd leaves the rest to a subclass");

}  // namespace
