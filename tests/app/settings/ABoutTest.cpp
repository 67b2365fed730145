/*
 * Checks the About dialog: its title, its four labels found by object name, a toolkit line built
 * from the Qt version loaded at run time, a non-null logo, and the logo's place spanning six rows
 * in column 0 of the grid. A second show leaves the dialog visible and its title text unchanged.
 */
#include "ABout.h"

#include <QGridLayout>
#include <QLabel>

#include <gtest/gtest.h>

TEST(ABoutTest, ShowsNameToolkitInUseAndLogoBesideTheText) {
    ABout about;
    EXPECT_EQ(about.windowTitle(), "ABout Vuvaziv");
    auto* title = about.findChild<QLabel*>("label");
    auto* toolkit = about.findChild<QLabel*>("label_2");
    auto* rights = about.findChild<QLabel*>("label_3");
    auto* logo = about.findChild<QLabel*>("label_4");
    ASSERT_TRUE(title && toolkit && rights && logo);
    EXPECT_EQ(title->text(), "Vuvaziv 0.25.0302");
    // The version loaded at run time, whatever the build saw.
    EXPECT_TRUE(toolkit->text().startsWith(QStringLiteral("Based on Qt %1 (").arg(qVersion())))
        << toolkit->text().toStdString();
    EXPECT_TRUE(rights->text().contains("Vedeze"));
    EXPECT_FALSE(logo->pixmap(Qt::ReturnByValue).isNull()) << "the logo resource is built in";

    auto* grid = about.findChild<QGridLayout*>("gridLayout");
    ASSERT_NE(grid, nullptr);
    int row = 0, column = 0, rows = 0, columns = 0;
    // getItemPosition fills the row, column, row span and column span, so rows is the logo's
    // vertical span.
    grid->getItemPosition(grid->indexOf(logo), &row, &column, &rows, &columns);
    EXPECT_EQ(rows, 6);
    EXPECT_EQ(column, 0);

    about.show();
    // Showing twice checks that a repeated show neither hides the dialog nor rebuilds its text.
    about.show();
    EXPECT_TRUE(about.isVisible());
    EXPECT_EQ(title->text(), "Vuvaziv 0.25.0302");
}
