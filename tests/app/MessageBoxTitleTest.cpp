// A box with a short text keeps its title readable: the title bar's room
// for the title no longer depends on the length of the text.

#include "DesktopShellServices.h"

#include <QFontMetrics>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(MessageBoxTitle, AShortTextStillLeavesTheTitleItsRoom) {
    const struct {
        const char* title;
        const char* text;
    } cases[] = {{"Waring", "Stop first."}, {"information", "OK"}, {"Waring", "Frequency property is Invalid."}};
    for (const auto& c : cases) {
        QMessageBox box(QMessageBox::Warning, c.title, c.text, QMessageBox::Yes);
        DesktopShellServices::KeepTitleWhole(&box);
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        QFont bold = box.font();
        bold.setBold(true);
        // The title and the title bar's icon and buttons beside it.
        EXPECT_GE(box.width(), QFontMetrics(bold).horizontalAdvance(c.title) + 150) << c.text;
        box.close();
    }
}

}  // namespace
