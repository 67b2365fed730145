// The panes of the real-time window, and the window itself in its tab, stay
// open whatever key or close request reaches them: only the view toggles
// hide a pane. Before, Esc in the event tree closed the event pane, and Esc
// again the whole tab, for good.

#include "QWindowReal.h"

#include "AppParams.h"
#include "QEventInfo.h"
#include "QEventWindow.h"
#include "ScopedParams.h"
#include "ViewTestSupport.h"

#include <QAction>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct EmbeddedPanes : ::testing::Test {
    void SetUp() override {
        AppParams* p = AppParams::Instance();
        p->m_event_dir = viewtest::FreshCaptureDir();
        p->m_log_dir = viewtest::FreshCaptureDir();
        tabs = std::make_unique<QTabWidget>();
        real = new QWindowReal(nullptr, std::make_shared<viewtest::FixedClock>());
        tabs->addTab(real, QStringLiteral("Real Window"));
        tabs->resize(1200, 800);
        tabs->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(tabs.get()));
    }

    // The pane itself and every widget in it that can take the focus.
    static QList<QWidget*> KeyTargets(QWidget* pane) {
        QList<QWidget*> targets{pane};
        for (QWidget* w : pane->findChildren<QWidget*>())
            if (w->focusPolicy() != Qt::NoFocus) targets << w;
        return targets;
    }

    void ExpectAllShown(const std::string& after) {
        EXPECT_TRUE(real->isVisible()) << after;
        for (int p = 0; p < QWindowReal::PaneCount; ++p)
            EXPECT_TRUE(real->PaneWidget(QWindowReal::Pane(p))->isVisible()) << "pane " << p << " after " << after;
    }

    testsupport::ScopedParams paramsGuard;
    std::unique_ptr<QTabWidget> tabs;
    QWindowReal* real = nullptr;  // owned by the tab widget
};

TEST_F(EmbeddedPanes, EscOnAnyPaneOrWidgetInItClosesNothing) {
    QList<QWidget*> panes{real};
    for (int p = 0; p < QWindowReal::PaneCount; ++p) panes << real->PaneWidget(QWindowReal::Pane(p));
    for (QWidget* pane : panes) {
        for (QWidget* target : KeyTargets(pane)) {
            const std::string name = std::string(pane->metaObject()->className()) + "/" +
                                     target->metaObject()->className() + " " +
                                     target->objectName().toStdString();
            target->setFocus();
            QTest::keyClick(target, Qt::Key_Escape);
            QTest::keyClick(target, Qt::Key_Escape);
            ExpectAllShown("Esc on " + name);
        }
    }
}

TEST_F(EmbeddedPanes, CloseRequestsAreRefusedWhileTheTogglesStillWork) {
    struct Request {
        const char* name;
        void (*send)(QWidget*);
    };
    const Request requests[] = {
        {"close()", [](QWidget* w) { w->close(); }},
        {"reject()", [](QWidget* w) { if (auto* d = qobject_cast<QDialog*>(w)) d->reject(); }},
        {"accept()", [](QWidget* w) { if (auto* d = qobject_cast<QDialog*>(w)) d->accept(); }},
    };
    for (const Request& r : requests) {
        r.send(real->EventWindow());
        r.send(real->EventInfo());
        r.send(real);
        ExpectAllShown(r.name);
    }
    // The program's own hiding still works, and so does showing again.
    QAction events(QStringLiteral("Sniffer Events"), nullptr);
    ASSERT_TRUE(real->HandleViewAction(&events));
    EXPECT_FALSE(real->EventWindow()->isVisible());
    ASSERT_TRUE(real->HandleViewAction(&events));
    EXPECT_TRUE(real->EventWindow()->isVisible());
}

TEST(StandalonePane, AWindowOfItsOwnStillClosesOnEsc) {
    QEventInfo info;
    info.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&info));
    QTest::keyClick(&info, Qt::Key_Escape);
    EXPECT_FALSE(info.isVisible());
}

}  // namespace
