#pragma once

#include "ABout.h"
#include "CThread2K.h"
#include "CThreadFSK.h"
#include "CWindowCounter.h"
#include "ControlPort.h"
#include "Data.h"
#include "MyThread.h"
#include "PacketLoopSteps.h"
#include "QAppConfig.h"
#include "QProductTest.h"
#include "RadovodOviziro.h"
#include "ShellServices.h"
#include "Update_Callback.h"

#include <QElapsedTimer>
#include <QMainWindow>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CaptureReview;
class CDataManager;
class ChargeMonitor;
class MainWindowProbe;
class MsgInfo;
class PercentMonitor;
class SampleGui;
struct CRealTimeSample;
class QAction;
class QPrinter;
class QTabWidget;
class QTimer;
class QWindowReal;
class Ui_MainWindow;

// The main window and device controller. Owns every long-lived object (form,
// real-time window, data hub, sample readers, scopes, monitors, dialogs) and,
// from connect to disconnect, the control port. It is also the worker whose
// two threads run the ASK and FSK packet loops (Run, Run2); a third plain
// thread (TickLoop) asks the GUI thread for the 500 ms display tick.
//
// Sources by concern: MainWindow.cpp (construction, closing, the action
// dispatcher and small handlers), MainWindowDevice.cpp (device search and
// protocol), MainWindowLoops.cpp (packet loops and tick), MainWindowReview.cpp
// (event files and printing).
//
// Threads: everything runs on the GUI thread except Run, Run2 and TickLoop;
// those reach the window only through DAC_ValueChange and queued calls.
class MainWindow : public QMainWindow, public MyThread, public Update_Callback {
    Q_OBJECT
public:
    // The web site "Sniffer Webset" opens.
    static constexpr const char* kMakerWebSite = "https://www.example.com/";
    // Every command's reply wait, milliseconds.
    static constexpr int kReplyMinMs = 150;
    static constexpr int kReplyMaxMs = 300;
    static constexpr int kBaud = 1024000;
    // How often the ports are looked at while connected: a lost one is seen
    // well within a second.
    static constexpr int kPortWatchMs = 250;
    // The firmware build date this program works with.
    static const char* ExpectedBuildDate();

    // `services`: message boxes, desktop and process start; null takes the
    // real desktop.
    explicit MainWindow(QWidget* parent = nullptr, std::shared_ptr<ShellServices> services = nullptr);
    ~MainWindow() override;

    // Device operations (GUI thread).
    void FindDevice();
    void DevConnect();
    void DevDisconnect();
    void DevStart();
    void DevStop();
    void RequestDeviceInfo();
    void CheckFirmwareImage();
    void MakeSessionFolders();
    static void EnsureFolder(const std::string& path);

    // Action handlers (GUI thread).
    void ClearAll();
    void Exit();
    void StartFirmwareUpdater();
    void ChooseSavePath();
    // Reads and replays the chosen file a batch at a time (CaptureReview);
    // returns once the first batch is shown.
    void LoadCaptureFile();
    void ReplayLoadedEvents();
    // Ends a review still being replayed; what it showed stays.
    void EndReview();
    void PrintView();
    void PrintPreview();
    // The end of a capture (Stop, Disconnect, a lost port, closing), before
    // the hub is cleared: decodes the bursts the packet loops had not taken
    // and hands every event the hub still holds, in order, to the views, so
    // it reaches the tree, the event file and the log. Call with the packet
    // loops stopped and joined.
    void KeepDecodedEvents();
    // Forwards to the data hub's Reset (as a CEP time-out does).
    void ResetDataManager();

    // MyThread: starts / stops (and joins) the two packet loops; Stop wakes
    // them from their idle waits first.
    void Start() override;
    void Stop() override;

    // Update_Callback.
    void OpenDownloadedFile(std::string path) override;

signals:
    void timeout_signal();

public slots:
    void actionBtns(QAction* action);
    void TimeOut_slot();
    void plotPic(QPrinter* printer);
    void tabChanged(int index);
    void slot_QAppSave();
    // From the ASK scope's slider (GUI thread) and from the packet loops
    // (their own threads): stores the level and sends it.
    void DAC_ValueChange(int level);

protected:
    void closeEvent(QCloseEvent* event) override;
    // MyThread: the ASK and FSK packet loops.
    void Run() override;
    void Run2() override;

private:
    // Tests read the owned windows and the connection state through it.
    friend class MainWindowProbe;

    bool HasControlPort() const;
    void Notify(ShellServices::Box kind, const char* title, const char* text);
    void SetConnectionActions(bool connectEnabled, bool connectOn, bool disconnectEnabled, bool startEnabled,
                              bool startOn, bool stopEnabled);
    // Stops the loops and the tick, closes every port and joins every thread
    // without talking to the device (closing while idle, destruction).
    void ReleaseDevice();
    void StopThreads();
    void HandleControlReplies(DataList& frames);
    // A command the device did not acknowledge in time: a log line and a box.
    void ReportUnanswered(const char* command);
    // While connected, every 250 ms: a port that hung up or failed ends the
    // connection as Disconnect does, then says which port it was.
    void WatchPorts();
    void OnPortLost(const std::string& name, const char* role, const std::string& reason);
    // Tells each capture file (event file, event log, raw dumps, measurement
    // files) whose first write failed since the last call: one box each,
    // shown once the caller is done; the process-log line was written when
    // it failed.
    void ReportFileFailures();
    void CheckBuildDate();

    void TickLoop();
    // Hands a batch of events with the current statistics to the scopes, the
    // real-time window and the monitors, as every display tick does.
    void ShowEvents(CRealTimeSample& sample);
    // Sleeps up to `ms` unless the worker is being stopped.
    void IdleWait(int ms);
    void StepDac(int range);
    // The DAC level the settings give, unless set by hand: power transfer
    // ended, the next one starts at the level a capture starts with. Called
    // by whichever packet loop raised the CEP time-out.
    void ResetDacAfterCepTimeout();
    // Hands a level the loops chose to the ASK scope's slider (GUI thread).
    void PostSliderValue(int level);

    Ui_MainWindow* ui = nullptr;
    // Before the update offer, which is built with it and may show a box
    // while the constructor's initializer list runs.
    std::shared_ptr<ShellServices> m_services;
    QTabWidget* m_tabs = nullptr;
    QWindowReal* m_real = nullptr;
    // Held by its own type: the callback interface has no virtual destructor.
    std::unique_ptr<CDataManager> m_hub;
    SampleGui* m_ask_scope = nullptr;
    SampleGui* m_fsk_scope = nullptr;
    uint32_t m_min_wait = kReplyMinMs;
    uint32_t m_max_wait = kReplyMaxMs;
    QAppConfig m_config;
    QProductTest m_product_test;
    ABout m_about;
    // Monotonic 64-bit clocks: they never wrap, however long a capture runs.
    QElapsedTimer m_acquisition_clock;
    QElapsedTimer m_monitor_clock;
    int m_review = 0;
    std::vector<std::shared_ptr<MsgInfo>> m_loaded_events;
    std::unique_ptr<CaptureReview> m_capture_review;
    // The control port, from a successful search to disconnect, with its mutex.
    ControlPort m_control{kReplyMinMs, kReplyMaxMs};
    // Whether packets flow, on the stream's clock; the ASK reader tells it
    // the signal gaps it finds, so it outlives the readers.
    PacketFlow m_flow;
    CThread2K m_ask_reader;
    CThreadFSK m_fsk_reader;
    // The ASK loop is busy from taking a burst to noting its packet.
    std::atomic<bool> m_ask_busy{false};
    std::atomic<int64_t> m_dac_level{0};
    std::thread m_tick_thread;
    std::mutex m_tick_mutex;
    std::atomic<int> m_pending_ticks{0};  // 0 or 1, written under m_tick_mutex
    PercentMonitor* m_power_monitor = nullptr;
    ChargeMonitor* m_charge_monitor = nullptr;
    CWindowCounter m_burst_counter{1};
    RadovodOviziro m_update_offer;
    bool m_found = false;
    bool m_boot_loader = false;
    std::atomic<bool> m_acquiring{false};
    std::string m_ask_port_name;
    std::string m_control_port_name;
    std::string m_fsk_port_name;
    bool m_dump_header = false;
    // The device record came at the last connect; without it the firmware
    // build date is not judged.
    bool m_device_info_read = false;

    // Wakes the loops and the tick when the worker stops.
    std::mutex m_wake_mutex;
    std::condition_variable m_wake;
    std::atomic<bool> m_stopping{false};
    // The search runs a nested event loop: it can't be entered twice, and a
    // close that arrives meanwhile ends it and closes the window after it.
    bool m_searching = false;
    bool m_abort_search = false;
    bool m_close_after_search = false;
    // Looks for lost ports while connected.
    QTimer* m_port_watch = nullptr;
    // A device operation is running (its box may run a nested event loop):
    // the watch waits for it to end.
    int m_device_ops = 0;
    // The connection is being ended because a port was lost: the device
    // can't be expected to answer, so missing replies are no news.
    bool m_port_lost = false;
};
