/*
 * Helpers for the bench tests: NewFolder makes a fresh folder under testsupport::HomeDir,
 * WriteFile replaces a file's content, and XlsxContent runs an embedded python3 script over an
 * .xlsx file and returns what it prints, line by line. Tests usually take a folder, have the code
 * under test write a workbook into it, then compare XlsxContent's lines with the expected ones.
 */
#include "BenchTestSupport.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

namespace benchtest {

QString NewFolder() {
    // The counter is static and only grows within the process, so calls try bench-1, bench-2 and
    // so on; names that already exist, such as folders left by another run in the same home, are
    // skipped.
    static int counter = 0;
    QString path;
    do {
        path = testsupport::HomeDir() + QStringLiteral("/bench-%1").arg(++counter);
    } while (QFileInfo::exists(path));
    QDir().mkpath(path);
    return path;
}

// True only when open, a write of the full length and the flush all succeed; the && stops at the
// first failure. Empty bytes leave an empty file and return true, since write returns 0.
bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() &&
           file.flush();
}

namespace {

const char* const kXlsxReader = R"(
import json, re, sys, zipfile
import xml.etree.ElementTree as ET
M = '{http://schemas.openxmlformats.org/spreadsheetml/2006/main}'
R = '{http://schemas.openxmlformats.org/officeDocument/2006/relationships}'
# Cell texts carry characters XML can't hold as _xHHHH_; spreadsheet
# programs turn every such escape back into its character.
def text(value):
    return re.sub('_x([0-9A-Fa-f]{4})_', lambda m: chr(int(m.group(1), 16)), value)
try:
    z = zipfile.ZipFile(sys.argv[1])
    # Every part must be XML, also those read nowhere below.
    for name in z.namelist():
        if name.endswith(('.xml', '.rels')):
            try:
                ET.fromstring(z.read(name))
            except ET.ParseError as e:
                print('error:' + name + ': ' + str(e))
    rels = {r.get('Id'): r.get('Target') for r in ET.fromstring(z.read('xl/_rels/workbook.xml.rels'))}
    shared = []
    if 'xl/sharedStrings.xml' in z.namelist():
        for si in ET.fromstring(z.read('xl/sharedStrings.xml')).iter(M + 'si'):
            shared.append(''.join(t.text or '' for t in si.iter(M + 't')))
    for s in ET.fromstring(z.read('xl/workbook.xml')).iter(M + 'sheet'):
        print('sheet:' + s.get('name'))
        target = rels[s.get(R + 'id')]
        target = target[1:] if target.startswith('/') else 'xl/' + target
        for c in ET.fromstring(z.read(target)).iter(M + 'c'):
            v = c.find(M + 'v')
            if c.get('t') == 's':
                value = shared[int(v.text)]
            elif c.get('t') == 'inlineStr':
                value = ''.join(t.text or '' for t in c.iter(M + 't'))
            else:
                value = v.text if v is not None else ''
            print(c.get('r') + '=' + json.dumps(text(value), ensure_ascii=False))
except Exception as e:
    print('error:' + str(e))
)";

}  // namespace

QStringList XlsxContent(const QString& path) {
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    // A missing interpreter yields an error line rather than a crash, so the test's comparison
    // fails and shows the reason.
    if (python.isEmpty()) return {QStringLiteral("error:no python3")};
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A lone surrogate can't be printed as UTF-8: it shows as "\udXXX".
    env.insert(QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8:backslashreplace"));
    process.setProcessEnvironment(env);
    // The script is passed with -c, so the path reaches it as sys.argv[1].
    process.start(python, {QStringLiteral("-c"), QString::fromLatin1(kXlsxReader), path});
    // Waits up to 60 seconds; on timeout only the error line comes back, and the output read so
    // far is dropped.
    if (!process.waitForFinished(60000)) return {QStringLiteral("error:python3 did not finish")};
    // SkipEmptyParts drops the empty piece after the script's final newline.
    return QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}  // namespace benchtest
