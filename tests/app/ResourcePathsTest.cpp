// Every resource path the program's code names (":/...") is in a resource
// file and loads as a picture: a missing one shows as a blank square or no
// icon at all, and nothing else would tell.

#include "TestSupport.h"

#include <QDirIterator>
#include <QFile>
#include <QIcon>
#include <QImageReader>
#include <QMap>
#include <QRegularExpression>

#include <gtest/gtest.h>

static void LoadProgramResources() {
    Q_INIT_RESOURCE(vuvaziv_icons);
    Q_INIT_RESOURCE(ABout);
}

namespace {

// path -> first source file that names it
QMap<QString, QString> ResourcePathsInSources() {
    QMap<QString, QString> found;
    const QRegularExpression literal(QStringLiteral("\"(:/[^\"]+)\""));
    for (const char* folder : {"app", "views", "update", "core", "platform"}) {
        QDirIterator it(testsupport::SourceDir() + QLatin1Char('/') + QLatin1String(folder),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (!f.open(QIODevice::ReadOnly)) continue;
            const QString text = QString::fromUtf8(f.readAll());
            auto m = literal.globalMatch(text);
            while (m.hasNext()) {
                const QString path = m.next().captured(1);
                if (!found.contains(path)) found.insert(path, it.fileName());
            }
        }
    }
    return found;
}

TEST(ResourcePaths, EveryPathTheCodeNamesLoadsAsAPicture) {
    LoadProgramResources();
    const QMap<QString, QString> paths = ResourcePathsInSources();
    // The scan itself must have worked: the form and the event tree name some.
    ASSERT_TRUE(paths.contains(QStringLiteral(":/icons/icons/stop_24x24.ico")));
    ASSERT_TRUE(paths.contains(QStringLiteral(":/icons/icons/catalog.ico")));
    for (auto it = paths.cbegin(); it != paths.cend(); ++it) {
        const QString& path = it.key();
        SCOPED_TRACE((path + QStringLiteral(" named in ") + it.value()).toStdString());
        EXPECT_TRUE(QFile::exists(path));
        QImageReader reader(path);
        const QImage image = reader.read();
        EXPECT_FALSE(image.isNull()) << reader.errorString().toStdString();
        EXPECT_FALSE(QIcon(path).pixmap(24, 24).isNull());
    }
}

}  // namespace
