#pragma once

// What tests read of a main window: the windows it owns and the state of its
// device connection. The program itself goes through the window's
// operations, so these stay out of the window's public interface.

#include "ChargeMonitor.h"
#include "MainWindow.h"
#include "PercentMonitor.h"
#include "SampleGui.h"

#include <cstdint>
#include <string>

class MainWindowProbe {
public:
    explicit MainWindowProbe(MainWindow& window) : m_window(window) {}

    Ui_MainWindow* Form() const { return m_window.ui; }
    QWindowReal* RealWindow() const { return m_window.m_real; }
    SampleGui* AskScope() const { return m_window.m_ask_scope; }
    SampleGui* FskScope() const { return m_window.m_fsk_scope; }
    PercentMonitor* PowerMonitor() const { return m_window.m_power_monitor; }
    ChargeMonitor* ChargeMonitorWindow() const { return m_window.m_charge_monitor; }
    QProductTest& ProductTest() const { return m_window.m_product_test; }
    QAppConfig& Settings() const { return m_window.m_config; }
    ABout& AboutDialog() const { return m_window.m_about; }
    RadovodOviziro& UpdateOffer() const { return m_window.m_update_offer; }
    // The review of the last opened file, running or done; null before.
    CaptureReview* Review() const { return m_window.m_capture_review.get(); }

    bool IsAcquiring() const { return m_window.m_acquiring.load(); }
    bool IsFound() const { return m_window.m_found; }
    bool IsSearching() const { return m_window.m_searching; }
    bool HasControlPort() const { return m_window.HasControlPort(); }
    int64_t DacLevel() const { return m_window.m_dac_level.load(); }
    bool IsReviewing() const { return m_window.m_review != 0; }
    // The three port names of the last search ("\\.\\COMn"), empty when not found.
    const std::string& AskPortName() const { return m_window.m_ask_port_name; }
    const std::string& ControlPortName() const { return m_window.m_control_port_name; }
    const std::string& FskPortName() const { return m_window.m_fsk_port_name; }
    bool DumpHeader() const { return m_window.m_dump_header; }
    bool BootLoaderSeen() const { return m_window.m_boot_loader; }

private:
    MainWindow& m_window;
};
