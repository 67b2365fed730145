// Leaks on purpose, from inside the event loop, so CI proves two things on its
// machine: LeakSanitizer runs at all, and the suppressions for the toolkit's
// own leaks do not hide a leak of ours made under the toolkit's frames.
#include <QCoreApplication>
#include <QTimer>

static void* volatile g_sink;

__attribute__((noinline)) static void LeakFromEventLoop() {
    g_sink = new char[100];
    g_sink = nullptr;
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTimer::singleShot(0, [] {
        LeakFromEventLoop();
        QCoreApplication::quit();
    });
    return app.exec();
}
