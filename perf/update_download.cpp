// Downloading an installer over loopback HTTPS with the program's downloader:
// how far the process's memory grows while the bytes stream to the file.
// The installer (UPDATE_PERF_MB, 300 unless set) is served by the tests'
// HTTPS server with and without Content-Length, into a file and into a slow
// "disk" (a pipe that a reader drains at about 40 MB/s, slower than the
// network delivers). Each download runs in a fresh child process (this
// program started again with --child) so every figure starts from a clean
// peak; peak_MB is that child's VmHWM, file_MB what reached the target.
// Quote figures from a build without the sanitizers.
#include "HttpDownload.h"
#include "HttpsServer.h"
#include "PerfSupport.h"
#include "RecordingServices.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The child: one download, then "peak_MB <n> ok <0|1>" on stdout.
int RunChild(int argc, char** argv) {
    if (argc < 6) return 2;
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const QString address = QString::fromLocal8Bit(argv[2]);
    const QString authority = QString::fromLocal8Bit(argv[3]);
    const QString target = QString::fromLocal8Bit(argv[4]);
    const qint64 cap = std::atoll(argv[5]);
    // The child has nobody to answer a box: each is only reported.
    auto services = std::make_shared<RecordingServices>();
    services->onMessage = [&services] {
        std::fprintf(stderr, "box: %s\n", services->messages.back().text.toLocal8Bit().constData());
    };
    HttpDownload download(services);
    download.SetCaCertificates(QSslCertificate::fromPath(authority));
    QSignalSpy finished(&download, &HttpDownload::taskFinished);
    download.Download(address, target, cap);
    while (finished.isEmpty()) finished.wait(600000);
    std::printf("peak_MB %.1f ok %d\n", perfsupport::StatusMegabytes("VmHWM:"), finished.value(0).value(1).toBool() ? 1 : 0);
    return 0;
}

qint64 InstallerBytes() {
    const char* env = std::getenv("UPDATE_PERF_MB");
    return qint64(env ? std::atoi(env) : 300) * 1024 * 1024;
}

// Drains a pipe at about 40 MB/s: a disk slower than the network.
void SlowReader(const std::string& pipe, qint64* total) {
    const int fd = ::open(pipe.c_str(), O_RDONLY);
    if (fd < 0) return;
    std::vector<char> block(64 * 1024);
    for (;;) {
        const ssize_t n = ::read(fd, block.data(), block.size());
        if (n <= 0) break;
        *total += n;
        std::this_thread::sleep_for(std::chrono::microseconds(1500));
    }
    ::close(fd);
}

void Download(benchmark::State& state, bool announced, bool slowDisk) {
    HttpsServer server;
    if (!server.Start()) {
        state.SkipWithError(server.Error().toLocal8Bit().constData());
        return;
    }
    QTemporaryDir dir;
    const qint64 size = InstallerBytes();
    {
        QFile file(server.Root() + "/setup.exe");
        file.open(QIODevice::WriteOnly);
        const QByteArray block(1 << 20, 'x');
        for (qint64 at = 0; at < size; at += block.size()) file.write(block);
    }
    const QString authority = dir.path() + "/ca.pem";
    {
        QFile file(authority);
        file.open(QIODevice::WriteOnly);
        for (const QSslCertificate& c : server.Authorities()) file.write(c.toPem());
    }
    const QString target = dir.path() + "/setup.exe";
    const QString address = server.Url(announced ? "/setup.exe" : "/nolength/setup.exe");
    for (auto _ : state) {
        QFile::remove(target);
        qint64 piped = 0;
        std::thread reader;
        if (slowDisk) {
            ::mkfifo(target.toLocal8Bit().constData(), 0600);
            reader = std::thread(SlowReader, target.toStdString(), &piped);
        }
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--child", address, authority, target, QString::number(size + 1)});
        child.waitForFinished(-1);
        if (slowDisk) {
            // A child that failed before opening the pipe leaves the reader
            // waiting in open: a writer that comes and goes releases it.
            const int fd = ::open(target.toLocal8Bit().constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) ::close(fd);
        }
        if (reader.joinable()) reader.join();
        const QByteArray out = child.readAllStandardOutput();
        double peak = 0;
        int ok = 0;
        std::sscanf(out.constData(), "peak_MB %lf ok %d", &peak, &ok);
        if (!ok) state.SkipWithError(("download failed: " + out.toStdString()).c_str());
        state.counters["peak_MB"] = peak;
        state.counters["file_MB"] = double(slowDisk ? piped : QFile(target).size()) / (1024.0 * 1024.0);
    }
}

void WithLength(benchmark::State& state) { Download(state, true, state.range(0) != 0); }
void WithoutLength(benchmark::State& state) { Download(state, false, state.range(0) != 0); }

// Argument 0: into a file; 1: into the slow pipe.
BENCHMARK(WithLength)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(WithoutLength)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--child") return RunChild(argc, argv);
    testsupport::IsolateHome();
    QCoreApplication app(argc, argv);
    return perfsupport::RunBenchmarks(argc, argv);
}
