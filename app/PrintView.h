#pragma once

#include <functional>

class QPrinter;
class QTabWidget;
class QWidget;
class QWindowReal;

// Printing what the user sees: the current tab's page, or, on the real-time
// window's tab, the pane that has the keyboard focus (the whole window when
// none has it), scaled onto the page with its aspect ratio kept. GUI thread
// only; printer errors are not reported.
class PrintView {
public:
    // The view to print, or none when there is no current page.
    static QWidget* ChooseView(QTabWidget* tabs, QWindowReal* real_window);

    // Draws view onto one page of printer, its widgets and charts as
    // vectors (no screen grab). With log_steps, logs "1" to "8" between the
    // steps to the process log. False, painting nothing, without a view.
    static bool Paint(QPrinter* printer, QWidget* view, bool log_steps);

    // The print dialog, then the chosen view printed when it was accepted.
    static void Print(QWidget* parent, const std::function<QWidget*()>& choose_view);

    // A maximised, modal preview of a high-resolution PDF printer; paint is
    // called for every page request.
    static void Preview(QWidget* parent, const std::function<void(QPrinter*)>& paint);
};
